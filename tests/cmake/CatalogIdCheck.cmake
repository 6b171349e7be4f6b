# The configure-time check of VENDREL_CATALOG_ID, driven through the same file the build includes:
# each value as a user may type it, and what the build must make of it (a number, or a refusal
# that names the valid range).
#   cmake -DSOURCE_DIR=<repository> -P CatalogIdCheck.cmake

set(accepted "5=5" "05=5" "09=9" "9=9" "02=2" "2=2" "62=62" "062=62" "0010=10" " 7 =7")
set(refused "0" "00" "1" "01" "63" "99" "100" "-5" "5a" "Vb05" "0x05" "" "5.0" "1e1" "99999999999999999999")

set(failures 0)
foreach(case IN LISTS accepted)
    string(REPLACE "=" ";" parts "${case}")
    list(GET parts 0 value)
    list(GET parts 1 expected)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DID=${value}" -P "${SOURCE_DIR}/cmake/CatalogId.cmake"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(STRIP "${err}" err)
    if(NOT result EQUAL 0 OR NOT err STREQUAL expected)
        message(SEND_ERROR "\"${value}\" should become ${expected}; got exit ${result}: ${err}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

foreach(value IN LISTS refused)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DID=${value}" -P "${SOURCE_DIR}/cmake/CatalogId.cmake"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX REPLACE "[ \n]+" " " err "${err}")
    if(result EQUAL 0 OR NOT err MATCHES "must be a catalog ID from 2 to 62")
        message(SEND_ERROR "\"${value}\" should be refused with the valid range; got exit ${result}: ${err}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} catalog ID case(s) wrong")
endif()
