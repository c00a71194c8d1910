# Cross-builds the 32-bit Windows module and its test host.
set(CMAKE_SYSTEM_PROCESSOR x86)  # as Windows itself names it
set(LUMIVOX_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The x87 unit rounds to its own extended precision; SSE2 rounds every double
# and float step the way the 64-bit builds do, which keeps the samples
# identical to the bit. Hosts built with other compilers call in with the
# stack aligned to 4 bytes only, so every function realigns it before SSE code
# spills to it.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
