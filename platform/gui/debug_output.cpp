// Diagnostic output of the kit; UI thread.
#include "debug_output.h"

#if defined(_WIN32)
#include <windows.h>

void debugOutput(const char* line, const char* /*enablingVariable*/) { OutputDebugStringA(line); }
#else
#include <cstdio>
#include <cstdlib>

void debugOutput(const char* line, const char* enablingVariable) {
    if (enablingVariable != nullptr && std::getenv(enablingVariable) != nullptr) {
        std::fputs(line, stderr);
    }
}
#endif
