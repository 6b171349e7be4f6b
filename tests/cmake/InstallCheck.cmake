# `cmake --install` of a built tree into a scratch folder: with the home folder as prefix the
# bundles land in ~/.vst3 and ~/.lv2, with any other prefix in <prefix>/lib/vst3 and lib/lv2.
#   cmake -DBUILD_DIR=<tree> -DSCRATCH=<folder> -DNAME=<bundle name> -DLV2=ON|OFF -P InstallCheck.cmake

file(REMOVE_RECURSE "${SCRATCH}")
set(home "${SCRATCH}/home")
set(system "${SCRATCH}/usr")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${home}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${home}"
                RESULT_VARIABLE home_result OUTPUT_VARIABLE home_out ERROR_VARIABLE home_out)
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${system}"
                RESULT_VARIABLE system_result OUTPUT_VARIABLE system_out ERROR_VARIABLE system_out)
if(NOT home_result EQUAL 0 OR NOT system_result EQUAL 0)
    message(FATAL_ERROR "install failed:\n${home_out}\n${system_out}")
endif()

set(expected "${home}/.vst3/${NAME}.vst3/Contents/x86_64-linux/${NAME}.so" "${system}/lib/vst3/${NAME}.vst3/Contents/x86_64-linux/${NAME}.so")
if(LV2)
    list(APPEND expected "${home}/.lv2/${NAME}.lv2/manifest.ttl" "${system}/lib/lv2/${NAME}.lv2/manifest.ttl")
endif()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
if(NOT home_out MATCHES "rescan")
    message(FATAL_ERROR "no rescan hint:\n${home_out}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
