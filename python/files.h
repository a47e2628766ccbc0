// The module's file access: a font's bytes read whole, and written so that nothing is ever
// half-written.
#pragma once

#include <string>
#include <string_view>

namespace skrib_python {

// Writes the bytes beside the file's final place and renames them over it only when complete,
// keeping an existing file's mode. An existing path that is not a regular file (a directory, a
// device, a pipe) is never replaced; a symbolic link is followed to the file it names. 0, or
// the errno of what failed; `why` is set when there is no errno's text for it.
int save_atomically(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace skrib_python
