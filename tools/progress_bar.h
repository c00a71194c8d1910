// A one-line progress bar on standard error, drawn only when that is a
// terminal and the render is long enough to wait for. Main thread.
#pragma once

class ProgressBar {
public:
    explicit ProgressBar(double renderSeconds);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(double fraction);
    void finish();  // clears the bar so that the summary line stands alone

private:
    bool enabled;
    int shownPercent = -1;
};
