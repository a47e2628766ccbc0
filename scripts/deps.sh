#!/usr/bin/env bash
# Installs the Debian packages that building and testing skrib needs, asking apt-get only for
# the ones that are missing. Run as root (or with sudo on the PATH).
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev clang clang-format
          libbenchmark-dev time libcli11-dev nlohmann-json3-dev libcairo2-dev libpugixml-dev
          hershey-fonts-data librsvg2-bin poppler-utils man-db fonts-dejavu-core dpkg-dev file
          bash-completion libpolyclipping-dev libharfbuzz-dev libwoff-dev libfreetype-dev
          opentype-sanitizer python3-fonttools python3-brotli libharfbuzz-bin fontconfig
          pango1.0-tools pybind11-dev python3-dev python3-pytest libcpp-httplib-dev nodejs chromium
          util-linux mmdebstrap librecad-data libboost-dev fonts-liberation2 fonts-noto-mono
          mypy python3-ezdxf libtomlplusplus-dev)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=false

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}" >&2
  if [ "$updated" = false ]; then
    $sudo apt-get update -qq
    updated=true
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

install_missing "${packages[@]}"
# The browser tests install playwright-core with npm; Node.js from elsewhere may carry its own.
command -v npm >/dev/null || install_missing npm
# The sanitizer and fuzzer runtimes belong to the clang that is installed, whatever its version.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
if apt-cache show "libclang-rt-${clang_major}-dev" >/dev/null 2>&1; then
  install_missing "libclang-rt-${clang_major}-dev"
fi
