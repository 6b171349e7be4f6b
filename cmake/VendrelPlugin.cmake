# The plug-in: one shared-code target (the processor, the editor and every JUCE module, compiled
# once per build tree) wrapped as VST3, LV2 and Standalone. Tests and tools link the same
# shared-code target instead of compiling JUCE again.

# Plug-in code "Vb" + the catalog ID (already normalised, 2 to 62) in two digits: Vb05 for Brakka.
if(VENDREL_CATALOG_ID LESS 10)
    set(VENDREL_PLUGIN_CODE "Vb0${VENDREL_CATALOG_ID}")
else()
    set(VENDREL_PLUGIN_CODE "Vb${VENDREL_CATALOG_ID}")
endif()

# The name hosts show, and the one bundles and libraries are named after: the same but for
# characters no file name can hold ("Vendrel Time - Space.vst3" for "Vendrel Time / Space").
set(VENDREL_PLUGIN_NAME "Vendrel ${VENDREL_PRODUCT_NAME}")
set(VENDREL_PLUGIN_FILE_NAME "Vendrel ${VENDREL_PRODUCT_FILE_NAME}")
string(TOLOWER "${VENDREL_PLUGIN_CODE}" vendrel_code_lower)
# The framework builds LV2 URIs from the company website, which stays empty here (the VST3
# factory reports it as its URL), so the URI is given explicitly.
set(VENDREL_LV2_URI "https://vendrel.audio/plugins/${vendrel_code_lower}")

# VST3 is always built: the host tests load it. The sanitizer trees leave out LV2 and Standalone.
if(NOT "VST3" IN_LIST VENDREL_PLUGIN_FORMATS)
    message(FATAL_ERROR "VENDREL_PLUGIN_FORMATS must include VST3 (got ${VENDREL_PLUGIN_FORMATS})")
endif()

# How hosts list the product comes from its catalog traits: the framework's LV2 wrapper writes
# lv2:InstrumentPlugin for a synth and lv2:Plugin otherwise, so the LV2 class decides IS_SYNTH.
if(VENDREL_PRODUCT_LV2_CLASS STREQUAL "InstrumentPlugin")
    set(vendrel_is_synth TRUE)
elseif(VENDREL_PRODUCT_LV2_CLASS STREQUAL "Plugin")
    set(vendrel_is_synth FALSE)
else()
    message(FATAL_ERROR "Catalog ID ${VENDREL_CATALOG_ID}: LV2 class \"${VENDREL_PRODUCT_LV2_CLASS}\" cannot be built (Plugin or InstrumentPlugin)")
endif()
if(VENDREL_PRODUCT_MIDI_INPUT)
    set(vendrel_needs_midi TRUE)
else()
    set(vendrel_needs_midi FALSE)
endif()
set(vendrel_vst3_categories ${VENDREL_PRODUCT_VST3_CATEGORIES})

# The framework compiles every module into the shared-code target with the product's identity
# on the command line (name, description, plug-in code, synth flag, VST3 category, bundle ids),
# although only a few files read it. So every product tree compiled the whole framework again
# (~8 minutes on two cores) and no two trees could share a compiler-cache entry. Here the
# identity is taken off the target and given back, per source file, only to what reads it: the
# framework's plug-in utilities, the JACK client name (Standalone), the accessibility name where
# the platform has an accessibility layer (Windows, macOS). The wrappers (VST3, LV2, Standalone)
# and the tests still see all of it through the target's interface. With identical command lines
# everywhere else, a second product tree compiles a handful of files.
function(vendrel_confine_product_definitions target)
    set(identity_regex "^(VENDREL_CATALOG_ID|JucePlugin_(Name|Desc|PluginCode|IsSynth|WantsMidiInput|Vst3Category|CFBundleIdentifier|AAXIdentifier|ARAFactoryID|ARADocumentArchiveID|AUExportPrefix|AUExportPrefixQuoted|LV2URI))=")
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    set(kept)
    set(identity)
    foreach(definition IN LISTS definitions)
        if(definition MATCHES "${identity_regex}")
            list(APPEND identity "${definition}")
        else()
            list(APPEND kept "${definition}")
        endif()
    endforeach()
    if(NOT identity)
        message(FATAL_ERROR "${target}: the framework's product definitions were not found; the framework's CMake changed")
    endif()
    set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")

    set(readers
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp"
        "${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp")
    if(WIN32 OR APPLE)
        list(APPEND readers "${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp")
    endif()
    set_property(SOURCE ${readers} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS "${identity}")
endfunction()

juce_add_plugin(VendrelPlugin
    PRODUCT_NAME "${VENDREL_PLUGIN_FILE_NAME}"
    PLUGIN_NAME "${VENDREL_PLUGIN_NAME}"
    DESCRIPTION "${VENDREL_PRODUCT_DESCRIPTION}"
    COMPANY_NAME "Vendrel Audio"
    VERSION ${PROJECT_VERSION}
    BUNDLE_ID "com.vendrelaudio.${vendrel_code_lower}"
    PLUGIN_MANUFACTURER_CODE Vdrl
    PLUGIN_CODE ${VENDREL_PLUGIN_CODE}
    FORMATS ${VENDREL_PLUGIN_FORMATS}
    IS_SYNTH ${vendrel_is_synth}
    NEEDS_MIDI_INPUT ${vendrel_needs_midi}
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

# The catalog ID reaches the one file that turns it into a processor; every other file of the
# shared code is the same for every product (see vendrel_confine_product_definitions).
set_property(SOURCE shell/Registration.cpp TARGET_DIRECTORY VendrelPlugin
             APPEND PROPERTY COMPILE_DEFINITIONS VENDREL_CATALOG_ID=${VENDREL_CATALOG_ID})

target_compile_definitions(VendrelPlugin
    PRIVATE
        # The Standalone program offers JACK next to ALSA (the framework loads libjack at run time).
        $<$<NOT:$<BOOL:${WIN32}>>:JUCE_JACK=1>
    PUBLIC
        JucePlugin_LV2URI="${VENDREL_LV2_URI}"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_FLAC=1
        # Ogg Vorbis is read on Linux only: impulse responses come as WAV, AIFF or FLAC, and the
        # Windows build links no Vorbis library.
        JUCE_USE_OGGVORBIS=$<IF:$<BOOL:${WIN32}>,0,1>
        # The tests load the built VST3 module through the framework's own VST3 hosting.
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=0)
vendrel_confine_product_definitions(VendrelPlugin)

# Debian's framework uses the system codecs and image libraries but does not link them itself. On
# Linux they come from the system; the Windows build makes its own (cmake/WindowsDeps.cmake).
if(WIN32)
    include(cmake/WindowsDeps.cmake)
    set(vendrel_codecs vendrel_windows_codecs)
else()
    pkg_check_modules(VENDREL_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg zlib libpng libjpeg)
    set(vendrel_codecs PkgConfig::VENDREL_CODECS)
endif()

target_link_libraries(VendrelPlugin
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_basics
        juce::juce_dsp
    PUBLIC
        vendrel_engines
        ${vendrel_codecs}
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
if(WIN32)
    # The module definition file lists the three exports a Windows host calls. The framework's
    # wrapper marks its functions __declspec(dllexport), its renamed factory function among them,
    # and the linker would export every such name whatever the definition file says; in that one
    # translation unit the attribute is turned into a harmless one, so the export table is exactly
    # the definition file's.
    target_sources(VendrelPlugin_VST3 PRIVATE shell/vst3/exports.def)
    # The module's version record: the framework's resource script, written by its juceaide from
    # the project values (company, description and product name, file and product version
    # strings, the numeric file version). The framework gives one to applications only.
    _juce_add_resources_rc(VendrelPlugin VendrelPlugin_VST3)
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
        TARGET_DIRECTORY VendrelPlugin_VST3 PROPERTIES COMPILE_DEFINITIONS "dllexport=unused")
else()
    target_link_options(VendrelPlugin_VST3 PRIVATE
        "-Wl,--version-script=${PROJECT_SOURCE_DIR}/shell/vst3/exports.map")
endif()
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

# LV2: after the framework's helper has written the bundle's Turtle files, our step completes them
# from the catalog (class, licence, exact ranges and units) and corrects what fails validation.
if(TARGET VendrelPlugin_LV2)
    add_executable(vendrel_lv2_metadata shell/lv2/Lv2Metadata.cpp)
    target_link_libraries(vendrel_lv2_metadata PRIVATE vendrel_catalog)
    add_dependencies(VendrelPlugin_LV2 vendrel_lv2_metadata)
    set(VENDREL_LV2_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:VendrelPlugin_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
    add_custom_command(TARGET VendrelPlugin_LV2 POST_BUILD
        COMMAND vendrel_lv2_metadata "${VENDREL_LV2_BUNDLE}" ${VENDREL_CATALOG_ID} "${VENDREL_LV2_URI}"
        VERBATIM)
endif()
