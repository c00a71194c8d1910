// Where diagnostic lines go: the debugger output on Windows; on other systems
// standard error, and only when LUMIVOX_DEBUG is set in the environment.
// Called on the UI thread.
#pragma once

void debugOutput(const char* line);
