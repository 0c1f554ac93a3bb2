#include "platform/ZipArchiveOpen.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace e2d {

namespace {

// Why the last open on this thread failed; minizip passes no error back.
thread_local std::string t_zipOpenFailure;

// The stream functions of minizip's stdio set work on the FILE this makes.
voidpf ZCALLBACK zipOpenRegular(voidpf, const void* filename, int mode)
{
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        t_zipOpenFailure = "archives are opened for reading only";
        return nullptr;
    }
    RegularFile file = RegularFile::open(static_cast<const char*>(filename), RegularFile::kNoSizeLimit);
    if (!file.isOpen()) {
        t_zipOpenFailure = file.why();
        return nullptr;
    }
    FILE* stream = ::fdopen(file.fd(), "rb");
    if (!stream) {
        t_zipOpenFailure = std::strerror(errno);
        return nullptr;
    }
    file.release();
    return stream;
}

} // namespace

unzFile openZipArchive(const std::string& path, std::string* why)
{
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = &zipOpenRegular;
    t_zipOpenFailure.clear();
    unzFile zip = unzOpen2_64(path.c_str(), &functions);
    if (!zip && why)
        *why = t_zipOpenFailure.empty() ? "not a ZIP archive" : t_zipOpenFailure;
    return zip;
}

} // namespace e2d
