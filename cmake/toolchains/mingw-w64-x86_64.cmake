# Cross-build for 64-bit Windows with Debian's MinGW-w64 toolchain (the posix thread model, which
# std::thread and std::mutex need). Used by the `windows` preset; the libraries the framework needs
# for this target are built from Debian's source packages into the build tree (cmake/WindowsDeps.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VENDREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VENDREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VENDREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VENDREL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VENDREL_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VENDREL_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The Windows x64 ABI aligns the stack to 16 bytes, but GCC spills and reloads 256-bit registers
# of the AVX2 kernels (target attributes, chosen at run time) with moves that require 32, and it
# does not realign the frame for them: a spill at an address that is 16 but not 32 aligned would
# fault. The assembler encodes every aligned vector move as its unaligned twin (same effect on
# aligned data, no fault on the rest, no cost on current processors).
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Target libraries and headers come from the MinGW sysroot and the libraries built into the build
# tree (added to CMAKE_FIND_ROOT_PATH there); programs (the framework's juceaide, pkg-config) from
# the build machine. The framework's CMake package itself lives on the build machine, so packages
# are searched both ways.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VENDREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The framework's CMake package is the build machine's (Debian installs it under the build
# machine's multiarch folder, which a cross-build does not search).
if(NOT JUCE_DIR)
    file(GLOB vendrel_juce_configs /usr/lib/*-linux-gnu/cmake/JUCE-*/JUCEConfig.cmake /usr/lib/cmake/JUCE-*/JUCEConfig.cmake)
    if(vendrel_juce_configs)
        list(GET vendrel_juce_configs 0 vendrel_juce_config)
        get_filename_component(vendrel_juce_dir "${vendrel_juce_config}" DIRECTORY)
        set(JUCE_DIR "${vendrel_juce_dir}" CACHE PATH "The framework's CMake package" FORCE)
    endif()
endif()
