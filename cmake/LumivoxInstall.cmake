# Where cmake --install puts each part, and the functions the front ends call
# to install themselves. Included once, from the top-level CMakeLists.txt,
# before the front ends.
include(GNUInstallDirs)

# Hosts search <prefix>/lib/<format> (/usr/lib/vst, /usr/lib/lv2, ...), not
# the multiarch library folder that GNUInstallDirs picks for /usr on Debian.
set(LUMIVOX_INSTALL_PLUGINDIR "lib" CACHE STRING
    "Folder below the prefix that holds the plug-in folders vst, lv2, vst3 and clap")

# The render tool finds the installed module from its own folder.
file(RELATIVE_PATH LUMIVOX_MODULE_FROM_BINDIR
     /${CMAKE_INSTALL_BINDIR} /${LUMIVOX_INSTALL_PLUGINDIR}/vst/Lumivox.so)

# A plug-in that is one file: lumivox_install_plugin_file(<target> <format folder>),
# e.g. lumivox_install_plugin_file(Lumivox vst) -> lib/vst/Lumivox.so.
function(lumivox_install_plugin_file target folder)
  install(TARGETS ${target} LIBRARY DESTINATION ${LUMIVOX_INSTALL_PLUGINDIR}/${folder})
endfunction()

# A plug-in that is a folder (a bundle), whole, its binaries installed as
# targets so that a stripped install strips them:
# lumivox_install_plugin_bundle(<bundle folder in the build tree> <format folder>
#                               <binary targets>... [BINARY_FOLDER <folder in the bundle>]),
# e.g. lumivox_install_plugin_bundle(${LUMIVOX_LV2_BUNDLE} lv2 lumivox_lv2 lumivox_lv2_ui)
# -> lib/lv2/lumivox.lv2/, and for a bundle that keeps its binary deeper,
# lumivox_install_plugin_bundle(<...>/Lumivox.vst3 vst3 Lumivox_vst3
#                               BINARY_FOLDER Contents/x86_64-linux).
function(lumivox_install_plugin_bundle bundle folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "BINARY_FOLDER" "")
  get_filename_component(bundle_name ${bundle} NAME)
  set(destination ${LUMIVOX_INSTALL_PLUGINDIR}/${folder})
  install(DIRECTORY ${bundle} DESTINATION ${destination} PATTERN "*.so" EXCLUDE)
  set(binaries ${destination}/${bundle_name})
  if(arg_BINARY_FOLDER)
    set(binaries ${binaries}/${arg_BINARY_FOLDER})
  endif()
  install(TARGETS ${arg_UNPARSED_ARGUMENTS} LIBRARY DESTINATION ${binaries})
endfunction()
