// The editor's page: its HTML, CSS and JavaScript files, compiled into the program from editor/
// (cmake/embed_files.cmake), so that the page needs nothing from the network or the disk.
#pragma once

#include <span>
#include <string_view>

namespace edit {

struct Asset {
  std::string_view path;          // "/index.html", "/js/main.js"
  std::string_view content_type;  // "text/javascript; charset=utf-8"
  std::string_view bytes;
};

std::span<const Asset> page_assets();

}  // namespace edit
