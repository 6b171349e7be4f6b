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
  # The Windows build (preset windows): the MinGW-w64 cross toolchain, GoogleTest's sources to
  # build for that target, and Wine to run the Windows tests; dpkg-source (dpkg-dev) unpacks the
  # source packages of the libraries the framework needs there.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  googletest wine64 dpkg-dev
)

# Debian's source packages of the libraries the Windows build compiles for its target (zlib,
# libpng, libjpeg-turbo, libFLAC: cmake/WindowsDeps.cmake). Downloaded once into this folder.
debian_sources=${VENDREL_DEBIAN_SOURCES:-/var/cache/vendrel/debian-sources}
source_packages=(zlib libpng1.6 libjpeg-turbo flac)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

missing_sources=()
for p in "${source_packages[@]}"; do
  if ! ls "$debian_sources/${p}"_*.dsc >/dev/null 2>&1; then
    missing_sources+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_sources[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  # Recommends are skipped on purpose: juce-modules-source would otherwise pull in a whole
  # desktop stack that neither the plug-in nor the tests use.
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ${#missing_sources[@]} -ne 0 ]; then
  # The machine's own apt configuration is left alone: a temporary source list names Debian's
  # source archive for this release, with its own package lists.
  echo "setup: downloading the source packages ${missing_sources[*]} into $debian_sources"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  apt_dir=$(mktemp -d)
  chmod 755 "$apt_dir"  # apt downloads as its own user
  trap 'rm -rf "$apt_dir"' EXIT
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
  echo "deb-src http://deb.debian.org/debian $codename main" >"$apt_dir/sources.list.d/vendrel-src.list"
  apt_options=(-o "Dir::Etc::sourceparts=$apt_dir/sources.list.d" -o Dir::Etc::sourcelist=/dev/null
               -o "Dir::State::Lists=$apt_dir/lists")
  $SUDO mkdir -p "$debian_sources"
  $SUDO apt-get "${apt_options[@]}" update -qq
  (cd "$debian_sources" && $SUDO apt-get "${apt_options[@]}" source --download-only -qq "${missing_sources[@]}" 2>&1 \
     | grep -v "unsandboxed" || true)
  for p in "${missing_sources[@]}"; do
    ls "$debian_sources/${p}"_*.dsc >/dev/null
  done
fi
