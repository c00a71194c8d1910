// What a function of the C interface needs to be exported from the module.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <emscripten/em_macros.h>
#define LUMIVOX_WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define LUMIVOX_WEB_EXPORT
#endif
