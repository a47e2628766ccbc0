#!/usr/bin/env bash
# Installs the Debian packages that building and testing skrib needs, asking apt-get only for
# the ones that are missing. Run as root (or with sudo on the PATH).
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev clang clang-format libclang-rt-14-dev
          libbenchmark-dev time)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
