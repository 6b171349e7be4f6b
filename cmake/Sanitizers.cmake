# Sanitizer and fuzzing builds (clang). The flags go on every target of the tree, the framework's
# modules included, so the plug-in's own code and the framework code it calls are checked alike.
#
#   VENDREL_SANITIZE="address,undefined"  AddressSanitizer + UndefinedBehaviorSanitizer; the first
#                                         report ends the program (no recovery)
#   VENDREL_SANITIZE="thread"             ThreadSanitizer
#   VENDREL_BUILD_FUZZERS=ON              libFuzzer targets in fuzz/; everything else is built with
#                                         the fuzzer's coverage instrumentation so the targets see
#                                         coverage inside the shell and the framework too

set(VENDREL_SANITIZE "" CACHE STRING "Sanitizers for the whole tree (clang): address,undefined or thread")
option(VENDREL_BUILD_FUZZERS "Build the libFuzzer targets in fuzz/ (clang)" OFF)

set(VENDREL_SANITIZED OFF)
if(VENDREL_SANITIZE OR VENDREL_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VENDREL_SANITIZE and VENDREL_BUILD_FUZZERS need clang (use the asan or tsan preset)")
    endif()
endif()

if(VENDREL_SANITIZE)
    set(VENDREL_SANITIZED ON)
    if(VENDREL_SANITIZE MATCHES "thread" AND VENDREL_SANITIZE MATCHES "address")
        message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
    endif()
    # Frame pointers keep the reports' stacks whole at -O1.
    add_compile_options(-fsanitize=${VENDREL_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VENDREL_SANITIZE})
endif()

if(VENDREL_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
