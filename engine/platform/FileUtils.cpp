/*
 * Turns resource names into full paths and writes values out as property lists. A name is first
 * renamed through the lookup dictionary, then tried in each search path with each resolution
 * folder, and a hit is cached under the name that was asked for. The setters that replace the
 * root, the search paths, the resolutions or the dictionary clear that cache, because its paths
 * were worked out from them. One shared instance, made on first use, also serves the foundation's
 * file seam.
 */
#include "platform/FileUtils.h"

#include "base/FileSeam.h"
#include "base/Log.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace e2d {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;
// 256 MiB, or 268,435,456 bytes.
int64_t FileUtils::s_zipEntrySizeLimit = int64_t(256) << 20;
// 2,147,483,647 bytes, one short of 2 GiB.
int64_t FileUtils::s_wholeFileSizeLimit = INT32_MAX;

namespace {
// Process-wide like the instance pointer, so a rebuilt instance keeps it.
bool s_popupNotify = true;

// The foundation's file seam: answers from the current instance, making one
// when needed, as a direct call would.
class FileUtilsFileSeam : public FileSeam {
public:
    std::string getStringFromFile(const std::string& filename) override
    {
        // Null when the instance could not be made or its init failed; the caller then gets an
        // empty result, just as for a file that gives nothing.
        FileUtils* files = FileUtils::getInstance();
        return files ? files->getStringFromFile(filename) : std::string();
    }
    ValueVector getValueVectorFromFile(const std::string& filename) override
    {
        FileUtils* files = FileUtils::getInstance();
        return files ? files->getValueVectorFromFile(filename) : ValueVector();
    }
};

// Never destroyed: the seam stays valid during static destruction.
FileSeam* fileUtilsFileSeam()
{
    static FileSeam* seam = new FileUtilsFileSeam();
    return seam;
}
} // namespace

FileUtils* FileUtils::getInstance()
{
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = createPlatformInstance();
        // A failed init leaves the pointer null, so this call returns null and the next one tries
        // again from the start.
        if (s_sharedFileUtils && !s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
        // A seam that is already installed is kept. After destroyInstance ours stays installed
        // too, and its next call makes a new instance.
        if (s_sharedFileUtils && !FileSeam::get())
            FileSeam::install(fileUtilsFileSeam());
    }
    return s_sharedFileUtils;
}

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() = default;
FileUtils::~FileUtils() = default;

bool FileUtils::init()
{
    // Gives the lookup loops one search path and one empty resolution, without which they would
    // not run even once. The root is entered as it stands now; setDefaultResourceRootPath rebuilds
    // the list when it changes.
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries()
{
    _fullPathCache.clear();
}

// ---- lookup ---------------------------------------------------------------

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty())
        return "";
    // An absolute name comes back as it is, whether or not a file is there.
    if (isAbsolutePath(filename))
        return filename;
    // A cached path is returned without looking at the disk again, so a file that has since gone
    // still yields its old path until the cache is cleared.
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end())
        return cached->second;

    const std::string newFilename = getNewFilename(filename);
    // The search path is the outer loop: with paths "/a/" and "/b/" and resolutions "hd/" and "",
    // the order is /a/hd/, /a/, /b/hd/, /b/. An earlier search path thus wins over a better
    // matching resolution in a later one.
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = composeCandidatePath(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    (void)isPopupNotify();
    // Nothing to read anywhere, but a link to nothing where the name was
    // looked for: that link is the answer, so whoever reads it is told it
    // is a broken link instead of a missing file. Not cached: a link mended,
    // or a file put in a later place, is found on the next lookup.
    return findBrokenLink(filename, nullptr);
}

namespace {

// The folder part of a name (with its "/") and the file part.
std::pair<std::string, std::string> splitFolderAndFile(const std::string& filename)
{
    // "ui/icon.png" gives "ui/" and "icon.png"; a name without a slash gives an empty folder.
    const size_t slash = filename.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), filename};
    return {filename.substr(0, slash + 1), filename.substr(slash + 1)};
}

} // namespace

std::string FileUtils::composeCandidatePath(const std::string& filename, const std::string& resolutionDirectory,
                                            const std::string& searchPath) const
{
    const auto [folder, file] = splitFolderAndFile(filename);
    // The resolution folder goes between the name's folder and its file: "/res/", "hd/" and
    // "ui/icon.png" make "/res/ui/hd/icon.png". The result is empty when no such file exists.
    return resolveInDirectory(searchPath + folder + resolutionDirectory, file);
}

std::vector<std::string> FileUtils::candidatePathsFor(const std::string& filename) const
{
    std::vector<std::string> paths;
    if (filename.empty())
        return paths;
    if (isAbsolutePath(filename))
        return {filename};
    // Same renaming and same order of places as fullPathForFilename, but without asking whether a
    // file exists, so that links to nothing are listed as well.
    const auto [folder, file] = splitFolderAndFile(getNewFilename(filename));
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string path = pathInDirectory(searchPath + folder + resolution, file);
            // Different settings can compose the same path; the first place it appears in counts.
            if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::string FileUtils::findBrokenLink(const std::string& filename, std::string* why) const
{
    for (const std::string& path : candidatePathsFor(filename)) {
        struct stat link;
        // lstat looks at the link itself, where stat would follow it and simply fail on a broken
        // one. Whatever is not a link is passed over before anything is opened.
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            continue;
        // Opening tells a broken link from one with a live target. No size limit is set, as only
        // the broken-link refusal matters here.
        RegularFile file = RegularFile::open(path, RegularFile::kNoSizeLimit);
        if (file.refusal() != RegularFile::Refusal::BrokenLink)
            continue;
        // The reason is optional: fullPathForFilename wants just the path and passes null.
        if (why)
            *why = file.why();
        return path;
    }
    return std::string();
}

std::string FileUtils::pathInDirectory(const std::string& directory, const std::string& filename) const
{
    std::string path = directory;
    // An empty directory gets no slash, which would turn a relative name into one below the file
    // system's root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + filename;
}

std::string FileUtils::resolveInDirectory(const std::string& directory, const std::string& filename) const
{
    const std::string path = pathInDirectory(directory, filename);
    // The empty string is the sign of a miss that the lookup loop tests for.
    return platformFileExists(path) ? path : "";
}

bool FileUtils::platformDirectoryExists(const std::string& path) const
{
    struct stat st;
    // stat follows links, so a link to a directory counts as one. A path that cannot be examined
    // counts as no directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileUtils::getNewFilename(const std::string& filename) const
{
    // The whole name must match, folder included, and the replacement is not looked up again.
    auto it = _filenameLookupDict.find(filename);
    if (it == _filenameLookupDict.end())
        return filename;
    return it->second.asString();
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    // Only joins text: "icon.png" relative to "ui/main.plist" becomes "ui/icon.png". The search
    // paths are not consulted and the file need not exist.
    size_t slash = relativeFile.rfind('/');
    std::string prefix = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return prefix + getNewFilename(filename);
}

std::string FileUtils::pathBelowResourceRoot(const std::string& fullPath) const
{
    const std::string& root = _defaultResRootPath;
    // The root itself is not below the root, hence the test on size. With root "/res/",
    // "/res/ui/a.png" yields "ui/a.png" and "/other/a.png" yields an empty string.
    if (root.empty() || fullPath.size() <= root.size() || fullPath.compare(0, root.size(), root) != 0)
        return "";
    return fullPath.substr(root.size());
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    // A broken link is found, so that its reader can name it, but no file
    // is there: a game asking whether to fetch or make the file again is
    // told it is missing.
    if (isAbsolutePath(filename))
        return platformFileExists(filename);
    const std::string fullPath = fullPathForFilename(filename);
    // A non-empty path is not proof of a file: it may be a broken link or a cached path whose file
    // has gone.
    return !fullPath.empty() && platformFileExists(fullPath);
}

std::string FileUtils::refusalOf(const std::string& filename, uint64_t maxBytes) const
{
    // The wording tells the reader whether the search paths were involved, which they are not for
    // an absolute or empty name.
    const char* missing =
        isAbsolutePath(filename) || filename.empty() ? "no such file" : "no such file in the search paths";
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return missing;
    std::string why;
    // A file found missing only at this point gets the same message as a name that was never
    // resolved.
    if (RegularFile::examine(getSuitableFOpen(fullPath), maxBytes, &why) == RegularFile::Refusal::Missing)
        return missing;
    return why;
}

std::string FileUtils::refusalOf(const std::string& filename) const
{
    // A negative limit is raised to 0 before the conversion, since -1 would otherwise become the
    // largest unsigned value and lift the limit altogether.
    return refusalOf(filename, static_cast<uint64_t>(std::max<int64_t>(0, s_wholeFileSizeLimit)));
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const
{
    if (isAbsolutePath(dirPath))
        return platformDirectoryExists(dirPath);
    // Directories share the cache with files. The cached path is tested again, and if it is no
    // directory the answer is false without a new search.
    auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end())
        return platformDirectoryExists(cached->second);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            // With an absolute search path the joined name is absolute too and comes back
            // unchanged, so the directory test below is what decides.
            std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (platformDirectoryExists(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

namespace {

std::string withTrailingSlash(std::string path)
{
    // An empty path stays empty: it stands for no folder at all, and a slash would make it the
    // file system's root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace

void FileUtils::addSearchPath(const std::string& pathIn, bool front)
{
    const std::string path = pathIn; // may alias an entry we are about to remove
    // Relative paths are taken from the resource root: with root "/res/", "ui" becomes "/res/ui/".
    std::string prefix = isAbsolutePath(path) ? std::string() : _defaultResRootPath;
    std::string effective = withTrailingSlash(prefix + path);

    // Adding a path that is already listed moves it instead of listing it twice. The effective
    // list is matched by the composed path, the original list by the text as given.
    _searchPathArray.erase(std::remove(_searchPathArray.begin(), _searchPathArray.end(), effective),
                           _searchPathArray.end());
    _originalSearchPaths.erase(std::remove(_originalSearchPaths.begin(), _originalSearchPaths.end(), path),
                               _originalSearchPaths.end());
    // A path added in front is searched before all others, and both lists receive it at the same
    // end.
    if (front) {
        _originalSearchPaths.insert(_originalSearchPaths.begin(), path);
        _searchPathArray.insert(_searchPathArray.begin(), effective);
    } else {
        _originalSearchPaths.push_back(path);
        // The root stays the last place searched.
        if (!_searchPathArray.empty() && _searchPathArray.back() == _defaultResRootPath)
            _searchPathArray.insert(_searchPathArray.end() - 1, effective);
        else
            _searchPathArray.push_back(effective);
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    // setDefaultResourceRootPath passes our own list, and then there is nothing to copy.
    if (&searchPaths != &_originalSearchPaths)
        _originalSearchPaths = searchPaths;
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool rootListed = false;
    for (const auto& entry : _originalSearchPaths) {
        std::string prefix = isAbsolutePath(entry) ? std::string() : _defaultResRootPath;
        _searchPathArray.push_back(withTrailingSlash(prefix + entry));
        // A caller who lists the root decides its place in the order; otherwise it is added last,
        // as the fallback.
        if (entry == _defaultResRootPath)
            rootListed = true;
    }
    if (!rootListed)
        _searchPathArray.push_back(_defaultResRootPath);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path)
{
    if (path == _defaultResRootPath)
        return;
    _fullPathCache.clear();
    _defaultResRootPath = withTrailingSlash(path);
    // The original list still holds relative entries as they were given, so they can be composed
    // anew with the new root. The effective list could not serve, as the old root is already part
    // of it.
    setSearchPaths(_originalSearchPaths);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return _searchPathArray;
}

const std::vector<std::string>& FileUtils::getOriginalSearchPaths() const
{
    return _originalSearchPaths;
}

std::vector<std::string> FileUtils::searchFolders() const
{
    std::vector<std::string> folders;
    for (const auto& searchPath : _searchPathArray) {
        // The folder's own entry, composed as any name below it is.
        std::string folder = pathInDirectory(searchPath, ".");
        // "/res/" is composed to "/res/." and cut back to "/res/", while an empty search path
        // gives "." and stays so. The size test comes first because size() - 2 would wrap around
        // on a shorter text.
        if (folder.size() > 1 && folder.compare(folder.size() - 2, 2, "/.") == 0)
            folder.pop_back();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order)
{
    if (order == _searchResolutionsOrderArray)
        return;
    _fullPathCache.clear();
    // Copy first: the caller may pass our own list.
    const std::vector<std::string> entries = order;
    _searchResolutionsOrderArray.clear();
    bool emptyListed = false;
    for (const auto& entry : entries) {
        // The empty entry means the plain folder without a resolution. If the caller leaves it out
        // it is added last, so files outside the resolution folders are still found.
        if (entry.empty())
            emptyListed = true;
        _searchResolutionsOrderArray.push_back(withTrailingSlash(entry));
    }
    if (!emptyListed)
        _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    // Gets the same trailing slash as the entries of setSearchResolutionsOrder, because the file
    // name is joined to it later.
    std::string entry = withTrailingSlash(order);
    if (front)
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    else
        _searchResolutionsOrderArray.push_back(entry);
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return _searchResolutionsOrderArray;
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& dictionary)
{
    // Cached paths were found under the old renaming and could hide the new one.
    _fullPathCache.clear();
    if (&dictionary != &_filenameLookupDict)
        _filenameLookupDict = dictionary;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return;
    // The dictionary in use is replaced only after every check below has passed; an empty,
    // malformed or unsupported file leaves it as it was.
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty())
        return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) {
        log("filename lookup dictionary '%s' ignored: no \"metadata\" dictionary", fullPath.c_str());
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    // Version 1 is the one format accepted. Another version is passed over without a log line.
    if (version == meta.end() || version->second.asInt() != 1)
        return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) {
        log("filename lookup dictionary '%s' ignored: no \"filenames\" dictionary", fullPath.c_str());
        return;
    }
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return s_popupNotify;
}

// ---- property lists -------------------------------------------------------

ValueMap FileUtils::getValueMapFromFile(const std::string&)
{
    // The base class reads nothing and answers with an empty map, which
    // loadFilenameLookupDictionaryFromFile takes as no dictionary.
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char*, int)
{
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string&)
{
    return ValueVector();
}

bool FileUtils::writeToFile(const ValueMap&, const std::string&)
{
    return false;
}

// Does nothing in the base class. writeValueMapToFile calls it on its own copy just before
// serializing, so an override may change the map freely.
void FileUtils::dropNullValuesFromMap(ValueMap&) const {}
void FileUtils::dropNullValuesFromVector(ValueVector&) const {}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath)
{
    // Work on a copy: the caller's map must come back as it went in.
    ValueMap copy = dict;
    dropNullValuesFromMap(copy);
    std::string text;
    // The copy is moved into the Value, as it is not needed afterwards. False means that some
    // value has no property-list form.
    if (!PropertyList::serialize(Value(std::move(copy)), text)) {
        log("cannot write property list '%s': it holds a value a property list cannot store", fullPath.c_str());
        return false;
    }
    return writeStringToFile(text, fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath)
{
    std::string text;
    // The whole text is built in memory before writing starts, so a value that cannot be stored
    // leaves an existing file untouched.
    if (!PropertyList::serialize(Value(vecData), text)) {
        log("cannot write property list '%s': it holds a value a property list cannot store", fullPath.c_str());
        return false;
    }
    return writeStringToFile(text, fullPath);
}

} // namespace e2d
