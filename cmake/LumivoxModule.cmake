# The one recipe for a plug-in module, whatever its format. Included once,
# from the top-level CMakeLists.txt, before the front ends:
#
#   lumivox_add_module(<target> EXPORTS <name>... [SOURCES <file>...])
#
# makes the MODULE library <target>, without the "lib" prefix (its name,
# suffix and folder are the caller's), which
# - exports the names given and nothing else, so that no C++ runtime symbol
#   leaks into the host's namespace: a version script on Linux, a
#   module-definition file on Windows, both written here from the list. An
#   entry <alias>=<name> (Windows only) exports <name> a second time as
#   <alias>;
# - leaves no symbol unresolved, so that a missing one fails the link rather
#   than the host's load;
# - carries its own C++ runtime, so that it loads into any host (on Windows
#   the toolchain links every runtime in). A sanitized build shares the test
#   program's runtime instead, so that the sanitizer sees the module's
#   allocations and the module unloads cleanly;
# - on Windows, has the load entry that keeps its handle, and the editor's
#   bitmaps as resources of its own.
function(lumivox_add_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXPORTS;SOURCES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_EXPORTS)
    message(FATAL_ERROR "usage: lumivox_add_module(<target> EXPORTS <name>... [SOURCES <file>...])")
  endif()

  add_library(${target} MODULE ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_options(${target} PRIVATE -Wl,--no-undefined)

  # file(CONFIGURE) rewrites the list only when it changes, which relinks.
  set(export_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports)
  if(WIN32)
    set(definitions "EXPORTS\n")
    foreach(name IN LISTS arg_EXPORTS)
      string(REPLACE "=" " = " name "${name}")
      string(APPEND definitions "    ${name}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${export_list}.def CONTENT "${definitions}" @ONLY)
    # The file's plain names stand for the decorated names that the 32-bit
    # stdcall convention gives its functions.
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
    target_sources(${target} PRIVATE ${export_list}.def ${PROJECT_SOURCE_DIR}/resources/bitmaps.rc)
    target_link_libraries(${target} PRIVATE module_dll_entry)
  else()
    set(script "{\n  global:\n")
    foreach(name IN LISTS arg_EXPORTS)
      if(name MATCHES "=")
        message(FATAL_ERROR "lumivox_add_module(${target}): ${name}: "
                            "a second name is for Windows only")
      endif()
      string(APPEND script "    ${name};\n")
    endforeach()
    string(APPEND script "  local:\n    *;\n};\n")
    file(CONFIGURE OUTPUT ${export_list}.map CONTENT "${script}" @ONLY)
    target_link_options(${target} PRIVATE -Wl,--version-script=${export_list}.map)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${export_list}.map)
    if(NOT LUMIVOX_SANITIZED)
      target_link_libraries(${target} PRIVATE module_static_runtime)
    endif()
  endif()
endfunction()
