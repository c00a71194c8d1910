# Cross-builds the 64-bit Windows module and its test host.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(LUMIVOX_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
