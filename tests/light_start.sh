#!/usr/bin/env bash
# The subcommands that draw nothing and serve nothing start without cairo, X11, fontconfig,
# glib, HarfBuzz or OpenSSL: none of those is loaded by export, check or --version, and each
# arrives with the module of the subcommand that needs it; OpenSSL with none.
#   light_start.sh STROKEFONT SAMPLE_FONT WORK_DIR
set -euo pipefail
strokefont=$1 font=$2 work=$3
mkdir -p "$work"
heavy='libcairo|libX11|libxcb|libfontconfig|libglib|libharfbuzz|libssl|libcrypto|libcpp-httplib'
loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*\) .*generating link map.*/\1/p' | sort -u; }
for run in "--version" "export $font -o -" "check $font" "show $font A" "plot $font A -o $work/a.svg"; do
  # shellcheck disable=SC2086
  if heavy_loaded=$(loaded "$strokefont" $run | grep -E "$heavy"); then
    echo "strokefont $run loads $(echo $heavy_loaded)" >&2
    exit 1
  fi
done
for pair in "render:libcairo" "export-otf:libharfbuzz" "edit:strokefont-edit"; do
  sub=${pair%%:*} lib=${pair#*:}
  case $sub in
    render) args=(render "$font" A -o "$work/a.png") ;;
    export-otf) args=(export-otf "$font" -o "$work/a.ttf") ;;
    edit) args=(edit --help) ;;
  esac
  loaded "$strokefont" "${args[@]}" | grep -q "$lib" ||
    { echo "strokefont $sub did not load $lib from its module" >&2; exit 1; }
done
# The editor's server listens on loopback only and speaks plain HTTP: its module brings no TLS
# (nor the compression an HTTP library might bring with it).
if tls=$(loaded "$strokefont" edit --help | grep -E 'libssl|libcrypto|libgnutls|libcpp-httplib|libz\.|libbrotli'); then
  echo "strokefont edit loads $(echo $tls)" >&2
  exit 1
fi
echo "export, check, show, plot and --version start light; render, export-otf and edit load their modules; edit no TLS"
