# `cmake --install build` copies the plug-in bundles where hosts look for them. Without --prefix
# (the prefix is then the home folder) they go to ~/.vst3 and ~/.lv2, the per-user folders every
# Linux host scans; with a prefix, to <prefix>/lib/vst3 and <prefix>/lib/lv2, the system-wide ones
# (`sudo cmake --install build --prefix /usr/local`).

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}" CACHE PATH "Install prefix: the home folder installs to ~/.vst3 and ~/.lv2" FORCE)
endif()

set(vendrel_install_bundles VST3 "$<GENEX_EVAL:$<TARGET_PROPERTY:VendrelPlugin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
if(TARGET VendrelPlugin_LV2)
    list(APPEND vendrel_install_bundles LV2 "$<GENEX_EVAL:$<TARGET_PROPERTY:VendrelPlugin_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
endif()

install(CODE "
    set(bundles \"${vendrel_install_bundles}\")
    set(home \"\$ENV{HOME}\")
    while(bundles)
        list(POP_FRONT bundles format bundle)
        string(TOLOWER \"\${format}\" folder)
        if(home AND CMAKE_INSTALL_PREFIX STREQUAL home)
            set(destination \"\${CMAKE_INSTALL_PREFIX}/.\${folder}\")
        else()
            set(destination \"\${CMAKE_INSTALL_PREFIX}/lib/\${folder}\")
        endif()
        file(INSTALL \"\${bundle}\" DESTINATION \"\${destination}\" USE_SOURCE_PERMISSIONS)
    endwhile()
    message(STATUS \"Installed. Let the host rescan its plug-ins (or restart it) to see the new version.\")
")
