#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the default build's suites, the
# same suites under AddressSanitizer + UndefinedBehaviorSanitizer (asan preset), each fuzz target
# for a short time, and the audio-thread/editor concurrency test under ThreadSanitizer (tsan
# preset).
#
#   VENDREL_SANITIZERS=0      only the default build and its suites
#   VENDREL_FUZZ_SECONDS=N    seconds per fuzz target (default 45)
set -euo pipefail
cd "$(dirname "$0")/.."

# Some suites open windows; they all run under a virtual display.
display=(xvfb-run -a -s "-screen 0 1920x1080x24")

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
"${display[@]}" ctest --preset default

if [ "${VENDREL_SANITIZERS:-1}" = 0 ]; then
  exit 0
fi

cmake --preset asan
cmake --build --preset asan
"${display[@]}" ctest --preset asan

bash scripts/fuzz.sh "${VENDREL_FUZZ_SECONDS:-45}"

cmake --preset tsan
cmake --build --preset tsan
"${display[@]}" ctest --preset tsan
