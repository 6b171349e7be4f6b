#!/usr/bin/env bash
# Sets up the machine, builds the plug-in (VST3, LV2, Standalone) and the renderer, and renders
# the built-in demo through Vendrel Brakka.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default

artefacts=build/VendrelPlugin_artefacts/Release
mkdir -p out
./build/tools/render/vendrel-render --product 5 out/brakka-demo.wav

echo
echo "VST3:       $artefacts/VST3/Vendrel Brakka.vst3"
echo "LV2:        $artefacts/LV2/Vendrel Brakka.lv2"
echo "Standalone: $artefacts/Standalone/Vendrel Brakka"
echo "Demo WAV:   out/brakka-demo.wav"
