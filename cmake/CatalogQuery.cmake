# Reads the product's name and family from the catalog itself at configure time, so the build
# never keeps a second copy of the catalog rows.
function(vendrel_query_catalog catalog_id out_name out_family)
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
    set(${out_name} "${name}" PARENT_SCOPE)
    set(${out_family} "${family}" PARENT_SCOPE)
endfunction()
