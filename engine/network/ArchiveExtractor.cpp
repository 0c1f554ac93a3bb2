/*
 * Unpacks a ZIP archive in two passes over its directory. The first pass checks each entry's
 * header, locates its stored bytes and adds up the declared sizes, touching nothing on disk. The
 * second creates folders and writes each file under a temporary name, and a final loop renames
 * them into place. ExtractWritten records what was created as it happens, so that a failure at a
 * later step can undo it. The helpers report problems as text, where an empty string means
 * success.
 */
#include "network/ArchiveExtractor.h"

#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/SafeName.h"
#include "platform/ZipArchiveOpen.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace e2d {
namespace extension {

namespace {

// Shared by all threads; together with the process id it keeps concurrent extractions from
// choosing the same temporary name.
std::atomic<unsigned> s_extractSerial{0};

// mkdir -p for a folder of ours; true when it exists afterwards. The
// folders it made are added to *made, parents first.
bool extractMakeFolders(const std::string& folder, std::vector<std::string>* made)
{
    // Grows by one path component per turn, slash included: "/a/b/" is tried as "/", "/a/" and
    // "/a/b/".
    std::string prefix;
    size_t start = 0;
    while (start < folder.size()) {
        const size_t slash = folder.find('/', start);
        const size_t end = slash == std::string::npos ? folder.size() : slash + 1;
        prefix.append(folder, start, end - start);
        start = end;
        if (prefix == "/")
            continue;
        // Trying mkdir first, instead of testing for existence, means only folders really created
        // here are recorded, so a later cleanup leaves older ones alone.
        if (::mkdir(prefix.c_str(), 0777) == 0)
            made->push_back(prefix);
        else if (errno != EEXIST)
            return false;
    }
    // EEXIST is also reported when a plain file has the name, so the final path must be shown to
    // be a directory.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool extractIsSymlink(const unz_file_info64& info)
{
    // The upper byte names the system that made the entry: version 0x031E gives 3, and attributes
    // 0xA1FF0000 give mode 0xA1FF, whose type bits 0xA000 mark a link.
    const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
    const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    // Host 3 is Unix, whose mode bits sit in the high half of the attributes.
    return madeBy == 3 && (mode & S_IFMT) == S_IFLNK;
}

struct ExtractArchive {
    // Owned here and closed by the destructor, so each early return in extract() releases the
    // archive.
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
    // Must come before the assign below, which reads size_filename bytes from the buffer. A name
    // of exactly 512 bytes is refused too, as it leaves no room for a terminator.
    if (info.size_filename >= sizeof buffer)
        return "an entry name is longer than " + std::to_string(sizeof buffer - 1) + " bytes";
    // Assigning by length keeps an embedded NUL in the name, so the name check sees all of it and
    // not just the part before the NUL.
    name.assign(buffer, info.size_filename);
    if (!isSafeRelativeName(name))
        return "entry '" + std::string(name.c_str()) + "' would leave the target folder";
    if (extractIsSymlink(info))
        return "entry '" + name + "' is a symbolic link";
    // This is the declared size; extractWriteEntry later holds the real data to it.
    if (info.uncompressed_size > ArchiveExtractor::kMaxEntryBytes)
        return "entry '" + name + "' is larger than the limit";
    return std::string();
}

// Where an entry's compressed bytes lie in the archive.
struct ExtractSpan {
    // Half-open range of byte offsets: end is the first byte after the data.
    uint64_t start = 0;
    uint64_t end = 0;
    std::string name;
};

// Finds the current entry's compressed bytes (reading its local header).
std::string extractLocateEntry(unzFile zip, const unz_file_info64& info, const std::string& name, ExtractSpan& span)
{
    // The data starts after a local header of variable length, so its offset is known only once
    // minizip has opened the entry. Nothing is decompressed here.
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return "entry '" + name + "' cannot be opened";
    span.start = unzGetCurrentFileZStreamPos64(zip);
    unzCloseCurrentFile(zip);
    span.end = span.start + info.compressed_size;
    span.name = name;
    // The compressed size comes from the archive, and a huge one can wrap the unsigned sum round
    // to a value below start.
    if (span.end < span.start)
        return "entry '" + name + "' lies outside the archive";
    return std::string();
}

// Two entries reading the same stored bytes would let a small archive
// stand for any amount of output.
std::string extractCheckOverlaps(std::vector<ExtractSpan>& spans)
{
    // Once sorted by start, each span needs comparing only with the one before it: as long as no
    // overlap was found, that one has the furthest end. Spans 100..200 and 200..300 pass, while
    // 100..200 and 150..250 are refused.
    std::sort(spans.begin(), spans.end(), [](const ExtractSpan& a, const ExtractSpan& b) { return a.start < b.start; });
    const ExtractSpan* previous = nullptr;
    for (const ExtractSpan& span : spans) {
        // An entry without stored bytes can share none, and must not replace previous either.
        if (span.end == span.start)
            continue;
        if (previous && span.start < previous->end)
            return "entries '" + previous->name + "' and '" + span.name + "' share their data";
        previous = &span;
    }
    return std::string();
}

// What one extraction has put on disk so far, removed again when the
// archive is refused.
struct ExtractWritten {
    std::vector<std::string> folders;                       // made by us, parents first
    std::vector<std::pair<std::string, std::string>> files; // temporary name, target
    size_t placed = 0;                                      // files moved into place

    void removeAll()
    {
        // Files below placed already carry their target name, the others still their temporary
        // one. With three files and placed at 1, the first target and the last two temporary files
        // are removed.
        for (size_t i = 0; i < files.size(); ++i)
            ::unlink((i < placed ? files[i].second : files[i].first).c_str());
        // Children go before their parents, since rmdir removes only empty folders; one that holds
        // anything else stays.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            ::rmdir(it->c_str());
        files.clear();
        folders.clear();
        placed = 0;
    }
};

// Copies the current entry into a new temporary file beside target, whose
// name goes to *kept (left empty when nothing was kept).
std::string extractWriteEntry(unzFile zip, const unz_file_info64& info, const std::string& target, std::string* kept)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return "cannot open entry data";
    std::string temp;
    int fd = -1;
    // Only a name already in use is worth another try with the next serial number; other errors,
    // such as a missing permission, end the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".part." + std::to_string(::getpid()) + "." + std::to_string(s_extractSerial++);
        // O_EXCL makes open fail if the name exists, even as a symbolic link, so no existing file
        // is overwritten.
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
        // Checked before the chunk is written, so data running past its declared size is stopped
        // without putting the excess on disk.
        if (total > info.uncompressed_size) {
            failure = "entry data longer than its header says";
            break;
        }
        // write() may take fewer bytes than asked, so the rest is offered again from done; an
        // interrupted call is simply repeated. A result of 0 sets no errno and is reported as a
        // full disk.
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
        // The break above leaves only the write loop; this one ends the reading.
        if (!failure.empty())
            break;
    }
    // Closing the entry checks its CRC once it was read whole.
    const int closed = unzCloseCurrentFile(zip);
    // The first failure found is the one reported, so the size and CRC results count only when
    // nothing went wrong before.
    if (failure.empty() && total != info.uncompressed_size)
        failure = "entry data shorter than its header says";
    if (failure.empty() && closed != UNZ_OK)
        failure = closed == UNZ_CRCERROR ? "CRC mismatch" : "damaged entry data";
    // Closed on failure as well, to free the descriptor; some file systems report a write error
    // only here.
    if (::close(fd) != 0 && failure.empty())
        failure = std::string("cannot write: ") + std::strerror(errno);
    // Either the partial file is removed here or its name passes to the caller, which then has to
    // rename or delete it.
    if (!failure.empty())
        ::unlink(temp.c_str());
    else
        *kept = temp;
    return failure;
}

} // namespace

bool ArchiveExtractor::extract(const std::string& archivePath, const std::string& folder, std::string* error)
{
    std::string reason;
    ExtractWritten written;
    // Common exit for failures: undoes the disk changes, logs and reports. The callers build their
    // text first, so the unlink calls here cannot disturb an errno it quotes.
    auto fail = [&](const std::string& why) {
        written.removeAll();
        reason = why;
        log("cannot extract '%s': %s", archivePath.c_str(), reason.c_str());
        if (error)
            *error = reason;
        return false;
    };

    std::string root = folder;
    // Tested before back(), which is undefined on an empty string.
    if (root.empty())
        return fail("no target folder");
    // With the slash in place, root + name is a complete path.
    if (root.back() != '/')
        root += '/';

    ExtractArchive archive;
    std::string openFailure;
    archive.zip = openZipArchive(archivePath, &openFailure);
    if (!archive.zip)
        return fail("not a readable ZIP archive: " + openFailure);
    struct stat archiveStat {};
    if (::stat(archivePath.c_str(), &archiveStat) != 0 || archiveStat.st_size < 0)
        return fail("the archive's size cannot be read");
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.zip, &global) != UNZ_OK)
        return fail("the archive's directory cannot be read");
    // Also bounds the reserve() below, so a false count in the archive cannot demand a huge
    // allocation.
    if (global.number_entry > kMaxEntries)
        return fail("more than " + std::to_string(kMaxEntries) + " entries");

    // First pass: nothing is written unless every entry is acceptable, the
    // entries read disjoint bytes and their sizes add up to what the archive
    // can hold.
    const uint64_t archiveBytes = static_cast<uint64_t>(archiveStat.st_size);
    // A 1,000-byte archive may unpack to 1,032,000 bytes at most; from roughly 1 MB upwards the
    // fixed 1 GiB limit is the smaller one.
    const uint64_t totalLimit =
        std::min<uint64_t>(kMaxTotalBytes, archiveBytes * static_cast<uint64_t>(ZipUtils::kMaxDeflateRatio));
    uint64_t total = 0;
    std::vector<ExtractSpan> spans;
    spans.reserve(static_cast<size_t>(global.number_entry));
    for (uint64_t i = 0; i < global.number_entry; ++i) {
        if (i == 0 ? unzGoToFirstFile(archive.zip) != UNZ_OK : unzGoToNextFile(archive.zip) != UNZ_OK)
            return fail("the archive's directory is damaged");
        unz_file_info64 info{};
        std::string name;
        std::string problem = extractCheckEntry(archive.zip, info, name);
        if (!problem.empty())
            return fail(problem);
        total += info.uncompressed_size; // each at most kMaxEntryBytes: no overflow
        if (total > totalLimit)
            return fail("the entries unpack to more than " + std::to_string(totalLimit) + " bytes");
        spans.emplace_back();
        problem = extractLocateEntry(archive.zip, info, name, spans.back());
        if (!problem.empty())
            return fail(problem);
        // The wrap check in extractLocateEntry comes first, so end can be compared directly with
        // the file size.
        if (spans.back().end > archiveBytes)
            return fail("entry '" + name + "' lies outside the archive");
    }
    const std::string overlap = extractCheckOverlaps(spans);
    if (!overlap.empty())
        return fail(overlap);

    // Second pass: every file goes to a temporary name; they move into place
    // only once all of them were written whole.
    if (!extractMakeFolders(root, &written.folders))
        return fail("cannot create the folder '" + root + "'");
    for (uint64_t i = 0; i < global.number_entry; ++i) {
        // Going to the first entry rewinds the cursor, which the first pass left on the last one.
        if (i == 0 ? unzGoToFirstFile(archive.zip) != UNZ_OK : unzGoToNextFile(archive.zip) != UNZ_OK)
            return fail("the archive's directory is damaged");
        unz_file_info64 info{};
        std::string name;
        // The header is read again because the first pass kept only the spans, and the name gets
        // the same checks before it becomes a path.
        const std::string problem = extractCheckEntry(archive.zip, info, name);
        if (!problem.empty())
            return fail(problem);
        const std::string target = root + name;
        // A trailing slash marks a folder entry, which has no data to write.
        if (name.back() == '/') {
            if (!extractMakeFolders(target, &written.folders))
                return fail("cannot create the folder '" + target + "'");
            continue;
        }
        // Always found, because root ends in a slash. Parents are made here because an archive may
        // list a file before its folder, or not list the folder at all.
        const size_t slash = target.rfind('/');
        if (!extractMakeFolders(target.substr(0, slash + 1), &written.folders))
            return fail("cannot create the folder of '" + target + "'");
        std::string temp;
        const std::string failure = extractWriteEntry(archive.zip, info, target, &temp);
        if (!failure.empty())
            return fail("entry '" + name + "': " + failure);
        // Recorded only once written whole; a failed entry has already removed its own temporary
        // file.
        written.files.emplace_back(temp, target);
    }
    // rename() replaces an existing file of the same name, so of two entries with one target the
    // later wins.
    for (const auto& file : written.files) {
        if (std::rename(file.first.c_str(), file.second.c_str()) != 0)
            return fail("cannot move '" + file.second + "' into place: " + std::strerror(errno));
        // Counted after each success, so that a failure in mid-loop tells removeAll() which name
        // each file has.
        ++written.placed;
    }
    return true;
}

} // namespace extension
} // namespace e2d
