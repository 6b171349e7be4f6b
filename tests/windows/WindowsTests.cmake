# Tests of the Windows build, run under Wine on the build machine: the host suite against the
# Windows module, and the Windows build's output against the Linux build's for the same input and
# settings. Included from tests/CMakeLists.txt in a Windows tree only.

# Every Wine run shares one prefix inside the build tree, created by the build (target
# vendrel_wine_prefix), so nothing depends on the user's home folder.
set(VENDREL_WINE_PREFIX "${PROJECT_BINARY_DIR}/wineprefix")
add_custom_command(OUTPUT "${VENDREL_WINE_PREFIX}/system.reg"
    COMMAND env "WINEPREFIX=${VENDREL_WINE_PREFIX}" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
            "${VENDREL_WINE}" wineboot -i
    COMMAND env "WINEPREFIX=${VENDREL_WINE_PREFIX}" "${VENDREL_WINESERVER}" -w
    COMMENT "Creating the Wine prefix for the tests"
    VERBATIM)
add_custom_target(vendrel_wine_prefix DEPENDS "${VENDREL_WINE_PREFIX}/system.reg")

vendrel_add_juce_suite(vendrel_host_tests host)
target_include_directories(vendrel_host_tests PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
add_dependencies(vendrel_host_tests VendrelPlugin_VST3 vendrel_wine_prefix)

# The comparison: the Linux build's renderer (the default tree's, given by
# VENDREL_REFERENCE_RENDER) and this build's, run under Wine, render the demo through each product
# with the same settings; the comparison suite then reads both files.
set(VENDREL_REFERENCE_RENDER "${PROJECT_SOURCE_DIR}/build/tools/render/vendrel-render" CACHE FILEPATH
    "The Linux build's vendrel-render, whose output the Windows build's is compared with")
set(VENDREL_COMPARED_PRODUCTS 5 9 15)
# Settings away from the defaults, so each product works on the signal (the equaliser's defaults
# are all 0 dB, which leaves the input as it is): heavy crushing, a limiter driven 12 dB into a
# low ceiling, every band of the equaliser moved on a shifted frequency scale.
set(compared_settings_5 crush=85 attack=1 tone=4000 output=-3)
set(compared_settings_9 input=12 ceiling=-3 release=50)
set(compared_settings_15 gain1=6 gain2=-4 gain3=3 gain4=-6 gain5=5 gain6=-3 frequency=1.2 q=2)
set(render_dir "${CMAKE_CURRENT_BINARY_DIR}/windows-renders")
set(linux_render "${VENDREL_REFERENCE_RENDER}")
add_test(NAME windows.render.scratch COMMAND "${CMAKE_COMMAND}" -E make_directory "${render_dir}")
# Every Windows render replaces a file already there, as every run after the first does: the
# renderer renames its finished temporary file over the output, and Windows' rename refuses an
# existing target where POSIX replaces it.
set(windows_outputs "${render_dir}/windows-demo.wav")
foreach(product IN LISTS VENDREL_COMPARED_PRODUCTS)
    list(APPEND windows_outputs "${render_dir}/windows-${product}.wav")
endforeach()
add_test(NAME windows.render.existing_outputs COMMAND "${CMAKE_COMMAND}" -E touch ${windows_outputs})
set_tests_properties(windows.render.existing_outputs PROPERTIES
    FIXTURES_SETUP windows_render_dir FIXTURES_REQUIRED windows_render_scratch)
# The demo signal as a file (Brakka bypassed passes its input through unchanged): both builds
# render this one input, so only the products' processing is compared; this build's own demo
# generation is compared with it as a case of its own.
add_test(NAME windows.render.input
         COMMAND "${linux_render}" --product 5 --set bypass=1 --float "${render_dir}/input.wav")
add_test(NAME windows.render.windows.demo
         COMMAND vendrel-render --product 5 --set bypass=1 --float "${render_dir}/windows-demo.wav")
set_tests_properties(windows.render.scratch PROPERTIES FIXTURES_SETUP windows_render_scratch)
set_tests_properties(windows.render.input windows.render.windows.demo PROPERTIES
    FIXTURES_SETUP windows_render_input FIXTURES_REQUIRED "windows_render_scratch;windows_render_dir")
foreach(product IN LISTS VENDREL_COMPARED_PRODUCTS)
    set(settings)
    foreach(setting IN LISTS compared_settings_${product})
        list(APPEND settings --set ${setting})
    endforeach()
    add_test(NAME windows.render.linux.${product}
             COMMAND "${linux_render}" --product ${product} ${settings} --float
                     "${render_dir}/input.wav" "${render_dir}/linux-${product}.wav")
    add_test(NAME windows.render.windows.${product}
             COMMAND vendrel-render --product ${product} ${settings} --float
                     "${render_dir}/input.wav" "${render_dir}/windows-${product}.wav")
    set_tests_properties(windows.render.linux.${product} windows.render.windows.${product} PROPERTIES
        FIXTURES_SETUP windows_renders FIXTURES_REQUIRED "windows_render_dir;windows_render_input")
endforeach()
get_property(render_tests DIRECTORY PROPERTY TESTS)
list(FILTER render_tests INCLUDE REGEX "^windows\\.render\\.")
set_tests_properties(${render_tests} PROPERTIES LABELS windows)

# The Windows-only suite (tests/windows): the render comparison, which needs the renders above,
# and the impulse-response formats.
set(VENDREL_SUITE_TEST_PROPERTIES FIXTURES_REQUIRED windows_renders)
vendrel_add_juce_suite(vendrel_windows_tests windows)
unset(VENDREL_SUITE_TEST_PROPERTIES)
string(REPLACE ";" "," compared "${VENDREL_COMPARED_PRODUCTS}")
target_compile_definitions(vendrel_windows_tests PRIVATE
    VENDREL_TEST_RENDER_DIR="${render_dir}"
    VENDREL_TEST_COMPARED_PRODUCTS=${compared})
add_dependencies(vendrel_windows_tests vendrel-render vendrel_wine_prefix)
