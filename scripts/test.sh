#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the default build's suites, the
# host suite against the built module of a product that changes what the host sees, the engine
# and shell suites under AddressSanitizer + UndefinedBehaviorSanitizer (asan preset, which also
# replays the fuzz seeds), a short fuzzing run of every target, and the concurrency suite under
# ThreadSanitizer. The Windows module is cross-built and tested under Wine after the host suites
# (scripts/test-windows.sh).
#
#   VENDREL_SANITIZERS=0      only the default build, its suites, the other products' host tests
#                             and the Windows build
#   VENDREL_FUZZ_SECONDS=N    seconds of fuzzing per target (default 60; 0 leaves fuzzing out)
#   VENDREL_TSAN=0            leaves the tsan tree out
#   VENDREL_WINDOWS=0         leaves the Windows build out (VENDREL_WINDOWS_09=0: only its product 9 tree)
set -euo pipefail
cd "$(dirname "$0")/.."

# Some suites open windows; they all run under a virtual display.
display=(xvfb-run -a -s "-screen 0 1920x1080x24")

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
"${display[@]}" ctest --preset default

# The built module of another product, loaded through the framework's VST3 hosting. A product
# gets a tree here only when it changes what the host sees: the lookahead limiter reports a
# latency, the drum machine is an instrument (MIDI in, no audio input, its own sub-category).
# Products that differ only inside the engine are covered by the default build's
# suites, which run every product in-process. (product-02 and product-19 stay as presets for
# running by hand.) Each is its own build tree; the framework's objects that don't depend on the
# product come from the compiler cache of the tree above.
for product in product-09 product-61; do
    cmake --preset "$product"
    cmake --build --preset "$product"
    "${display[@]}" ctest --preset "$product"
done

# The Windows module cross-built with MinGW-w64 and tested under Wine (its own script).
if [ "${VENDREL_WINDOWS:-1}" != 0 ]; then
  bash scripts/test-windows.sh
fi

if [ "${VENDREL_SANITIZERS:-1}" = 0 ]; then
  exit 0
fi

cmake --preset asan
cmake --build --preset asan
"${display[@]}" ctest --preset asan

# A minute per fuzz target from an empty corpus with the fixed seed: the beginning of the long
# runs made with scripts/fuzz.sh, so it is the same exploration on every machine.
if [ "${VENDREL_FUZZ_SECONDS:-60}" != 0 ]; then
  VENDREL_FUZZ_FRESH=1 bash scripts/fuzz.sh "${VENDREL_FUZZ_SECONDS:-60}"
fi

if [ "${VENDREL_TSAN:-1}" != 0 ]; then
  cmake --preset tsan
  cmake --build --preset tsan
  "${display[@]}" ctest --preset tsan
fi
