#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
# Some suites open windows; they all run under a virtual display.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset default

# The built module of other products, loaded through the framework's VST3 hosting: one product
# per kind of dynamics model (feedback compressor, lookahead limiter with latency, ladder
# filter). Each is its own build tree (the catalog ID is fixed per build); the framework's
# objects that don't depend on the product come from the compiler cache of the tree above.
for product in product-02 product-09 product-19; do
    cmake --preset "$product"
    cmake --build --preset "$product"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset "$product"
done
