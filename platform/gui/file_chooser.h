// Asking the user for a file to open: the desktop's own chooser, as a child
// process (zenity, else kdialog) whose answer is read when it ends, so that
// the window keeps running meanwhile; on Windows the system's open dialog.
// Knows nothing of what the file is for. UI thread only.
#pragma once

#include <optional>
#include <string>

class FileChooser {
public:
    FileChooser() = default;
    ~FileChooser();  // ends a chooser still open
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Whether this system has a chooser to start.
    [[nodiscard]] static bool available();
    // Opens one for files whose names end in extension (".scl"), described
    // as kind; false when none could be started, or one is open already.
    bool start(const std::string& title, const std::string& kind, const std::string& extension);
    [[nodiscard]] bool running() const;
    // Once the chooser has ended: the path chosen, or an empty text when the
    // user cancelled; nothing while it is still open or none was started.
    std::optional<std::string> poll();

private:
    std::string answer;
    bool answered = false;
#if !defined(_WIN32)
    int pid = -1;
    int output = -1;
#endif
};
