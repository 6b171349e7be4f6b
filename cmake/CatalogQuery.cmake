# Reads the product's row and host-facing traits from the catalog itself at configure time, so the
# build never keeps a second copy of the catalog rows or decides a trait by ID. Sets, in the
# caller's scope, <prefix>_NAME, _FAMILY, _MIDI_INPUT, _LV2_CLASS (the framework's build class:
# InstrumentPlugin for a synth, else Plugin), _VST3_CATEGORIES (a CMake list), _FILE_NAME (the name
# with characters no file name can hold replaced), _LV2_KIND (the LV2 class hosts list it under,
# "lv2:CompressorPlugin", ...) and _DESCRIPTION.
function(vendrel_query_catalog catalog_id prefix)
    set(query_sources
        "${PROJECT_SOURCE_DIR}/cmake/catalog_query.cpp"
        "${PROJECT_SOURCE_DIR}/catalog/Catalog.cpp"
        "${PROJECT_SOURCE_DIR}/catalog/DynamicsCatalog.cpp"
        "${PROJECT_SOURCE_DIR}/catalog/ColourCatalog.cpp"
        "${PROJECT_SOURCE_DIR}/catalog/TimeCatalog.cpp"
        "${PROJECT_SOURCE_DIR}/catalog/InstrumentCatalog.cpp"
        "${PROJECT_SOURCE_DIR}/catalog/Packaging.cpp")
    if(CMAKE_CROSSCOMPILING)
        # A cross-build's compiler makes programs for the target; the query runs here, so it is
        # built with the build machine's compiler (the catalog is plain C++ and the same on both).
        set(query_program "${CMAKE_BINARY_DIR}/CMakeFiles/vendrel_catalog_query")
        execute_process(
            COMMAND c++ -std=c++20 -O1 "-I${PROJECT_SOURCE_DIR}" ${query_sources} -o "${query_program}"
            RESULT_VARIABLE query_status
            OUTPUT_VARIABLE compile_log ERROR_VARIABLE compile_log)
        set(query_compile FALSE)
        if(query_status EQUAL 0)
            set(query_compile TRUE)
            execute_process(COMMAND "${query_program}" ${catalog_id}
                RESULT_VARIABLE query_run OUTPUT_VARIABLE query_output)
        endif()
    else()
        try_run(query_run query_compile
            SOURCES ${query_sources}
            CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
            CXX_STANDARD 20
            COMPILE_OUTPUT_VARIABLE compile_log
            RUN_OUTPUT_VARIABLE query_output
            ARGS ${catalog_id})
    endif()
    if(NOT query_compile OR NOT query_run EQUAL 0)
        message(FATAL_ERROR "Cannot read catalog ID ${catalog_id} from the catalog:\n${compile_log}\n${query_output}")
    endif()
    # One field per line; a ';' inside a field would split CMake's list, so it is escaped first.
    string(REPLACE ";" "\\;" query_output "${query_output}")
    string(REPLACE "\n" ";" fields "${query_output}")
    set(index 0)
    foreach(field NAME FAMILY MIDI_INPUT LV2_CLASS VST3_CATEGORIES FILE_NAME LV2_KIND DESCRIPTION)
        list(GET fields ${index} value)
        set(${prefix}_${field} "${value}" PARENT_SCOPE)
        math(EXPR index "${index} + 1")
    endforeach()
    list(GET fields 4 vst3_categories)
    string(REPLACE "|" ";" vst3_categories "${vst3_categories}")
    set(${prefix}_VST3_CATEGORIES "${vst3_categories}" PARENT_SCOPE)
endfunction()
