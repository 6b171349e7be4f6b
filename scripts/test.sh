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

# Each stage says how long the run has taken when it ends, so a slow stage shows in CI's log.
stage() { echo "=== ${1}: done at ${SECONDS} s"; }

# Every test is its own process (temporary files and folders are unique to it), so the suites
# run as many at a time as there are processors. The Wine suites stay one at a time: they share
# one Wine server and prefix per tree.
jobs=(-j "$(nproc)")

bash scripts/setup.sh
stage setup
cmake --preset default
cmake --build --preset default
"${display[@]}" ctest --preset default "${jobs[@]}"
stage "default build and suites"

# The built module of other products, loaded through the framework's VST3 hosting, for what
# the host sees differently from Brakka: latency (09 lookahead limiter, 21 tape, 42 flanger,
# 50 pitch correction), a 30 s tail (31 reverb), an echo (38), a loaded impulse response that
# travels in the state (53 cabinet), instruments (55 synth, 61 drum kit: MIDI in, no audio in,
# their own sub-categories). Products that differ only inside the engine are covered by the
# default build's suites, which run every product in-process. Each is its own build tree; only
# the few files that read the product's identity compile again (the rest comes from the
# compiler cache of the tree above).
for product in 09 21 31 38 42 50 53 55 61; do
    cmake --preset "product-$product"
    cmake --build --preset "product-$product"
    "${display[@]}" ctest --preset "product-$product" "${jobs[@]}"
    stage "host suite of product $product"
done

# The Windows module cross-built with MinGW-w64 and tested under Wine (its own script).
if [ "${VENDREL_WINDOWS:-1}" != 0 ]; then
  bash scripts/test-windows.sh
  stage "windows build and suites under Wine"
fi

if [ "${VENDREL_SANITIZERS:-1}" = 0 ]; then
  exit 0
fi

cmake --preset asan
cmake --build --preset asan
"${display[@]}" ctest --preset asan "${jobs[@]}"
stage "asan build and suites"

# A minute per fuzz target from an empty corpus with the fixed seed: the beginning of the long
# runs made with scripts/fuzz.sh, so it is the same exploration on every machine.
if [ "${VENDREL_FUZZ_SECONDS:-60}" != 0 ]; then
  VENDREL_FUZZ_FRESH=1 bash scripts/fuzz.sh "${VENDREL_FUZZ_SECONDS:-60}"
  stage fuzzing
fi

if [ "${VENDREL_TSAN:-1}" != 0 ]; then
  cmake --preset tsan
  cmake --build --preset tsan
  "${display[@]}" ctest --preset tsan "${jobs[@]}"
  stage "tsan build and suite"
fi
