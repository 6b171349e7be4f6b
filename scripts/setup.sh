#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the tools and the benchmarks need.
# Idempotent and non-interactive: when everything is already installed it only checks and exits.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache lld
  juce-modules-source juce-modules-source-data lv2-dev
  libasound2-dev libjack-jackd2-dev libflac-dev libvorbis-dev libogg-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
  libgl-dev libcurl4-gnutls-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  # The sanitizer trees and the fuzz targets: clang with its sanitizer and libFuzzer runtimes, and
  # llvm-symbolizer for readable reports.
  clang libclang-rt-14-dev llvm
  xvfb xauth
  # The LV2 bundle's checks: lv2_validate (lv2-dev) runs sordi over the bundle's Turtle files;
  # lv2info shows it as hosts list it; the LV2 host test loads and runs it through lilv.
  sordi lilv-utils liblilv-dev
  fonts-dejavu-core  # the editor draws text with the default sans-serif face; its tests look for it
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Recommends are skipped on purpose: juce-modules-source would otherwise pull in a whole
# desktop stack that neither the plug-in nor the tests use.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
