#!/usr/bin/env bash
# The Windows build and its tests, run on this Linux machine (scripts/setup.sh has installed the
# MinGW-w64 toolchain and Wine and fetched the libraries' source packages): the VST3 module of
# product 5 cross-built (preset windows), then under Wine, in a prefix inside the build tree and
# on a virtual display, the host suite against the Windows module and the comparison of the
# Windows build's renders with the Linux build's for products 5, 9 and 15; then the host suite
# against the Windows module of product 9, which reports a latency (preset windows-09).
#
# The comparison's reference is the default tree's Linux renderer, brought up to date here (after
# scripts/test.sh's default build there is nothing left to do).
set -euo pipefail
cd "$(dirname "$0")/.."

display=(xvfb-run -a -s "-screen 0 1920x1080x24")

if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset default
fi
cmake --build build --target vendrel-render

# VENDREL_WINDOWS_09=0 leaves out the second tree (product 9), a third of the stage's time.
presets=(windows)
if [ "${VENDREL_WINDOWS_09:-1}" != 0 ]; then
    presets+=(windows-09)
fi

for preset in "${presets[@]}"; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    "${display[@]}" ctest --preset "$preset"
done

# What a Windows host sees of the module's exports (the host suite asserts exactly these three).
module=$(find "build-windows/VendrelPlugin_artefacts" -path "*/Contents/x86_64-win/*.vst3" -type f | head -n 1)
echo "Exports of $module:"
x86_64-w64-mingw32-objdump -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
