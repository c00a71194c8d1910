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

# A plug-in that is a folder (a bundle), whole:
# lumivox_install_plugin_bundle(<bundle folder in the build tree> <format folder>),
# e.g. lumivox_install_plugin_bundle(${LUMIVOX_LV2_BUNDLE} lv2) -> lib/lv2/lumivox.lv2/.
function(lumivox_install_plugin_bundle bundle folder)
  install(DIRECTORY ${bundle} DESTINATION ${LUMIVOX_INSTALL_PLUGINDIR}/${folder} USE_SOURCE_PERMISSIONS)
endfunction()
