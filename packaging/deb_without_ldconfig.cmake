# Run by CPack after it has built the Debian package (CPACK_POST_BUILD_SCRIPTS),
# on the package in CPack's own folder: takes out the postinst and postrm
# that call ldconfig. CPack writes them whenever a shared object lies below
# /usr/lib, here the plug-ins in /usr/lib/vst and /usr/lib/clap, and has no
# switch against it; but no file of the package is a library that the
# dynamic linker looks up, so there is nothing for ldconfig to do. The
# package is rebuilt from its own unpacked tree, and its files must list the
# same (names, modes, owners, sizes, times) afterwards.
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(TAR tar REQUIRED)

# CPack's scripts, exactly: anything else is someone's real script and stays.
set(cpack_ldconfig_script "#!/bin/sh\n\nset -e\n\nif \\[ \"\\$1\" = \"(configure|remove)\" \\]; then\n\tldconfig\nfi\n$")

function(listing package result)
  execute_process(COMMAND ${DPKG_DEB} --fsys-tarfile ${package}
                  COMMAND ${TAR} -tv --numeric-owner
                  OUTPUT_VARIABLE files RESULTS_VARIABLE statuses)
  if(NOT statuses STREQUAL "0;0")
    message(FATAL_ERROR "cannot list the files of ${package}")
  endif()
  # dpkg-deb also lists the root folder, which CPack leaves out.
  string(REGEX REPLACE "[^\n]* \\./\n" "" files "${files}")
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
  endif()
  set(removed "")
  foreach(script postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(READ ${tree}/DEBIAN/${script} text)
      if(text MATCHES "^${cpack_ldconfig_script}")
        file(REMOVE ${tree}/DEBIAN/${script})
        list(APPEND removed ${script})
      endif()
    endif()
  endforeach()
  if(removed)
    listing(${package} before)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${package}
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-deb cannot rebuild ${package}")
    endif()
    listing(${package} after)
    if(NOT before STREQUAL after)
      message(FATAL_ERROR "${package} rebuilt without ${removed} holds other files than CPack's")
    endif()
    list(JOIN removed " and " scripts)
    message(STATUS "${package}: without CPack's ldconfig call (its ${scripts})")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
