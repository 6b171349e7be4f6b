# The libraries the framework needs on Windows that Debian's framework does not carry itself: it
# reads FLAC through libFLAC, and PNG, JPEG and zip data through libpng, libjpeg and zlib, all
# taken from the system on Linux. For the Windows target they are built from Debian's source
# packages with the same toolchain, once per build tree, at configure time (so the framework's
# settings can be checked against them), into <build>/windows-deps. scripts/setup.sh downloads the
# source packages into VENDREL_DEBIAN_SOURCES.
#
# Defines vendrel_windows_codecs: the static libraries, their headers and the definition that
# makes libFLAC's headers declare a static library rather than a DLL's imports.

set(VENDREL_DEBIAN_SOURCES "/var/cache/vendrel/debian-sources" CACHE PATH
    "Folder with Debian's source packages of zlib, libpng1.6, libjpeg-turbo and flac (scripts/setup.sh fetches them)")

# Several Windows trees can share one set (the windows-09 preset uses the windows tree's).
set(VENDREL_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/windows-deps" CACHE PATH
    "Where the Windows libraries are built and installed (prefix/ inside it)")
set(vendrel_deps_root "${VENDREL_WINDOWS_DEPS}")
set(vendrel_deps_prefix "${vendrel_deps_root}/prefix")
set(vendrel_deps_script "${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh")
set(vendrel_deps_libraries FLAC png16 jpeg z)

# Rebuilt when the script changes; otherwise once per tree.
file(SHA256 "${vendrel_deps_script}" vendrel_deps_hash)
set(vendrel_deps_stamp "${vendrel_deps_root}/built-${vendrel_deps_hash}")
if(NOT EXISTS "${vendrel_deps_stamp}")
    message(STATUS "Vendrel: building zlib, libpng, libjpeg-turbo and libFLAC for Windows from ${VENDREL_DEBIAN_SOURCES}")
    file(REMOVE_RECURSE "${vendrel_deps_root}")
    execute_process(
        COMMAND bash "${vendrel_deps_script}" "${VENDREL_DEBIAN_SOURCES}" "${vendrel_deps_root}/work"
                "${vendrel_deps_prefix}" "${CMAKE_TOOLCHAIN_FILE}"
        RESULT_VARIABLE vendrel_deps_status)
    if(NOT vendrel_deps_status EQUAL 0)
        message(FATAL_ERROR "Building the Windows libraries failed (logs under ${vendrel_deps_root}/work/*/_*.log)")
    endif()
    file(REMOVE_RECURSE "${vendrel_deps_root}/work")
    file(TOUCH "${vendrel_deps_stamp}")
endif()

add_library(vendrel_windows_codecs INTERFACE)
target_include_directories(vendrel_windows_codecs SYSTEM INTERFACE "${vendrel_deps_prefix}/include")
foreach(library IN LISTS vendrel_deps_libraries)
    target_link_libraries(vendrel_windows_codecs INTERFACE "${vendrel_deps_prefix}/lib/lib${library}.a")
endforeach()
# Debian's framework links its core module with a plain -lz; the folder makes that one resolve to
# this zlib too.
target_link_directories(vendrel_windows_codecs INTERFACE "${vendrel_deps_prefix}/lib")
target_compile_definitions(vendrel_windows_codecs INTERFACE FLAC__NO_DLL)
