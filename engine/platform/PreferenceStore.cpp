/*
 * Holds typed preferences in a map that is filled once from a length-prefixed file and written
 * back whole. The constructor takes the lock first, since its state decides whether this store may
 * clean up, move or write files, and then reads and parses the text. Later changes touch only the
 * map and set a dirty flag, which flush checks before it serialises every entry and hands the text
 * to FileUtils. The number conversions at the end are shared by loading and saving, so stored
 * values stay within their kind's range.
 */
#include "platform/PreferenceStore.h"

#include "base/Log.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileUtils.h"
#include "platform/RegularFile.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace e2d {

namespace {

// load compares these bytes exactly, so changing them makes existing files count as damaged.
const char kPreferenceHeader[] = "e2d-preferences 1\n";

// Nine significant digits bring a float back unchanged and seventeen do the same for a double, so
// saving and loading does not drift.
std::string prefsNumberText(PreferenceStore::Kind kind, double number)
{
    char text[40];
    switch (kind) {
    case PreferenceStore::Kind::Bool:
        return number != 0.0 ? "1" : "0";
    case PreferenceStore::Kind::Int:
        std::snprintf(text, sizeof(text), "%d", PreferenceStore::toInt(number, 0));
        break;
    case PreferenceStore::Kind::Float:
        std::snprintf(text, sizeof(text), "%.9g", number);
        break;
    default:
        std::snprintf(text, sizeof(text), "%.17g", number);
        break;
    }
    return text;
}

bool prefsIsKnownKind(char c)
{
    return c == 'b' || c == 'i' || c == 'f' || c == 'd' || c == 's' || c == 'x';
}

} // namespace

PreferenceStore::PreferenceStore(std::string path)
    : _path(std::move(path)), _lock(std::make_unique<PreferenceStoreLock>(_path + ".lock"))
{
    switch (_lock->state()) {
    case PreferenceStoreLock::State::Held:
        break;
    case PreferenceStoreLock::State::HeldByAnother: {
        // Clearing this flag is what keeps the rest of the constructor and flush from touching the
        // file.
        _writesFile = false;
        const std::string holder =
            _lock->holder() > 0 ? "process " + std::to_string(_lock->holder()) : std::string("another process");
        log("preferences file '%s' is in use by %s (the holder of '%s.lock'): this process reads it and keeps its "
            "own changes in memory only; none of them is written",
            _path.c_str(), holder.c_str(), _path.c_str());
        break;
    }
    case PreferenceStoreLock::State::Unavailable:
        log("preferences file '%s': cannot lock '%s.lock' (%s); written without the lock, so another process on "
            "this path could overwrite it",
            _path.c_str(), _path.c_str(), _lock->why().c_str());
        break;
    }
    // What writes of this file killed midway left beside it; a store that
    // does not write the file leaves the folder to the one that does.
    if (_writesFile)
        AtomicFileWriter::removeUnfinished(_path);
    // The size limit is passed to open, so the buffer below is sized from a file that has already
    // been accepted.
    RegularFile file = RegularFile::open(_path, static_cast<uint64_t>(FileUtils::getWholeFileSizeLimit()));
    std::string text(file.isOpen() ? static_cast<size_t>(file.size()) : 0, '\0');
    if (!file.isOpen() || !file.readExactly(text.data(), file.size())) {
        // None yet is the usual first run; anything else starts empty too,
        // and the next save puts a regular file in its place.
        if (file.refusal() != RegularFile::Refusal::Missing)
            log("preferences file: %s; starting empty", file.failureLine(_path).c_str());
        return;
    }
    // load adds entries as it goes, so a failure midway leaves some behind; they are cleared to
    // start from nothing rather than from part of the file.
    if (!load(text)) {
        _entries.clear();
        if (!_writesFile) {
            // The file is the lock holder's, not this process's to move.
            log("preferences file '%s' is damaged; starting empty", _path.c_str());
            return;
        }
        // Keep the damaged file for a person to look at rather than overwrite it.
        const std::string aside = _path + ".broken";
        std::rename(_path.c_str(), aside.c_str());
        log("preferences file '%s' is damaged; moved to '%s', starting empty", _path.c_str(), aside.c_str());
    }
}

// Parses by the stated lengths, not by searching for separators, which is why keys and values may
// contain newlines. For "s 3 5\nkeyhello\n" the key is the 3 bytes "key", the value the next 5,
// "hello", and the final newline must follow exactly there. Returns false at the first malformed
// entry.
bool PreferenceStore::load(const std::string& text)
{
    const size_t headerLength = sizeof(kPreferenceHeader) - 1;
    if (text.compare(0, headerLength, kPreferenceHeader) != 0)
        return false;
    size_t pos = headerLength;
    while (pos < text.size()) {
        size_t lineEnd = text.find('\n', pos);
        // Five characters is the shortest possible entry line, as in "s 0 0", so the reads at pos
        // and pos + 1 stay inside it.
        if (lineEnd == std::string::npos || lineEnd - pos < 5 || !prefsIsKnownKind(text[pos]) || text[pos + 1] != ' ')
            return false;
        const char* p = text.data() + pos + 2;
        const char* end = text.data() + lineEnd;
        size_t keyLength = 0, valueLength = 0;
        auto r1 = std::from_chars(p, end, keyLength);
        if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ' ')
            return false;
        auto r2 = std::from_chars(r1.ptr + 1, end, valueLength);
        if (r2.ec != std::errc() || r2.ptr != end)
            return false;
        size_t body = lineEnd + 1;
        // Each length is compared with the bytes that remain before it is added to anything, so a
        // huge length in the file cannot wrap the sums. The last two tests require a byte after
        // the value and that it be a newline.
        if (keyLength > text.size() - body || valueLength > text.size() - body - keyLength ||
            body + keyLength + valueLength >= text.size() || text[body + keyLength + valueLength] != '\n')
            return false;
        Entry entry;
        entry.kind = static_cast<Kind>(text[pos]);
        std::string key = text.substr(body, keyLength);
        std::string value = text.substr(body + keyLength, valueLength);
        if (entry.kind == Kind::String || entry.kind == Kind::Data) {
            entry.bytes = std::move(value);
        } else {
            auto r = std::from_chars(value.data(), value.data() + value.size(), entry.number);
            // The whole value must be a number; trailing characters make the file damaged. Out of
            // range is let through here because the next test skips just that entry.
            if (r.ptr != value.data() + value.size() || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
                return false;
            // A number past a double's range, infinite or NaN is skipped
            // rather than costing the rest of the file.
            if (r.ec != std::errc() || !std::isfinite(entry.number)) {
                log("preferences file '%s': entry '%s' holds no usable number; ignored", _path.c_str(), key.c_str());
                pos = body + keyLength + valueLength + 1;
                continue;
            }
            // An int entry of 3000000000 becomes 2147483647, and a bool entry of 0.5 is cut to 0.
            if (entry.kind == Kind::Int || entry.kind == Kind::Bool)
                entry.number = toInt(entry.number, 0);
            else if (entry.kind == Kind::Float)
                entry.number = toFloat(entry.number);
        }
        // If a key occurs twice, the later entry wins.
        _entries[std::move(key)] = std::move(entry);
        pos = body + keyLength + valueLength + 1;
    }
    return true;
}

const PreferenceStore::Entry* PreferenceStore::find(const std::string& key) const
{
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

void PreferenceStore::set(const std::string& key, Entry entry)
{
    // Marks the store dirty even when the new value equals the old one, so the next flush writes.
    _entries[key] = std::move(entry);
    _dirty = true;
}

void PreferenceStore::remove(const std::string& key)
{
    // Removing an absent key changes nothing and so causes no write.
    if (_entries.erase(key) > 0)
        _dirty = true;
}

bool PreferenceStore::flush()
{
    // With nothing changed this succeeds even for a store that does not write its file.
    if (!_dirty)
        return true;
    // Said once, when the store was made: the file is another process's.
    if (!_writesFile)
        return false;
    std::string text = kPreferenceHeader;
    // The map is ordered by key, so the same entries give the same bytes whatever order they were
    // set in.
    for (const auto& [key, entry] : _entries) {
        const std::string value = (entry.kind == Kind::String || entry.kind == Kind::Data)
                                      ? entry.bytes
                                      : prefsNumberText(entry.kind, entry.number);
        text += static_cast<char>(entry.kind);
        text += ' ' + std::to_string(key.size()) + ' ' + std::to_string(value.size()) + '\n';
        text += key;
        text += value;
        text += '\n';
    }
    FileUtils* fs = FileUtils::getInstance();
    // On failure the dirty flag stays set, so a later flush tries again with the full contents.
    if (!fs || !fs->writeStringToFile(text, _path))
        return false;
    _dirty = false;
    return true;
}

int PreferenceStore::toInt(double number, int fallback)
{
    if (std::isnan(number))
        return fallback;
    // Both limits are tested before the cast, because converting an out-of-range double to int is
    // undefined. Infinities end at the limits too; other fractions are cut toward zero, so -2.9
    // gives -2.
    if (number >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (number <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(number);
}

float PreferenceStore::toFloat(double number)
{
    // A finite 1e39 becomes FLT_MAX, while an infinity is exempt from the clamp and stays
    // infinite; NaN fails both comparisons and passes through.
    if (number > FLT_MAX && number != HUGE_VAL)
        return FLT_MAX;
    if (number < -FLT_MAX && number != -HUGE_VAL)
        return -FLT_MAX;
    return static_cast<float>(number);
}

int PreferenceStore::textToInt(const std::string& text)
{
    // strtoll itself stops at the limits of long long, so even a 30-digit text ends at INT_MAX or
    // INT_MIN below. It accepts leading spaces and a sign: " -7x" gives -7.
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (n >= INT_MAX)
        return INT_MAX;
    if (n <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

} // namespace e2d
