#!/usr/bin/env bash
# Builds the libraries the framework needs for the Windows target (zlib, libpng, libjpeg-turbo,
# libFLAC) from Debian's source packages with the MinGW-w64 toolchain, as static libraries, into a
# prefix inside the build tree. Called by the configure step of a Windows build tree
# (cmake/WindowsDeps.cmake); scripts/setup.sh has downloaded the source packages.
#
#   windows-deps.sh SOURCES WORK PREFIX TOOLCHAIN
#     SOURCES    folder holding the Debian source packages (.dsc and their tarballs)
#     WORK       scratch folder for the unpacked sources and their build trees
#     PREFIX     where the headers and static libraries are installed
#     TOOLCHAIN  the CMake toolchain file of the cross-build
set -euo pipefail

sources=$1 work=$2 prefix=$3 toolchain=$4
triple=x86_64-w64-mingw32
jobs=${VENDREL_DEPS_JOBS:-2}

mkdir -p "$work" "$prefix"

# The compiler cache serves these too when it is there (a second tree builds in seconds).
launcher=""
if command -v ccache >/dev/null; then
    launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi

# Unpacks a source package (Debian's patches applied) and prints its folder.
unpack() {
    local package=$1 dsc
    dsc=$(ls "$sources/${package}"_*.dsc 2>/dev/null | head -n 1)
    if [ -z "$dsc" ]; then
        echo "windows-deps: no source package $package in $sources (run scripts/setup.sh)" >&2
        exit 1
    fi
    local dir="$work/$package"
    rm -rf "$dir"
    dpkg-source --no-check -q -x "$dsc" "$dir" >/dev/null
    echo "$dir"
}

# A static CMake build of a source tree into the prefix.
cmake_build() {
    local src=$1
    shift
    cmake -S "$src" -B "$src/_build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$triple" \
        -DBUILD_SHARED_LIBS=OFF $launcher -Wno-dev "$@" >"$src/_configure.log"
    cmake --build "$src/_build" -j "$jobs" >"$src/_build.log"
    cmake --install "$src/_build" >/dev/null
}

# zlib: its own configure script (its CMake build wants a Windows resource that Debian's sources
# leave out); the static library only.
src=$(unpack zlib)
(cd "$src" && CHOST=$triple CC=$triple-gcc-posix AR=$triple-ar RANLIB=$triple-ranlib \
    ./configure --static --prefix="$prefix" >"$src/_configure.log" \
    && make -j "$jobs" libz.a >"$src/_build.log" \
    && make install-libs install-headers >/dev/null 2>&1 || make install >/dev/null)

src=$(unpack libpng1.6)
cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"

# Without SIMD: that part needs an assembler (nasm) the machine does not otherwise need.
src=$(unpack libjpeg-turbo)
cmake_build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# The framework's loader asks for the library's internal declarations (JPEG_INTERNALS), as
# Debian's libjpeg-dev installs them.
cp "$src/jpegint.h" "$prefix/include/"
# The framework includes the library's headers inside a namespace of its own, after the Windows
# headers. The library's Windows configuration then leaves `boolean` to the Windows headers'
# global type (when rpcndr.h has been read), and the framework's loader, which looks for it in its
# namespace, does not compile. Both are unsigned char, so declaring it in the header every time
# changes nothing for the compiled library.
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* boolean: always declared (see scripts/windows-deps.sh) */|' "$prefix/include/jconfig.h"

# The C library only, without Ogg (the framework reads native FLAC files).
src=$(unpack flac)
cmake_build "$src" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF \
    -DWITH_FORTIFY_SOURCE=OFF
