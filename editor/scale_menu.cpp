#include "scale_menu.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "editor_layout.h"
#include "frame.h"
#include "scala_files.h"

namespace {

// Far more than a menu can show.
constexpr size_t kMostFiles = 40;

std::string readLimited(const std::filesystem::path& path, size_t limit, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    ok = !in.bad() && in.gcount() >= 0 && (in.good() || in.eof());
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

}  // namespace

std::filesystem::path ScaleMenu::folder() {
    if (const char* chosen = std::getenv("LUMIVOX_SCALES"); chosen != nullptr && *chosen != 0) {
        return chosen;
    }
#if defined(_WIN32)
    const char* data = std::getenv("APPDATA");
    return data != nullptr ? std::filesystem::path(data) / "Lumivox" / "scales"
                           : std::filesystem::path{};
#else
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != 0) {
        return std::filesystem::path(data) / "lumivox" / "scales";
    }
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::filesystem::path(home) / ".local" / "share" / "lumivox" / "scales"
                           : std::filesystem::path{};
#endif
}

void ScaleMenu::add(CFrame& window, CControlListener* listener, int32_t tag,
                    InstrumentControls& controls) {
    files.clear();
    std::error_code error;
    const std::filesystem::path where = folder();
    if (!where.empty()) {
        for (const auto& item : std::filesystem::directory_iterator(where, error)) {
            if (item.path().extension() == ".scl" && files.size() < kMostFiles) {
                files.push_back(item.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    menu = new COptionMenu(editor_layout::kScaleMenuRect, listener, tag, nullptr, nullptr, 0);
    menu->addEntry("Scale...");
    menu->addEntry(FileChooser::available() ? "Open a .scl file..."
                                            : "Open: no file chooser installed");
    menu->addEntry("No scale");
    for (const std::filesystem::path& file : files) {
        menu->addEntry(file.filename().string().c_str());
    }
    menu->setHoriAlign(kCenterText);
    menu->setBackColor(kBlackCColor);
    menu->setFrameColor(kGreyCColor);
    menu->setFontColor(kGreyCColor);
    menu->setValue(kTitle);
    window.addView(menu);
    line = new CTextLabel(editor_layout::kScaleLabelRect, nullptr, nullptr, 0);
    line->setHoriAlign(kLeftText);
    line->setFont(kNormalFontSmall);
    line->setFontColor(kGreyCColor);
    line->setBackColor(kBlackCColor);
    line->setFrameColor(kBlackCColor);
    window.addView(line);
    showLoaded(controls);
}

void ScaleMenu::forget() {
    menu = nullptr;
    line = nullptr;
}

void ScaleMenu::picked(int32_t entry, InstrumentControls& controls) {
    if (menu != nullptr) {
        menu->setValue(kTitle);
        menu->setDirty(true);
    }
    if (entry == kOpenFile) {
        if (!chooser.start("Load a Scala scale", "Scala scales", ".scl")) {
            show(chooser.running() ? "a file chooser is open already"
                                   : "no file chooser: put .scl files in " + folder().string());
        }
    } else if (entry == kNoScale) {
        controls.loadScaleTexts({}, {});
        showLoaded(controls);
    } else if (entry >= kFirstFile && static_cast<size_t>(entry - kFirstFile) < files.size()) {
        load(files[static_cast<size_t>(entry - kFirstFile)], controls);
    }
}

void ScaleMenu::idle(InstrumentControls& controls) {
    if (const std::optional<std::string> answer = chooser.poll(); answer && !answer->empty()) {
        load(*answer, controls);
    }
    if (controls.scaleChanges() != shownChanges) {
        showLoaded(controls);
    }
}

void ScaleMenu::load(const std::filesystem::path& scl, InstrumentControls& controls) {
    bool ok = false;
    const std::string scale = readLimited(scl, scala::kMaxScaleBytes, ok);
    if (!ok || scale.empty()) {
        show("cannot read " + scl.filename().string());
        return;
    }
    std::filesystem::path kbm = scl;
    kbm.replace_extension(".kbm");
    std::string mapping;
    std::error_code error;
    if (std::filesystem::exists(kbm, error)) {
        mapping = readLimited(kbm, scala::kMaxMappingBytes, ok);
    }
    if (const std::optional<std::string> refused = controls.loadScaleTexts(scale, mapping)) {
        show(scl.filename().string() + ": " + *refused);
        return;
    }
    showLoaded(controls);
}

void ScaleMenu::show(const std::string& text) {
    if (line != nullptr) {
        line->setText(text.c_str());
        line->setDirty(true);
    }
}

void ScaleMenu::showLoaded(InstrumentControls& controls) {
    shownChanges = controls.scaleChanges();
    const std::string description = controls.scaleDescription();
    if (line != nullptr) {
        line->setText(description.empty() ? "no scale: Tuning Scale plays Equal"
                                          : description.c_str());
        line->setDirty(true);
    }
}
