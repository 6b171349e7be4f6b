#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
# Some suites open windows; they all run under a virtual display.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset default
