#include "network/ArchiveExtractor.h"

#include "base/Log.h"
#include "platform/SafeName.h"

#include <minizip/unzip.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace e2d {
namespace extension {

namespace {

std::atomic<unsigned> s_extractSerial{0};

// mkdir -p for a folder of ours; true when it exists afterwards.
bool extractMakeFolders(const std::string& folder)
{
    std::string prefix;
    size_t start = 0;
    while (start < folder.size()) {
        const size_t slash = folder.find('/', start);
        const size_t end = slash == std::string::npos ? folder.size() : slash + 1;
        prefix.append(folder, start, end - start);
        start = end;
        if (prefix == "/")
            continue;
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool extractIsSymlink(const unz_file_info64& info)
{
    const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
    const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    // Host 3 is Unix, whose mode bits sit in the high half of the attributes.
    return madeBy == 3 && (mode & S_IFMT) == S_IFLNK;
}

struct ExtractArchive {
    unzFile zip = nullptr;
    ~ExtractArchive()
    {
        if (zip)
            unzClose(zip);
    }
};

// Reads the current entry's header; "" when it may be extracted, else why not.
std::string extractCheckEntry(unzFile zip, unz_file_info64& info, std::string& name)
{
    char buffer[ArchiveExtractor::kNameBufferSize];
    if (unzGetCurrentFileInfo64(zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK)
        return "an entry header cannot be read";
    if (info.size_filename >= sizeof buffer)
        return "an entry name is longer than " + std::to_string(sizeof buffer - 1) + " bytes";
    name.assign(buffer, info.size_filename);
    if (!isSafeRelativeName(name))
        return "entry '" + std::string(name.c_str()) + "' would leave the target folder";
    if (extractIsSymlink(info))
        return "entry '" + name + "' is a symbolic link";
    if (info.uncompressed_size > ArchiveExtractor::kMaxEntryBytes)
        return "entry '" + name + "' is larger than the limit";
    return std::string();
}

// Copies the current entry into target through a temporary file.
std::string extractWriteEntry(unzFile zip, const unz_file_info64& info, const std::string& target)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return "cannot open entry data";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".part." + std::to_string(::getpid()) + "." + std::to_string(s_extractSerial++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        unzCloseCurrentFile(zip);
        return "cannot create a file beside '" + target + "': " + std::strerror(errno);
    }
    std::string failure;
    std::vector<char> buffer(ArchiveExtractor::kCopyBufferSize);
    uint64_t total = 0;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            failure = "damaged entry data";
            break;
        }
        if (n == 0)
            break;
        total += static_cast<uint64_t>(n);
        if (total > info.uncompressed_size) {
            failure = "entry data longer than its header says";
            break;
        }
        for (int done = 0; done < n;) {
            const ssize_t k = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0) {
                failure = std::string("cannot write: ") + std::strerror(k < 0 ? errno : ENOSPC);
                break;
            }
            done += static_cast<int>(k);
        }
        if (!failure.empty())
            break;
    }
    // Closing the entry checks its CRC once it was read whole.
    const int closed = unzCloseCurrentFile(zip);
    if (failure.empty() && total != info.uncompressed_size)
        failure = "entry data shorter than its header says";
    if (failure.empty() && closed != UNZ_OK)
        failure = closed == UNZ_CRCERROR ? "CRC mismatch" : "damaged entry data";
    if (::close(fd) != 0 && failure.empty())
        failure = std::string("cannot write: ") + std::strerror(errno);
    if (failure.empty() && std::rename(temp.c_str(), target.c_str()) != 0)
        failure = std::string("cannot move into place: ") + std::strerror(errno);
    if (!failure.empty())
        ::unlink(temp.c_str());
    return failure;
}

} // namespace

bool ArchiveExtractor::extract(const std::string& archivePath, const std::string& folder, std::string* error)
{
    std::string reason;
    auto fail = [&](const std::string& why) {
        reason = why;
        log("cannot extract '%s': %s", archivePath.c_str(), reason.c_str());
        if (error)
            *error = reason;
        return false;
    };

    std::string root = folder;
    if (root.empty())
        return fail("no target folder");
    if (root.back() != '/')
        root += '/';

    ExtractArchive archive;
    archive.zip = unzOpen64(archivePath.c_str());
    if (!archive.zip)
        return fail("not a readable ZIP archive");
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.zip, &global) != UNZ_OK)
        return fail("the archive's directory cannot be read");
    if (global.number_entry > kMaxEntries)
        return fail("more than " + std::to_string(kMaxEntries) + " entries");

    // First pass: nothing is written unless every entry is acceptable.
    for (uint64_t i = 0; i < global.number_entry; ++i) {
        if (i == 0 ? unzGoToFirstFile(archive.zip) != UNZ_OK : unzGoToNextFile(archive.zip) != UNZ_OK)
            return fail("the archive's directory is damaged");
        unz_file_info64 info{};
        std::string name;
        const std::string problem = extractCheckEntry(archive.zip, info, name);
        if (!problem.empty())
            return fail(problem);
    }

    if (!extractMakeFolders(root))
        return fail("cannot create the folder '" + root + "'");
    for (uint64_t i = 0; i < global.number_entry; ++i) {
        if (i == 0 ? unzGoToFirstFile(archive.zip) != UNZ_OK : unzGoToNextFile(archive.zip) != UNZ_OK)
            return fail("the archive's directory is damaged");
        unz_file_info64 info{};
        std::string name;
        const std::string problem = extractCheckEntry(archive.zip, info, name);
        if (!problem.empty())
            return fail(problem);
        const std::string target = root + name;
        if (name.back() == '/') {
            if (!extractMakeFolders(target))
                return fail("cannot create the folder '" + target + "'");
            continue;
        }
        const size_t slash = target.rfind('/');
        if (!extractMakeFolders(target.substr(0, slash + 1)))
            return fail("cannot create the folder of '" + target + "'");
        const std::string written = extractWriteEntry(archive.zip, info, target);
        if (!written.empty())
            return fail("entry '" + name + "': " + written);
    }
    return true;
}

} // namespace extension
} // namespace e2d
