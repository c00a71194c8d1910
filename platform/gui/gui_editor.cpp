// Open, close and idle of the kit's editor base; UI thread.
#include "gui_editor.h"

#include <algorithm>
#include <array>

CGuiEditor::CGuiEditor(const CRect& size) : size(size) {}

CGuiEditor::~CGuiEditor() {
    delete frame;
    frame = nullptr;
}

bool CGuiEditor::open(void* window) {
    parentWindow = window;
    return false;
}

bool CGuiEditor::openTopLevel(const char* title) {
    close();
    topLevel = PlatformTopLevelWindow::create(title != nullptr ? title : "", scaledSize());
    if (topLevel == nullptr) {
        return false;
    }
    topLevel->allowSizes(toDevice(size, kMinScale), toDevice(size, kMaxScale));
    // The derived editor builds its frame as it does inside a host's window.
    open(topLevel->nativeHandle());
    if (frame == nullptr || !frame->hasWindow()) {
        close();
        return false;
    }
    return true;
}

bool CGuiEditor::closeRequested() const {
    return topLevel != nullptr && topLevel->closeRequested();
}

void CGuiEditor::close() {
    delete frame;
    frame = nullptr;
    parentWindow = nullptr;
    // The frame's window lives inside the top-level one and goes first.
    topLevel.reset();
}

void CGuiEditor::idle() {
    if (topLevel != nullptr) {
        topLevel->processEvents();
        // The user dragged the window's size: the editor fills it as far as
        // its aspect allows, and the window takes that size (setScale).
        if (const std::optional<CRect> dragged = topLevel->takeUserSize()) {
            setScale(scaleToFit(dragged->width(), dragged->height()));
        }
    }
    if (frame != nullptr) {
        frame->idle();
    }
}

void CGuiEditor::setScale(double newScale) {
    scale = clampScale(newScale);
    if (topLevel != nullptr) {
        topLevel->resize(scaledSize());
    }
    if (frame != nullptr) {
        frame->setScale(scale);
    }
}

double CGuiEditor::scaleToFit(int32_t width, int32_t height) const {
    if (size.isEmpty()) {
        return kMinScale;
    }
    const double across = static_cast<double>(width) / size.width();
    const double down = static_cast<double>(height) / size.height();
    return clampScale(std::min(across, down));
}

namespace {

// The zoom keys' steps: the scales desktops offer.
constexpr std::array<double, 8> kZoomSteps{1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};

}  // namespace

double CGuiEditor::zoomed(Zoom step) const {
    switch (step) {
    case Zoom::In:
        for (const double s : kZoomSteps) {
            if (s > scale + 1e-9) {
                return s;
            }
        }
        return kMaxScale;
    case Zoom::Out:
        for (auto s = kZoomSteps.rbegin(); s != kZoomSteps.rend(); ++s) {
            if (*s < scale - 1e-9) {
                return *s;
            }
        }
        return kMinScale;
    case Zoom::Reset:
        break;
    }
    return kMinScale;
}

void CGuiEditor::zoom(Zoom step) {
    const double next = zoomed(step);
    if (scaleRequests != nullptr && next != scale) {
        scaleRequests(next);
    }
}

void CGuiEditor::systemScaleChanged(double newScale) {
    if (scaleRequests != nullptr && clampScale(newScale) != scale) {
        scaleRequests(clampScale(newScale));
    }
}
