#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

PendingOutput::PendingOutput(std::string finalPath) : target(std::move(finalPath)) {
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw OutputError("cannot write '" + target + "': it is a directory");
    }
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = directory + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        throw OutputError("cannot write '" + target + "': " + std::strerror(errno));
    }
    // mkstemp makes the file private; the result should get the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temporary = name.data();
}

PendingOutput::~PendingOutput() {
    if (!committed) {
        std::remove(temporary.c_str());
    }
}

void PendingOutput::commit() {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        throw OutputError("cannot write '" + target + "': " + std::strerror(errno));
    }
    committed = true;
}
