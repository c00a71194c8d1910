// Diagnostic output of the kit; UI thread.
#include "debug_output.h"

#if defined(_WIN32)
#include <windows.h>

void debugOutput(const char* line) { OutputDebugStringA(line); }
#else
#include <cstdio>
#include <cstdlib>

void debugOutput(const char* line) {
    if (std::getenv("LUMIVOX_DEBUG") != nullptr) {
        std::fputs(line, stderr);
    }
}
#endif
