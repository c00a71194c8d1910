/*
 * Shows the system's open dialog inside start() and keeps its result for poll() to hand out once,
 * so callers use the same start-then-poll sequence as with a child process.
 */
#include <windows.h>

#include <commdlg.h>

#include "file_chooser.h"

FileChooser::~FileChooser() = default;

bool FileChooser::available() { return true; }

bool FileChooser::start(const std::string& title, const std::string& kind,
                        const std::string& extension) {
    // The system's dialog is modal: it has answered when it returns.
    std::string filter = kind + " (*" + extension + ")";
    // The filter is a list of NUL-separated pairs, description then pattern, closed by an extra
    // NUL; push_back is needed because appending a C string would stop at the NUL.
    filter.push_back('\0');
    filter += "*" + extension;
    filter.push_back('\0');
    filter.push_back('\0');
    char path[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // Cancelling and a dialog that fails both return zero and become an empty answer.
    answer = GetOpenFileNameA(&dialog) != 0 ? std::string(path) : std::string{};
    answered = true;
    return true;
}

bool FileChooser::running() const { return false; }

std::optional<std::string> FileChooser::poll() {
    if (!answered) {
        return std::nullopt;
    }
    answered = false;
    return answer;
}
