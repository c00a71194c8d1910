# Shared part of the MinGW-w64 cross toolchains; the per-target files set
# LUMIVOX_MINGW_TRIPLET and include this one.

set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model gives the full C++ thread library; its winpthread
# runtime is linked in statically below, like the C++ and GCC runtimes.
find_program(LUMIVOX_MINGW_CXX NAMES ${LUMIVOX_MINGW_TRIPLET}-g++-posix ${LUMIVOX_MINGW_TRIPLET}-g++
             REQUIRED)
find_program(LUMIVOX_MINGW_CC NAMES ${LUMIVOX_MINGW_TRIPLET}-gcc-posix ${LUMIVOX_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LUMIVOX_MINGW_CXX})
if(LUMIVOX_MINGW_CC)
  set(CMAKE_C_COMPILER ${LUMIVOX_MINGW_CC})
endif()
set(CMAKE_RC_COMPILER ${LUMIVOX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMIVOX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A host loads the module into a process that has none of MinGW's runtime
# DLLs: everything but the system DLLs goes into the module itself.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()
