# The plug-in: one shared-code target (the processor, the editor and every JUCE module, compiled
# once per build tree) wrapped as VST3, LV2 and Standalone. Tests and tools link the same
# shared-code target instead of compiling JUCE again.

if(VENDREL_CATALOG_ID LESS 0 OR VENDREL_CATALOG_ID GREATER 99)
    message(FATAL_ERROR "VENDREL_CATALOG_ID must be between 0 and 99 (got ${VENDREL_CATALOG_ID})")
endif()

# Plug-in code "Vb" + the catalog ID in two digits: Vb05 for Brakka.
if(VENDREL_CATALOG_ID LESS 10)
    set(VENDREL_PLUGIN_CODE "Vb0${VENDREL_CATALOG_ID}")
else()
    set(VENDREL_PLUGIN_CODE "Vb${VENDREL_CATALOG_ID}")
endif()

set(VENDREL_PLUGIN_NAME "Vendrel ${VENDREL_PRODUCT_NAME}")
string(TOLOWER "${VENDREL_PLUGIN_CODE}" vendrel_code_lower)
# The framework builds LV2 URIs from the company website, which stays empty here (the VST3
# factory reports it as its URL), so the URI is given explicitly.
set(VENDREL_LV2_URI "https://vendrel.audio/plugins/${vendrel_code_lower}")

# VST3 is always built: the host tests load it. The sanitizer trees leave out LV2 and Standalone.
if(NOT "VST3" IN_LIST VENDREL_PLUGIN_FORMATS)
    message(FATAL_ERROR "VENDREL_PLUGIN_FORMATS must include VST3 (got ${VENDREL_PLUGIN_FORMATS})")
endif()

if(VENDREL_PRODUCT_FAMILY STREQUAL "instrument")
    set(vendrel_is_synth TRUE)
    # The drum kit (61) is listed with the drum instruments, the others with the synthesisers.
    if(VENDREL_CATALOG_ID EQUAL 61)
        set(vendrel_vst3_categories Instrument Drum)
    else()
        set(vendrel_vst3_categories Instrument Synth)
    endif()
else()
    set(vendrel_is_synth FALSE)
    set(vendrel_vst3_categories Fx)
endif()

juce_add_plugin(VendrelPlugin
    PRODUCT_NAME "${VENDREL_PLUGIN_NAME}"
    PLUGIN_NAME "${VENDREL_PLUGIN_NAME}"
    DESCRIPTION "${VENDREL_PLUGIN_NAME}"
    COMPANY_NAME "Vendrel Audio"
    VERSION ${PROJECT_VERSION}
    BUNDLE_ID "com.vendrelaudio.${vendrel_code_lower}"
    PLUGIN_MANUFACTURER_CODE Vdrl
    PLUGIN_CODE ${VENDREL_PLUGIN_CODE}
    FORMATS ${VENDREL_PLUGIN_FORMATS}
    IS_SYNTH ${vendrel_is_synth}
    NEEDS_MIDI_INPUT ${vendrel_is_synth}
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES ${vendrel_vst3_categories}
    LV2URI "${VENDREL_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(VendrelPlugin PRIVATE
    shell/Engine.cpp
    shell/Processor.cpp
    shell/BlockProcessing.cpp
    shell/State.cpp
    shell/AudioFileLimits.cpp
    shell/Registration.cpp)

# The editor's sources live in editor/ and are picked up as they are added.
file(GLOB vendrel_editor_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/editor/*.cpp")
target_sources(VendrelPlugin PRIVATE ${vendrel_editor_sources})

target_compile_definitions(VendrelPlugin
    PRIVATE
        VENDREL_CATALOG_ID=${VENDREL_CATALOG_ID}
    PUBLIC
        JucePlugin_LV2URI="${VENDREL_LV2_URI}"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        # The tests load the built VST3 module through the framework's own VST3 hosting.
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=0)

# Debian's framework uses the system codecs and image libraries but does not link them itself.
pkg_check_modules(VENDREL_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg zlib libpng libjpeg)

target_link_libraries(VendrelPlugin
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_basics
        juce::juce_dsp
    PUBLIC
        vendrel_engines
        PkgConfig::VENDREL_CODECS
        juce::juce_recommended_config_flags)
target_compile_options(VendrelPlugin PRIVATE -Wall -Wextra)

# Consumers of the shared code (tests, tools, benchmarks) need the module headers and the same
# module settings, but must not compile the modules again.
add_library(vendrel_shell INTERFACE)
target_link_libraries(vendrel_shell INTERFACE VendrelPlugin)
target_include_directories(vendrel_shell INTERFACE
    "${JUCE_MODULES_DIR}"
    "$<TARGET_PROPERTY:VendrelPlugin,JUCE_GENERATED_SOURCES_DIRECTORY>"
    "${PROJECT_SOURCE_DIR}")
target_compile_definitions(vendrel_shell INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

# VST3: the framework's factory is wrapped so the module lists its compatibility class too, and
# only the three entry points are exported.
target_sources(VendrelPlugin_VST3 PRIVATE shell/vst3/CompatibilityFactory.cpp)
target_compile_definitions(VendrelPlugin_VST3 PRIVATE GetPluginFactory=juceGetPluginFactory)
target_include_directories(VendrelPlugin_VST3 PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_link_options(VendrelPlugin_VST3 PRIVATE
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/shell/vst3/exports.map")
# A sanitized module takes the sanitizer's runtime from the program that loads it, so its
# references to it stay open (the framework links modules with --no-undefined; this comes after).
if(VENDREL_SANITIZED)
    target_link_options(VendrelPlugin_VST3 PRIVATE "-Wl,-z,undefs")
    # The framework's channel sets turn any bit of a WAV file's channel mask into a ChannelType,
    # beyond the enumerators' range (undefined behaviour by the letter, an int in practice); that
    # one check is left out of that one module so the file readers can be fuzzed past it.
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_basics/juce_audio_basics.cpp"
        TARGET_DIRECTORY VendrelPlugin PROPERTIES COMPILE_OPTIONS "-fno-sanitize=enum")
endif()

# The bundle folder "<name>.vst3". On Linux the VST3 target is a plain module library written into
# the bundle's Contents folder, not a CMake bundle target, so $<TARGET_BUNDLE_DIR> does not apply;
# the framework records the bundle path on the target instead.
set(VENDREL_VST3_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:VendrelPlugin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
