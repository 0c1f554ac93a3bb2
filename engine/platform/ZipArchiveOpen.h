#pragma once
// Opens a ZIP archive for minizip's reader through RegularFile: an archive
// path naming a FIFO, a device or a folder is refused at once rather than
// left to the library's own open, which would wait on a FIFO for good.

#include <minizip/unzip.h>

#include <string>

namespace e2d {

// The archive at `path` opened for reading, or null with the reason in *why
// (when given): not a regular file, missing, or not a ZIP archive.
unzFile openZipArchive(const std::string& path, std::string* why);

} // namespace e2d
