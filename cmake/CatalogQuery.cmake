# Reads the product's name, family and host-facing traits (MIDI input, LV2 class, VST3
# sub-categories) from the catalog itself at configure time, so the build never keeps a second
# copy of the catalog rows or decides a trait by ID. Sets <prefix>_NAME, _FAMILY, _MIDI_INPUT,
# _LV2_CLASS and _VST3_CATEGORIES (a CMake list) in the caller's scope.
function(vendrel_query_catalog catalog_id prefix)
    try_run(query_run query_compile
        SOURCES
            "${PROJECT_SOURCE_DIR}/cmake/catalog_query.cpp"
            "${PROJECT_SOURCE_DIR}/catalog/Catalog.cpp"
            "${PROJECT_SOURCE_DIR}/catalog/DynamicsCatalog.cpp"
            "${PROJECT_SOURCE_DIR}/catalog/ColourCatalog.cpp"
            "${PROJECT_SOURCE_DIR}/catalog/TimeCatalog.cpp"
            "${PROJECT_SOURCE_DIR}/catalog/InstrumentCatalog.cpp"
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
        CXX_STANDARD 20
        COMPILE_OUTPUT_VARIABLE compile_log
        RUN_OUTPUT_VARIABLE query_output
        ARGS ${catalog_id})
    if(NOT query_compile OR NOT query_run EQUAL 0)
        message(FATAL_ERROR "Cannot read catalog ID ${catalog_id} from the catalog:\n${compile_log}\n${query_output}")
    endif()
    string(STRIP "${query_output}" query_output)
    list(GET query_output 0 name)
    list(GET query_output 1 family)
    list(GET query_output 2 midi)
    list(GET query_output 3 lv2_class)
    list(GET query_output 4 vst3_categories)
    string(REPLACE "|" ";" vst3_categories "${vst3_categories}")
    set(${prefix}_NAME "${name}" PARENT_SCOPE)
    set(${prefix}_FAMILY "${family}" PARENT_SCOPE)
    set(${prefix}_MIDI_INPUT "${midi}" PARENT_SCOPE)
    set(${prefix}_LV2_CLASS "${lv2_class}" PARENT_SCOPE)
    set(${prefix}_VST3_CATEGORIES "${vst3_categories}" PARENT_SCOPE)
endfunction()
