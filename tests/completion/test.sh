#!/usr/bin/env bash
# Drives the bash completion scripts as bash would: loads them, checks that they are bound, and
# asks them for completions of command lines in a folder of known files.
#   test.sh COMPLETION_DIR [STROKEFONT]
# With the strokefont binary, also checks that each subcommand completes exactly the options
# its --help lists.
set -euo pipefail
dir=$1
strokefont_binary=${2:-}
source "$dir/strokefont"
source "$dir/skrib"

fail=0
expect() {  # expect "WHAT" "GOT" "WANT"
  if [[ $2 != "$3" ]]; then
    echo "FAIL: $1: got [$2], want [$3]"
    fail=1
  fi
}

complete -p strokefont | grep -q -- '-F _strokefont' || { echo "FAIL: strokefont is not bound"; fail=1; }
complete -p skrib | grep -q -- '-F _skrib' || { echo "FAIL: skrib is not bound"; fail=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch sans.skf serif.skf sans.json notes.txt futural.jhf plot.svg Sans.ttf Mono.otf
mkdir fonts

# complete_line WORD...: what the function offers for the last word
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local fn
  fn=$(complete -p "$1" | sed 's/.*-F \([^ ]*\).*/\1/')
  "$fn" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect "subcommands" "$(complete_line strokefont '')" \
  "--help --version check compile edit encodings export export-cxf export-lff export-otf export-svg import-cxf import-hershey import-lff import-otf import-svg new plot render sheet show"
expect "subcommand prefix" "$(complete_line strokefont ex)" "export export-cxf export-lff export-otf export-svg"
expect "fonts for export" "$(complete_line strokefont export '')" "fonts sans.skf serif.skf"
expect "JSON for compile" "$(complete_line strokefont compile '')" "fonts sans.json"
expect "Hershey files" "$(complete_line strokefont import-hershey '')" "fonts futural.jhf"
expect "SVG files" "$(complete_line strokefont import-svg '')" "fonts plot.svg"
expect "outline fonts" "$(complete_line strokefont import-otf '')" "Mono.otf Sans.ttf fonts"
expect "import-otf options" "$(complete_line strokefont import-otf Sans.ttf --ce)" "--centerline"
expect "fonts for edit" "$(complete_line strokefont edit '')" "fonts sans.skf serif.skf"
expect "edit options" "$(complete_line strokefont edit sans.skf --)" "--encoding --help --new --open --port"
expect "new options" "$(complete_line strokefont new mine.skf --)" "--base --cap --dec --encoding --first --help --last --name"
expect "no files for a port" "$(complete_line strokefont edit sans.skf --port '')" ""
expect "check options" "$(complete_line strokefont check --)" "--help --json"
expect "check several fonts" "$(complete_line strokefont check sans.skf '')" "fonts sans.skf serif.skf"
expect "show rows" "$(complete_line strokefont show sans.skf --r)" "--rows"
expect "rows take a number" "$(complete_line strokefont show sans.skf --rows '')" ""
expect "render options" "$(complete_line strokefont render sans.skf --g)" "--guides"
expect "output anything" "$(complete_line strokefont export sans.skf -o n)" "notes.txt"
expect "fonts for export-otf" "$(complete_line strokefont export-otf '')" "fonts sans.skf serif.skf"
expect "export-otf options" "$(complete_line strokefont export-otf sans.skf --)" \
  "--encoding --family --help --output --single-line --style --units-per-em --weight"
expect "export-otf output" "$(complete_line strokefont export-otf sans.skf -o n)" "notes.txt"
expect "export-otf style" "$(complete_line strokefont export-otf sans.skf --style B)" "Black Bold"
expect "export-otf family" "$(complete_line strokefont export-otf sans.skf --family '')" ""
expect "background" "$(complete_line strokefont render sans.skf --bg n)" "none"
expect "import-svg options" "$(complete_line strokefont import-svg plot.svg --s)" "--skip-unfit"
expect "cap auto" "$(complete_line strokefont import-svg plot.svg --cap a)" "auto"
# The code pages come from the program itself, as it lists them on this system.
if [[ -n $strokefont_binary ]]; then
  bin=$(mktemp -d)
  ln -s "$strokefont_binary" "$bin/strokefont"
  expect "encodings" "$(PATH=$bin:$PATH complete_line strokefont show sans.skf --encoding koi8)" \
    "koi8-r koi8-ru koi8-t koi8-u"
  expect "encodings, latin1" "$(PATH=$bin:$PATH complete_line strokefont show sans.skf --encoding lat)" \
    "latin-greek-1 latin1"
  rm -r "$bin"
fi
expect "render alignment" "$(complete_line strokefont render sans.skf HI --align r)" "right"
expect "plot fonts" "$(complete_line strokefont plot '')" "fonts sans.skf serif.skf"
expect "plot options" "$(complete_line strokefont plot sans.skf --pen)" "--pen-down --pen-up --pen-width"
expect "plot alignment" "$(complete_line strokefont plot sans.skf HI --align c)" "center"
expect "plot formats" "$(complete_line strokefont plot sans.skf HI --format '')" "dxf gcode hpgl svg"
expect "plot dxf versions" "$(complete_line strokefont plot sans.skf HI --dxf '')" "2000 r12"
expect "plot text file" "$(complete_line strokefont plot sans.skf --text-file n)" "notes.txt"
expect "plot height is free" "$(complete_line strokefont plot sans.skf --height '')" ""
expect "skrib font" "$(complete_line skrib s)" "sans.skf serif.skf"
expect "skrib output" "$(complete_line skrib sans.skf n)" "notes.txt"
# Every option a subcommand's --help lists, short and long (but -h), and no other, is completed.
if [[ -n $strokefont_binary ]]; then
  for sub in $(complete_line strokefont '' | tr ' ' '\n' | grep -v '^-'); do
    documented=$("$strokefont_binary" "$sub" --help | sed -n '/^Options:/,/^$/p' |
      grep -oE '^  (-[a-z],)?--[a-z-]+' | tr ',' '\n' | tr -d ' ' | grep -vx -- -h | sort |
      tr '\n' ' ' | sed 's/ $//')
    expect "$sub options as in --help" "$(complete_line strokefont "$sub" sans.skf -)" "$documented"
  done
fi

expect "compgen agrees" "$(compgen -W 'export export-svg' -- export-)" "export-svg"

exit $fail
