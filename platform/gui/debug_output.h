// Where diagnostic lines go: the debugger output on Windows; on other systems,
// which have none, standard error, and only while the environment variable
// that the caller names is set. Called on the UI thread.
#pragma once

void debugOutput(const char* line, const char* enablingVariable);
