#!/usr/bin/env bash
# Draws a line of text with an outline font through fontconfig and Pango, as any program that
# uses installed fonts would: the font goes into a fonts folder of its own, fontconfig is pointed
# at that folder alone, fc-match must find the family, and pango-view draws the line.
#   scripts/pango-line.sh FONT.ttf FAMILY TEXT OUT.png [SIZE]
set -euo pipefail
font=$1 family=$2 text=$3 out=$4 size=${5:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/fonts" "$work/cache"
cp "$font" "$work/fonts/"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$work/fonts</dir><cachedir>$work/cache</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE="$work/fonts.conf"
found=$(fc-match --format '%{family}' "$family")
case ",$found," in
  *",$family,"*) ;;
  *) echo "pango-line.sh: $font: fc-match finds '$found', not '$family'" >&2; exit 1 ;;
esac
pango-view --font "$family $size" --text "$text" --margin 12 -q -o "$out"
