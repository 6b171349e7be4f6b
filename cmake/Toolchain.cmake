# Faster rebuilds where the tools exist: ccache for compiling, lld for linking.
find_program(VENDREL_CCACHE ccache)
if(VENDREL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_SLOPPINESS=time_macros "${VENDREL_CCACHE}")
    # base_dir makes hits independent of where the checkout and the build tree live. time_macros:
    # the framework's core stamps its compile time (__DATE__/__TIME__, only behind
    # Time::getCompilationDate, which nothing here reads), and without it that largest
    # translation unit would compile again in every product tree.
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_SLOPPINESS=time_macros "${VENDREL_CCACHE}")
endif()

find_program(VENDREL_LLD ld.lld)
if(VENDREL_LLD AND NOT MINGW)
    add_link_options(-fuse-ld=lld)
endif()

if(MINGW)
    # The module and the test programs carry the C and C++ runtimes and the thread library inside
    # them, so a Windows host needs no DLL beside the module. Large translation units (the
    # framework's GUI and hosting modules) exceed the object format's default section count.
    add_link_options(-static -static-libgcc -static-libstdc++)
    add_compile_options(-Wa,-mbig-obj)
endif()

if(MINGW AND CMAKE_CROSSCOMPILING)
    # Windows programs built here (the tests, the renderer) run under Wine, in a prefix inside the
    # build tree; CTest starts them through this.
    find_program(VENDREL_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
    # Debian's wine64 package keeps its server out of PATH (the wine package adds the links).
    find_program(VENDREL_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" WINEDEBUG=-all "${VENDREL_WINE}")
endif()
