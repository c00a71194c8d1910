// The handle under which Windows loaded this module, for code that loads the
// module's own resources. DllMain sets it on the loader's thread before any
// other code of the module can run; from then on any thread may read it.
#pragma once

#include <windows.h>

HINSTANCE moduleInstance();
