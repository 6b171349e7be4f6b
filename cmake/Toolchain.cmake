# Faster rebuilds where the tools exist: ccache for compiling, lld for linking.
find_program(VENDREL_CCACHE ccache)
if(VENDREL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "${VENDREL_CCACHE}")
    # base_dir makes hits independent of where the checkout and the build tree live.
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "${VENDREL_CCACHE}")
endif()

find_program(VENDREL_LLD ld.lld)
if(VENDREL_LLD)
    add_link_options(-fuse-ld=lld)
endif()
