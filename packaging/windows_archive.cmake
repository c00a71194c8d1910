# Puts the Windows archive together from the two cross builds:
#
#   cmake -DWIN32_BUILD=<build-win32> -DWIN64_BUILD=<build-win64>
#         -DOUTPUT_DIR=<folder> -P packaging/windows_archive.cmake
#
# writes <folder>/Lumivox-<version>-windows.zip holding x86/ and x64/ with
# each build's modules, one VST3 bundle with both builds' binaries,
# README.txt and LICENSE.txt. A new plug-in format adds its file to the
# modules below.
cmake_minimum_required(VERSION 3.25)
foreach(variable WIN32_BUILD WIN64_BUILD OUTPUT_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
set(modules Lumivox.dll Lumivox.clap)
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The version of the builds themselves; both must be the same release.
foreach(build ${WIN32_BUILD} ${WIN64_BUILD})
  file(STRINGS ${build}/generated/lumivox_version.h line REGEX "define LUMIVOX_VERSION_TEXT")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" build_version "${line}")
  if(DEFINED VERSION AND NOT build_version STREQUAL VERSION)
    message(FATAL_ERROR "The Windows builds are of two versions: ${VERSION} and ${build_version}")
  endif()
  set(VERSION ${build_version})
endforeach()

set(stage ${OUTPUT_DIR}/windows-archive)
file(REMOVE_RECURSE ${stage})
# Copies a build's file into the stage, stripped: the builds keep debug
# information for the tests; users get the code alone, stripped with the
# build's own toolchain.
function(stage_stripped build file destination)
  if(NOT EXISTS ${build}/${file})
    message(FATAL_ERROR "${build}/${file} is missing: build it with scripts/build_windows.sh")
  endif()
  get_filename_component(name ${file} NAME)
  file(COPY ${build}/${file} DESTINATION ${stage}/${destination})
  file(STRINGS ${build}/CMakeCache.txt strip_line REGEX "^CMAKE_STRIP:")
  string(REGEX REPLACE "^[^=]*=" "" strip "${strip_line}")
  execute_process(COMMAND ${strip} --strip-debug ${stage}/${destination}/${name} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The VST3 bundle holds each bitness in a folder of its own, so one bundle
# serves 32-bit and 64-bit hosts alike.
foreach(triple "x86;${WIN32_BUILD};x86-win" "x64;${WIN64_BUILD};x86_64-win")
  list(GET triple 0 folder)
  list(GET triple 1 build)
  list(GET triple 2 vst3_architecture)
  foreach(module ${modules})
    stage_stripped(${build} ${module} ${folder})
  endforeach()
  stage_stripped(${build} Lumivox.vst3/Contents/${vst3_architecture}/Lumivox.vst3
                 Lumivox.vst3/Contents/${vst3_architecture})
endforeach()
# Text files with Windows line ends, for every editor there.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt.in ${stage}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${source_dir}/LICENSE ${stage}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

set(archive ${OUTPUT_DIR}/Lumivox-${VERSION}-windows.zip)
file(REMOVE ${archive})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip x86 x64 Lumivox.vst3 README.txt LICENSE.txt
  WORKING_DIRECTORY ${stage}
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
message(STATUS "Wrote ${archive}")
