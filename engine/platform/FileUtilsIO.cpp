// Whole-file reads, atomic writes (through AtomicFileWriter), ZIP entries and
// directory operations.

#include "platform/FileUtils.h"

#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFile.h"
#include "platform/ZipArchiveOpen.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

// Callback for the nftw walk in removeDirectory. A non-zero return stops the walk and becomes
// nftw's own result, so the first entry that cannot be removed makes removeDirectory return false.
// Entries removed before it stay removed.
int removeVisitedEntry(const char* path, const struct stat*, int, struct FTW*)
{
    if (std::remove(path) != 0) {
        log("Fail to remove: %s ", path);
        return -1;
    }
    return 0;
}

// Directory reader of the listings: paths are built from the directory as
// given (one trailing separator dropped) and typed through stat.
class FsDirReader {
public:
    // The length checks set errno as a failing system call would. The directory is opened by the
    // path as given, while _path loses one trailing separator, so "/data/img/" with an entry
    // "a.png" is listed as "/data/img/a.png" without a doubled slash. Open a reader once: _dir
    // holds a single handle.
    bool open(const std::string& path)
    {
        if (path.empty()) {
            errno = EINVAL;
            return false;
        }
        if (path.size() >= 4096) {
            errno = ENAMETOOLONG;
            return false;
        }
        _path = path;
        if (_path.size() > 1 && (_path.back() == '/' || _path.back() == '\\'))
            _path.pop_back();
        _dir = ::opendir(path.c_str());
        return _dir != nullptr;
    }
    ~FsDirReader()
    {
        if (_dir)
            ::closedir(_dir);
    }
    // Next entry; false at the end or on a failure.
    bool next(std::string& name, std::string& fullPath, bool& isDir)
    {
        // readdir returns null both at the end and on an error, and sets errno only for the error,
        // so it has to be zero beforehand for the two to differ.
        errno = 0;
        struct dirent* entry = ::readdir(_dir);
        if (!entry)
            return false;
        name = entry->d_name;
        if (name.size() >= 256)
            return false;
        fullPath = _path + "/" + name;
        if (fullPath.size() >= 4096)
            return false;
        struct stat st;
        // stat follows symbolic links, so a link to a folder is typed as a folder.
        if (::stat(fullPath.c_str(), &st) != 0)
            return false;
        isDir = S_ISDIR(st.st_mode);
        // The trailing slash is how a caller of the listings tells a folder from a file. When a
        // listed folder is opened in turn, open() drops that slash again.
        if (isDir)
            fullPath += '/';
        return true;
    }

private:
    std::string _path;
    // Stays null until opendir succeeds; the destructor closes it only then.
    DIR* _dir = nullptr;
};

} // namespace

// ---- reads ----------------------------------------------------------------

FileUtils::Status FileUtils::loadFileInto(const std::string& filename, ResizableBuffer& buffer)
{
    return loadFileInto(filename, buffer, s_wholeFileSizeLimit, nullptr);
}

// The string, Data and byte readers here all end up in this overload. It resolves the name, lets
// RegularFile refuse by kind and size, and only then sizes the buffer and fills it, so a refused
// file costs no allocation.
FileUtils::Status FileUtils::loadFileInto(const std::string& filename, ResizableBuffer& buffer, int64_t maxBytes,
                                          std::string* why)
{
    if (filename.empty())
        return Status::Missing;
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return Status::Missing;
    // The tighter of the two limits wins, and a negative one becomes 0, which admits only empty
    // files. Without the lower clamp, -1 would turn into the largest unsigned value in the cast
    // below and lift the bound altogether.
    const int64_t limit = std::max<int64_t>(0, std::min(maxBytes, s_wholeFileSizeLimit));
    RegularFile file = RegularFile::open(getSuitableFOpen(fullPath), static_cast<uint64_t>(limit));
    // A file that is not there (gone since the lookup, or an absolute path
    // never looked up) is its reader's to name; every other failure is
    // logged here unless the caller takes the reason.
    const auto fail = [&](Status status) {
        if (why)
            *why = file.why();
        else if (file.refusal() != RegularFile::Refusal::Missing)
            log("FileUtils: %s", file.failureLine(fullPath).c_str());
        return status;
    };
    if (!file.isOpen()) {
        // A file over the limit is reported as CannotRead, since it was found and is of the right
        // kind; refusals not named here come back as CannotOpen.
        switch (file.refusal()) {
        case RegularFile::Refusal::Missing:
            return fail(Status::Missing);
        case RegularFile::Refusal::TooLarge:
            return fail(Status::CannotRead);
        default:
            return fail(Status::CannotOpen);
        }
    }
    const size_t size = static_cast<size_t>(file.size());
    buffer.resize(size);
    // An empty file is a success, so a null buffer means lack of memory only when there are bytes
    // to hold. The file itself has not failed at this point, so the reason is composed here
    // instead of going through fail().
    if (size > 0 && !buffer.buffer()) {
        if (why)
            *why = "no memory for its " + std::to_string(size) + " bytes";
        else
            log("FileUtils: cannot read '%s': no memory for its %zu bytes", fullPath.c_str(), size);
        return Status::CannotRead;
    }
    if (size > 0 && !file.readExactly(buffer.buffer(), size)) {
        // Empties the buffer so that the caller does not take partly read content for the file.
        buffer.resize(0);
        return fail(Status::CannotRead);
    }
    return Status::Ok;
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    return getStringFromFile(filename, s_wholeFileSizeLimit);
}

std::string FileUtils::getStringFromFile(const std::string& filename, int64_t maxBytes)
{
    std::string s;
    ResizableBufferAdapter<std::string> buffer(&s);
    // The adapter lets the file be read straight into s. The result does not tell an empty file
    // from a failed read; a caller that needs the difference uses loadFileInto and its Status.
    if (loadFileInto(filename, buffer, maxBytes, nullptr) != Status::Ok)
        return std::string();
    return s;
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    return getDataFromFile(filename, s_wholeFileSizeLimit);
}

Data FileUtils::getDataFromFile(const std::string& filename, int64_t maxBytes)
{
    Data d;
    ResizableBufferAdapter<Data> buffer(&d);
    if (loadFileInto(filename, buffer, maxBytes, nullptr) != Status::Ok)
        return Data();
    return d;
}

// The mode argument is unnamed and has no effect. The bytes are read into a Data first, whose
// block is then released to the caller.
unsigned char* FileUtils::readFileBytes(const std::string& filename, const char*, int64_t* size)
{
    Data d;
    ResizableBufferAdapter<Data> buffer(&d);
    if (loadFileInto(filename, buffer) != Status::Ok) {
        if (size)
            *size = 0;
        return nullptr;
    }
    return d.takeBuffer(size);
}

unsigned char* FileUtils::readZipEntryBytes(const std::string& zipPath, const std::string& entryName, int64_t* size)
{
    // Zeroed before anything can fail, so the early returns need not set it.
    if (size)
        *size = 0;
    if (zipPath.empty())
        return nullptr;
    std::string why;
    unzFile zip = openZipArchive(getSuitableFOpen(zipPath), &why);
    if (!zip) {
        log("cannot open archive '%s': %s", zipPath.c_str(), why.c_str());
        return nullptr;
    }
    unsigned char* block = nullptr;
    const char* failure = nullptr;
    unz_file_info info;
    char name[260];
    // The checks run from cheap to costly, and the first that fails sets the message; the cleanup
    // at the end serves them all. The 1 asks for a case-sensitive name match. A stored entry
    // (method 0) must have equal sizes, say 100 and 100; a compressed one may grow to at most
    // kMaxDeflateRatio times its packed size.
    if (unzLocateFile(zip, entryName.c_str(), 1) != UNZ_OK) {
        failure = "no such entry";
    } else if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
        failure = "unreadable entry header";
    } else if (static_cast<int64_t>(info.uncompressed_size) > s_zipEntrySizeLimit) {
        failure = "entry larger than the size limit";
    } else if (info.compression_method == 0
                   ? info.uncompressed_size != info.compressed_size
                   : static_cast<int64_t>(info.uncompressed_size) >
                         static_cast<int64_t>(info.compressed_size) * ZipUtils::kMaxDeflateRatio) {
        // Nothing is allocated for a size the stored bytes could never fill.
        failure = "entry larger than its compressed data can hold";
    } else if (unzOpenCurrentFile(zip) != UNZ_OK) {
        failure = "cannot open the entry";
    } else {
        const size_t expected = static_cast<size_t>(info.uncompressed_size);
        // malloc(0) may return null, which would look like running out of memory. Asking for at
        // least one byte gives an empty entry a real block with size 0.
        block = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
        size_t total = 0;
        if (!block) {
            failure = "out of memory";
        } else {
            while (total < expected) {
                // unzReadCurrentFile reports its count as an int, so one request stays at 1 GiB or
                // less. An entry of 1.5 GiB takes at least two rounds, the second asking for no
                // more than what is left.
                const size_t chunk = std::min<size_t>(expected - total, 1u << 30);
                int n = unzReadCurrentFile(zip, block + total, static_cast<unsigned>(chunk));
                if (n < 0) {
                    failure = "damaged entry data";
                    break;
                }
                // Zero means the entry's data ended early. Leaving the loop here avoids spinning,
                // and the length check below turns it into a failure.
                if (n == 0)
                    break;
                total += static_cast<size_t>(n);
            }
            if (!failure && total != expected)
                failure = "entry shorter than its header says";
        }
        // Closing checks the CRC once the whole entry was read.
        int closed = unzCloseCurrentFile(zip);
        // The entry is closed even after a failed read, but an earlier message is kept because it
        // is nearer to the cause.
        if (!failure && closed == UNZ_CRCERROR)
            failure = "CRC mismatch";
        else if (!failure && closed != UNZ_OK)
            failure = "damaged entry data";
        // Set only after the close has passed, so an entry with a wrong CRC leaves the size at 0.
        if (!failure && size)
            *size = static_cast<int64_t>(expected);
    }
    // Reached by every path that opened the archive. On failure the block is freed; it is still
    // null when the entry was refused before allocation, and free ignores null.
    unzClose(zip);
    if (failure) {
        log("refusing entry '%s' of archive '%s': %s", entryName.c_str(), zipPath.c_str(), failure);
        std::free(block);
        return nullptr;
    }
    return block;
}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const
{
    return filenameUtf8;
}

// ---- writes ---------------------------------------------------------------

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath)
{
    return AtomicFileWriter::write(getSuitableFOpen(fullPath), data.getBytes(), static_cast<size_t>(data.getSize()));
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath)
{
    // The length comes from size(), so zero bytes inside the string are written too.
    return AtomicFileWriter::write(getSuitableFOpen(fullPath), reinterpret_cast<const unsigned char*>(dataStr.data()),
                                   dataStr.size());
}

// ---- files and directories ------------------------------------------------

int64_t FileUtils::getFileSize(const std::string& filepath)
{
    std::string path = filepath;
    // An absolute path skips the lookup and goes straight to stat, so files outside the search
    // paths can be measured.
    if (!isAbsolutePath(path)) {
        path = fullPathForFilename(path);
        if (path.empty())
            return 0;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    size_t dot = filePath.rfind('.');
    if (dot == std::string::npos)
        return "";
    std::string ext = filePath.substr(dot);
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool FileUtils::removeFile(const std::string& filepath)
{
    return std::remove(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath)
{
    // On POSIX systems an existing file at the new path is replaced, and a move between file
    // systems fails.
    return std::rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name)
{
    // No separator is added, so path must end in one: "/save/" with "a" names "/save/a", but
    // "/save" names "/savea".
    return renameFile(path + oldname, path + name);
}

bool FileUtils::createDirectory(const std::string& dirPath)
{
    if (isDirectoryExist(dirPath))
        return true;
    // Builds the path one component at a time, each with its separator: "/data/save/slot" tries
    // "/", "/data/", "/data/save/" and then the whole. Folders made before a failure are left in
    // place.
    std::string prefix;
    size_t start = 0;
    while (start < dirPath.size()) {
        size_t sep = dirPath.find_first_of("/\\", start);
        size_t end = sep == std::string::npos ? dirPath.size() : sep + 1;
        prefix += dirPath.substr(start, end - start);
        start = end;
        DIR* dir = ::opendir(prefix.c_str());
        if (dir) {
            ::closedir(dir);
            continue;
        }
        // opendir can also fail for a folder that exists, such as one without read permission, or
        // one created by another process in between. EEXIST therefore does not end the walk.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            log("cannot create directory '%s': %s", prefix.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& dirPath)
{
    if (dirPath.empty())
        return false;
    // FTW_DEPTH visits the contents before their folder, which is needed because remove only takes
    // empty folders. FTW_PHYS does not follow links, so a link is deleted and its target survives.
    // At most 64 descriptors are held open.
    return ::nftw(dirPath.c_str(), removeVisitedEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const
{
    std::vector<std::string> files;
    const std::string fullPath = fullPathForFilename(dirPath);
    if (!isDirectoryExist(fullPath))
        return files;
    FsDirReader reader;
    if (!reader.open(fullPath))
        return files;
    std::string name, path;
    bool isDir = false;
    // One level only, in the order readdir gives, which is not sorted. The entries "." and ".."
    // are part of this list, unlike in the recursive form.
    while (reader.next(name, path, isDir))
        files.push_back(path);
    return files;
}

void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const
{
    const std::string fullPath = fullPathForFilename(dirPath);
    if (!files || !isDirectoryExist(fullPath))
        return;
    FsDirReader reader;
    if (!reader.open(fullPath))
        return;
    std::string name, path;
    bool isDir = false;
    while (reader.next(name, path, isDir)) {
        // Following "." would list the same folder again without end, and ".." would climb out of
        // it.
        if (name == "." || name == "..")
            continue;
        // Paths are appended without clearing the list, which is what lets the nested calls share
        // it. A folder comes directly before its own contents.
        files->push_back(path);
        if (isDir)
            listFilesRecursively(path, files);
    }
}

} // namespace e2d
