// The plug-in's CLAP extensions by ID, each a table of C functions that lead
// into the instance. Any thread may ask; each function runs on the thread its
// extension names.
#pragma once

// The extension's table, or null for one the plug-in does not have.
const void* clapExtension(const char* id);
// The window system the editor embeds into on this platform.
const char* clapWindowApi();
