// Files whole: reading one into memory, and the one way every front end (each subcommand, the
// editor, the Python module) saves one.
//
// How save_file writes PATH:
//   - a regular file, or none yet: the bytes go to a temporary file beside it, which is written,
//     flushed to the disk (fsync) and renamed over PATH, so that a failure at any step leaves
//     PATH as it was and nothing half-written behind; a file replaced keeps its mode and, where
//     the user may give it, its owner and group;
//   - a symbolic link is followed to its target, which is written as above; the link stays;
//   - a device, a FIFO, or a regular file with several hard links (renaming over one name would
//     part it from the others) is written in place, a file's room taken first so that a full
//     disk fails before a byte changes; a FIFO that no process reads is an error, not a wait;
//   - a folder, or a name whose folder does not exist, is an error.
// save_backup writes a copy kept beside a file (the editor's FONT~) and never follows a link:
// whatever has the name (a link someone planted, another name of the file) is replaced by a new
// file, so that a backup changes no other file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/result.h"

namespace fontfile {

// Reads a whole regular file. A folder, a device or a pipe is refused: they have no length to
// read by, and reading one could block or never end. The error's place is the path and its
// system_error the errno.
Result<std::vector<uint8_t>> read_file(const std::string& path);
// Opens a file to read as read_file does, refusing the same: its descriptor, and its status in
// `st`. The error's place is the path and its system_error the errno.
Result<int> open_regular(const std::string& path, struct stat& st);

// Writes all of `bytes` to an open file, going on after short writes and interruptions; false
// with errno set when a write fails.
bool write_all(int fd, std::string_view bytes);

// Saves the bytes as PATH by the policy above. The error's place is PATH.
Status save_file(const std::string& path, std::string_view bytes);
inline Status save_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  return save_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// A file made piece by piece: the maker hands each piece to the sink it is given as it is made,
// and says whether it made the whole (false once it has failed; its caller knows why).
using Sink = std::function<void(std::string_view)>;
using Maker = std::function<bool(const Sink&)>;
// save_file for a file too large to hold whole: a regular file's pieces go to the temporary file
// beside it as they come; a device, a FIFO or a file with other hard links gets them when the
// whole is made. When the maker fails, or throws (out of memory), nothing is written and the
// temporary file is gone; the error's message then says only that nothing was written.
Status save_file_streamed(const std::string& path, const Maker& make);

// The folder a path names a file in: "." for a bare name.
std::string folder_of(const std::string& path);

// The file save_file writes for PATH: where its chain of symbolic links ends (a file that need
// not exist yet), or PATH itself.
std::string saved_path(const std::string& path);

// Saves the bytes as BACKUP, a new file replacing whatever has that name, with the mode (and,
// where allowed, the owner) of the file it is the backup of, ORIGINAL.
Status save_backup(const std::string& backup, const std::string& original, std::string_view bytes);

}  // namespace fontfile
