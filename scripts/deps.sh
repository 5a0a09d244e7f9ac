#!/usr/bin/env bash
# Installs every Debian package that building, running, testing, benchmarking and fuzzing Tovan needs.
# Packages already present are skipped, so a warm machine pays only for the dpkg query.
# The JDK 17 sources (and unzip to unpack them) are test data of the Java structure parser's corpus test.
# The JDK 17 API documentation is what the help index is built from (and the indexer's test data).
# `scripts/deps.sh bench` adds what only the benchmarks compare against (ripgrep, vim and GNU time for the
# opening cost).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev fonts-dejavu-core
  qt6-declarative-dev qt6-declarative-dev-tools
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool
  openjdk-17-jdk-headless openjdk-17-source openjdk-17-doc unzip
  python3-dev libperl-dev
  clang libclang-rt-14-dev
  librsvg2-bin dpkg-dev lintian desktop-file-utils man-db scrot
  e2fsprogs
)
if [[ "${1:-}" == "bench" ]]; then
  packages+=(ripgrep vim-tiny time)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
