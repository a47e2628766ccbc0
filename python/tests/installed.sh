#!/usr/bin/env bash
# Installs the built tree into a scratch prefix, then imports the module from there under the
# interpreter it is built for, with nothing but that folder on its path, and runs the module's
# tests against the installed module and command.
#   installed.sh PYTHON BUILD_DIR WORK_DIR PACKAGE_DIR SOURCE_DIR
set -euo pipefail
python=$1 build=$2 work=$3 package_dir=$4 source=$5
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
modules=$work/prefix/$package_dir
ls "$modules"/skrib.cpython-*.so "$modules/skrib.pyi" >/dev/null
# A clean environment: no pyenv shims, no user site, the installed tree alone.
clean=(env -i PATH=/usr/bin:/bin HOME="$work" PYTHONNOUSERSITE=1 PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$modules")
"${clean[@]}" "$python" -c '
import sys, skrib
assert skrib.__file__.startswith(sys.argv[1]), skrib.__file__
font = skrib.Font.load(sys.argv[2])
assert font["A"].lines == [((0, 0), (5, 14), (10, 0)), ((2, 5), (8, 5))]
' "$modules" "$work/prefix/share/skrib/sans.skf"
"${clean[@]}" STROKEFONT="$work/prefix/bin/strokefont" SKRIB_SOURCE_DIR="$source" \
  SKRIB_MODULE_DIR="$modules" "$python" -m pytest -q -p no:cacheprovider "$source/python/tests"
echo "installed module imports and passes its tests"
