# The built LV2 bundle as the LV2 tools see it:
#  - lv2_validate (lv2-dev, with sordi) finds no error in its Turtle files;
#  - dsp.ttl, read by sordi, gives the product's class, description and licence, units on the
#    parameters, defaults written exactly, and no IRI that is the file's own address (what an
#    empty homepage or e-mail turns into).
#   cmake -DBUNDLE=<dir> -DURI=<plug-in URI> -DCLASS=lv2:<Kind>Plugin -DDESCRIPTION=<text> -P Lv2BundleCheck.cmake

find_program(LV2_VALIDATE lv2_validate REQUIRED)
find_program(SORDI sordi REQUIRED)

file(GLOB turtle "${BUNDLE}/*.ttl")
execute_process(COMMAND "${LV2_VALIDATE}" ${turtle} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT out MATCHES "Found 0 errors")
    message(FATAL_ERROR "lv2_validate reports errors:\n${out}")
endif()

set(base "file://${BUNDLE}/dsp.ttl")
execute_process(COMMAND "${SORDI}" -o ntriples "${BUNDLE}/dsp.ttl" "${base}"
                RESULT_VARIABLE result OUTPUT_VARIABLE triples ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "sordi cannot read dsp.ttl: ${err}")
endif()

string(REPLACE "lv2:" "http://lv2plug.in/ns/lv2core#" class_iri "${CLASS}")
set(expected
    "<${URI}> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <${class_iri}> ."
    "<${URI}> <http://usefulinc.com/ns/doap#description> \"${DESCRIPTION}\" ."
    "<${URI}> <http://usefulinc.com/ns/doap#license> <https://spdx.org/licenses/GPL-3.0-or-later> ."
    "<http://lv2plug.in/ns/extensions/units#unit>")
foreach(line IN LISTS expected)
    string(FIND "${triples}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "dsp.ttl lacks: ${line}")
    endif()
endforeach()

string(FIND "${triples}" "<${base}>" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "dsp.ttl names its own file as a value (an empty IRI)")
endif()
if(triples MATCHES "lv2core#default> \"[^\"]*[eE]")
    message(FATAL_ERROR "a default is written in exponent form (rounded): ${CMAKE_MATCH_0}")
endif()
