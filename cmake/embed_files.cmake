# Turns the editor's page files into a C++ source, so that the command serves them from memory:
#   cmake -DOUT=editor_assets.cpp -DBASE=DIR -DFILES="a.html;b.js" -P embed_files.cmake
# Each file becomes an array of its bytes and an entry naming its path under BASE and its type.
cmake_minimum_required(VERSION 3.20)

function(content_type name out)
  if(name MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(name MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  elseif(name MATCHES "\\.m?js$")
    set(type "text/javascript; charset=utf-8")
  elseif(name MATCHES "\\.svg$")
    set(type "image/svg+xml")
  else()
    message(FATAL_ERROR "${name}: no content type for this kind of file")
  endif()
  set(${out} "${type}" PARENT_SCOPE)
endfunction()

set(arrays "")
set(entries "")
set(n 0)
foreach(file IN LISTS FILES)
  file(RELATIVE_PATH rel "${BASE}" "${file}")
  content_type("${rel}" type)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # 0xNN, every byte; a trailing 0 keeps an empty file a valid array.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n  " bytes "${bytes}")
  string(APPEND arrays "const unsigned char file${n}[] = {\n  ${bytes}0};\n")
  string(APPEND entries "    {\"/${rel}\", \"${type}\", {reinterpret_cast<const char*>(file${n}), ${size}}},\n")
  math(EXPR n "${n} + 1")
endforeach()

file(WRITE "${OUT}.tmp" "// Made by cmake/embed_files.cmake from the files of editor/; do not edit.
#include \"edit/assets.h\"

namespace edit {

namespace {
${arrays}
const Asset assets[] = {
${entries}};

}  // namespace

std::span<const Asset> page_assets() { return assets; }

}  // namespace edit
")
# Unchanged output keeps its time stamp, so nothing that includes it is rebuilt.
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
