# The catalog ID a build makes, as a user may write it: "5", "05" or "09" (as in the plug-in code
# "Vb09") all name a product; leading zeros are dropped, so the C++ define is never an octal
# literal and the plug-in code is always "Vb" + two digits. Anything else stops the configuration
# with one message that gives the valid range.
#
# Run as a script (cmake -DID=<value> -P CatalogId.cmake) it prints the normalised ID, or fails
# with the same message: the configure-time check's test drives it that way.

set(VENDREL_FIRST_CATALOG_ID 2)
set(VENDREL_LAST_CATALOG_ID 62)

function(vendrel_normalise_catalog_id value out_var)
    string(STRIP "${value}" trimmed)
    if(trimmed MATCHES "^0*([0-9]+)$")
        # Leading zeros dropped, but "0" itself kept (it is then refused by the range).
        string(REGEX REPLACE "^0+([0-9])" "\\1" number "${trimmed}")
        string(LENGTH "${number}" digits)
        if(digits LESS_EQUAL 2 AND number GREATER_EQUAL VENDREL_FIRST_CATALOG_ID AND number LESS_EQUAL VENDREL_LAST_CATALOG_ID)
            set(${out_var} "${number}" PARENT_SCOPE)
            return()
        endif()
    endif()
    message(FATAL_ERROR "VENDREL_CATALOG_ID must be a catalog ID from ${VENDREL_FIRST_CATALOG_ID} to ${VENDREL_LAST_CATALOG_ID}, with or without a leading zero (\"9\" or \"09\"); got \"${value}\"")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    vendrel_normalise_catalog_id("${ID}" normalised)
    message("${normalised}")
endif()
