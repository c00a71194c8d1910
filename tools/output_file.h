// An output that appears under its name only when it is complete: it is
// written to a temporary file in the same directory and renamed at the end,
// so a failed run leaves no partial file. Main thread.
#pragma once

#include <stdexcept>
#include <string>

struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PendingOutput {
public:
    // Creates the temporary file now, so that an unwritable place is found
    // before any rendering; throws OutputError.
    explicit PendingOutput(std::string finalPath);
    ~PendingOutput();  // removes the temporary file unless committed
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    const std::string& temporaryPath() const { return temporary; }
    const std::string& finalPath() const { return target; }
    void commit();  // throws OutputError

private:
    std::string target;
    std::string temporary;
    bool committed = false;
};
