#pragma once
// The process-wide file system: turns resource names into full paths through
// ordered search paths and resolution directories (with an optional filename
// substitution and a cache keyed by the name as requested), reads whole files,
// writes below the writable path, handles directories, property lists and the
// resource-scrambling helpers.
//
// Main thread only: the lookup state has no lock. The static scrambling
// helpers may run on any thread.

#include "base/Data.h"
#include "base/ResizableBuffer.h"
#include "base/Value.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class FileUtils {
public:
    enum class Status { Ok = 0, Missing = 1, CannotOpen = 2, CannotRead = 3 };
    using FileReadStatus = Status;

    // Created on first use (the platform's own subclass, made by the
    // platform's createPlatformInstance); null when its init fails. The first
    // instance also installs the foundation's FileSeam.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    // Whole-file reads of a resource name. A file that cannot be read whole
    // gives the empty string / an empty Data. Only regular files are read:
    // a folder, FIFO, device or socket is refused at once (never waited
    // on), and a file larger than getWholeFileSizeLimit() is refused by its
    // size before anything is allocated for it; each refusal, and each
    // failure of a file that is there, logs one line naming the file and
    // why. A name found nowhere logs nothing here (its reader names it).
    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    virtual Status loadFileInto(const std::string& filename, ResizableBuffer& buffer);
    // The same for a reader with a bound of its own (the whole-file limit
    // applies too): a file larger than maxBytes is refused, by its size,
    // before anything is read or allocated.
    std::string getStringFromFile(const std::string& filename, int64_t maxBytes);
    Data getDataFromFile(const std::string& filename, int64_t maxBytes);
    // With `why`, the reason of any failure goes there instead of the log,
    // for a caller that names the file in its own line.
    Status loadFileInto(const std::string& filename, ResizableBuffer& buffer, int64_t maxBytes, std::string* why);
    // malloc'ed block the caller frees; null and *size 0 on any failure.
    virtual unsigned char* readFileBytes(const std::string& filename, const char* mode, int64_t* size);
    // One entry of a ZIP archive, checked against its size and CRC; entries
    // larger than getZipEntrySizeLimit() are refused. malloc'ed; null on failure.
    virtual unsigned char* readZipEntryBytes(const std::string& zipPath, const std::string& entryName, int64_t* size);

    // The first place in search order that holds the name; when none does
    // but one holds a symbolic link to nothing, that link, so that its
    // reader refuses it as a broken link rather than as a missing file (a
    // file elsewhere in the order still wins over the link). "" when
    // nothing is anywhere.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& dictionary);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& order);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    virtual const std::vector<std::string>& getOriginalSearchPaths() const;
    // The folders a lookup searches, in its order, each named as the
    // lookup reaches it and ending in "/" ("." for the working folder): a
    // port that reads relative search paths below its resource root names
    // them there, the root itself among them; one that reads them against
    // the working folder leaves them relative. For holding names from
    // outside data to the resources.
    std::vector<std::string> searchFolders() const;

    // Ends with "/". The override set by setWritablePath wins; "" restores the default.
    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists (XML form). Readers give empty containers on any failure.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* bytes, int size);
    // Writers never change the caller's containers; NONE entries of a map are
    // left out, anything a property list cannot hold fails the write.
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);

    // Writes are atomic (AtomicFileWriter): the old file stays whole until the
    // new one is complete, and what writes killed midway in an earlier run
    // left beside the file is removed by its first write in this one.
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);

    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    // True for anything a lookup finds, a broken link among them: a reader
    // then says what it is.
    virtual bool isFileExist(const std::string& filename) const;
    // Why a reader would refuse the file `filename` names, from its kind and
    // size alone (nothing is opened): "" when it is a regular file of at
    // most maxBytes; else "no such file in the search paths" ("no such
    // file" for a full path), "a broken link (to 'x', which does not
    // exist)", "not a regular file (a FIFO)", "larger than ...". For a
    // caller that must answer at once while the file is read later (a sound
    // decoded on a worker). Without maxBytes, the whole-file limit bounds it.
    std::string refusalOf(const std::string& filename, uint64_t maxBytes) const;
    std::string refusalOf(const std::string& filename) const;
    // Every full path a name is looked for at, in search order, whether or
    // not anything is there (an absolute name: itself); for lines that say
    // where a file was looked for.
    std::vector<std::string> candidatePathsFor(const std::string& filename) const;
    // The first of those places that holds a symbolic link to nothing, with
    // *why saying so ("a broken link (to 'x', which does not exist)");
    // "" when there is none. For naming a file that is not found because
    // its link is broken.
    std::string findBrokenLink(const std::string& filename, std::string* why) const;
    // Text from the last "." on, lower-cased ("" without a dot).
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual bool createDirectory(const std::string& dirPath);
    virtual bool removeDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    // Plain concatenation: path + oldname, path + name.
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // -1 when stat fails; 0 for a relative name that is not found.
    virtual int64_t getFileSize(const std::string& filepath);
    virtual std::vector<std::string> listFiles(const std::string& dirPath) const;
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const;

    virtual std::string getNewFilename(const std::string& filename) const;

    const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }
    // The part of a full path below the resource root ("src/main.lua"); ""
    // when the path lies elsewhere.
    virtual std::string pathBelowResourceRoot(const std::string& fullPath) const;
    void setDefaultResourceRootPath(const std::string& path);
    void addSearchPath(const std::string& path, bool front = false);

    // The cache of resolved names, readable as a whole.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }

    // Resource scrambling: a key-derived marker in front, every payload byte
    // XORed with one key-derived byte. Obfuscation, not encryption.
    static std::string getEncryptKey();
    static bool isEncrypted(const unsigned char* bytes, int length, const std::string& key);
    static bool isEncrypted(const std::string& data, const std::string& key);
    static std::string decryptData(const unsigned char* bytes, int length, const std::string& key);
    static std::string decryptData(const std::string& data, const std::string& key);
    static std::string encryptData(const unsigned char* bytes, int length, const std::string& key);
    static std::string encryptData(const std::string& data, const std::string& key);
    // The one reader that undoes the scrambling (with the process key). In
    // text mode a 0 byte follows the content and is counted in the size.
    static Data getData(const std::string& filename, bool isText);

    // Largest file a whole-file read takes (bytes): 2 GiB less one byte by
    // default, the most that the readers counting in int can hold.
    static int64_t getWholeFileSizeLimit() { return s_wholeFileSizeLimit; }
    static void setWholeFileSizeLimit(int64_t limit) { s_wholeFileSizeLimit = limit; }

    // Largest ZIP entry that readZipEntryBytes trusts (bytes).
    static int64_t getZipEntrySizeLimit() { return s_zipEntrySizeLimit; }
    static void setZipEntrySizeLimit(int64_t limit) { s_zipEntrySizeLimit = limit; }

protected:
    FileUtils();

    virtual bool init();
    virtual bool platformFileExists(const std::string& path) const = 0;
    virtual bool platformDirectoryExists(const std::string& path) const;
    virtual std::string composeCandidatePath(const std::string& filename, const std::string& resolutionDirectory,
                                             const std::string& searchPath) const;
    // The full path of filename in directory (a search path, the name's own
    // folder and a resolution folder joined), whether or not it is there.
    virtual std::string pathInDirectory(const std::string& directory, const std::string& filename) const;
    // pathInDirectory when something is there, else "".
    virtual std::string resolveInDirectory(const std::string& directory, const std::string& filename) const;
    virtual void dropNullValuesFromMap(ValueMap& map) const;
    virtual void dropNullValuesFromVector(ValueVector& vector) const;

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::vector<std::string> _originalSearchPaths;
    std::string _defaultResRootPath;
    // Filled by const lookups, hence mutable.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;

private:
    static FileUtils* createPlatformInstance();
    static int64_t s_zipEntrySizeLimit;
    static int64_t s_wholeFileSizeLimit;
};

} // namespace e2d
