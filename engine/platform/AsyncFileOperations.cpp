#include "platform/AsyncFileOperations.h"

namespace e2d {

namespace {

FileUtils* asyncFileUtils()
{
    return FileUtils::getInstance();
}

} // namespace

bool AsyncFileOperations::refuseEmptyCallback(bool empty, const char* operation)
{
    if (empty)
        log("AsyncFileOperations::%s: refused: the callback is empty", operation);
    return empty;
}

void AsyncFileOperations::getStringFromFile(const std::string& filename, std::function<void(std::string)> callback)
{
    if (refuseEmptyCallback(!callback, "getStringFromFile"))
        return;
    std::string fullPath = asyncFileUtils()->fullPathForFilename(filename);
    if (fullPath.empty()) {
        log("AsyncFileOperations::getStringFromFile: \"%s\" not found", filename.c_str());
        failEarly(std::move(callback), std::string());
        return;
    }
    performOperationOffthread([](const std::string& path) { return asyncFileUtils()->getStringFromFile(path); },
                              std::move(callback), std::move(fullPath));
}

void AsyncFileOperations::getDataFromFile(const std::string& filename, std::function<void(Data)> callback)
{
    if (refuseEmptyCallback(!callback, "getDataFromFile"))
        return;
    std::string fullPath = asyncFileUtils()->fullPathForFilename(filename);
    if (fullPath.empty()) {
        log("AsyncFileOperations::getDataFromFile: \"%s\" not found", filename.c_str());
        failEarly(std::move(callback), Data());
        return;
    }
    performOperationOffthread([](const std::string& path) { return asyncFileUtils()->getDataFromFile(path); },
                              std::move(callback), std::move(fullPath));
}

void AsyncFileOperations::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                            std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "writeStringToFile"))
        return;
    performOperationOffthread([](const std::string& data,
                                 const std::string& path) { return asyncFileUtils()->writeStringToFile(data, path); },
                              std::move(callback), std::move(dataStr), fullPath);
}

void AsyncFileOperations::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "writeDataToFile"))
        return;
    performOperationOffthread(
        [](const Data& bytes, const std::string& path) { return asyncFileUtils()->writeDataToFile(bytes, path); },
        std::move(callback), std::move(data), fullPath);
}

void AsyncFileOperations::writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                              std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "writeValueMapToFile"))
        return;
    performOperationOffthread(
        [](const ValueMap& map, const std::string& path) { return asyncFileUtils()->writeValueMapToFile(map, path); },
        std::move(callback), std::move(dict), fullPath);
}

void AsyncFileOperations::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                                 std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "writeValueVectorToFile"))
        return;
    performOperationOffthread(
        [](const ValueVector& vector, const std::string& path) {
            return asyncFileUtils()->writeValueVectorToFile(vector, path);
        },
        std::move(callback), std::move(vecData), fullPath);
}

void AsyncFileOperations::isFileExist(const std::string& filename, std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "isFileExist"))
        return;
    std::string fullPath = asyncFileUtils()->fullPathForFilename(filename);
    if (fullPath.empty()) {
        failEarly(std::move(callback), false);
        return;
    }
    performOperationOffthread([](const std::string& path) { return asyncFileUtils()->isFileExist(path); },
                              std::move(callback), std::move(fullPath));
}

// The directory operations resolve relative names through the lookup state,
// which has no lock; only absolute paths go to the worker.
#define E2D_ASYNC_DIRECTORY_OPERATION(name)                                                                            \
    void AsyncFileOperations::name(const std::string& fullPath, std::function<void(bool)> callback)                    \
    {                                                                                                                  \
        if (refuseEmptyCallback(!callback, #name))                                                                     \
            return;                                                                                                    \
        if (!asyncFileUtils()->isAbsolutePath(fullPath)) {                                                             \
            log("AsyncFileOperations::" #name ": \"%s\" refused: not an absolute path", fullPath.c_str());             \
            failEarly(std::move(callback), false);                                                                     \
            return;                                                                                                    \
        }                                                                                                              \
        performOperationOffthread([](const std::string& path) { return asyncFileUtils()->name(path); },                \
                                  std::move(callback), fullPath);                                                      \
    }

E2D_ASYNC_DIRECTORY_OPERATION(isDirectoryExist)
E2D_ASYNC_DIRECTORY_OPERATION(createDirectory)
E2D_ASYNC_DIRECTORY_OPERATION(removeDirectory)

#undef E2D_ASYNC_DIRECTORY_OPERATION

void AsyncFileOperations::removeFile(const std::string& filepath, std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "removeFile"))
        return;
    std::string fullPath = asyncFileUtils()->fullPathForFilename(filepath);
    if (fullPath.empty()) {
        log("AsyncFileOperations::removeFile: \"%s\" not found", filepath.c_str());
        failEarly(std::move(callback), false);
        return;
    }
    performOperationOffthread([](const std::string& path) { return asyncFileUtils()->removeFile(path); },
                              std::move(callback), std::move(fullPath));
}

void AsyncFileOperations::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                                     std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "renameFile"))
        return;
    performOperationOffthread([](const std::string& directory, const std::string& from,
                                 const std::string& to) { return asyncFileUtils()->renameFile(directory, from, to); },
                              std::move(callback), path, oldname, name);
}

void AsyncFileOperations::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                                     std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "renameFile"))
        return;
    performOperationOffthread(
        [](const std::string& from, const std::string& to) { return asyncFileUtils()->renameFile(from, to); },
        std::move(callback), oldfullpath, newfullpath);
}

void AsyncFileOperations::getFileSize(const std::string& filepath, std::function<void(int64_t)> callback)
{
    if (refuseEmptyCallback(!callback, "getFileSize"))
        return;
    std::string fullPath = asyncFileUtils()->fullPathForFilename(filepath);
    if (fullPath.empty()) {
        // What the synchronous form answers for a name that is not found.
        failEarly(std::move(callback), int64_t{0});
        return;
    }
    performOperationOffthread([](const std::string& path) { return asyncFileUtils()->getFileSize(path); },
                              std::move(callback), std::move(fullPath));
}

void AsyncFileOperations::listFilesAsync(const std::string& dirPath,
                                         std::function<void(std::vector<std::string>)> callback)
{
    if (refuseEmptyCallback(!callback, "listFilesAsync"))
        return;
    std::string fullPath = asyncFileUtils()->fullPathForFilename(dirPath);
    if (fullPath.empty()) {
        log("AsyncFileOperations::listFilesAsync: \"%s\" not found", dirPath.c_str());
        failEarly(std::move(callback), std::vector<std::string>());
        return;
    }
    performOperationOffthread([](const std::string& path) { return asyncFileUtils()->listFiles(path); },
                              std::move(callback), std::move(fullPath));
}

void AsyncFileOperations::listFilesRecursivelyAsync(const std::string& dirPath,
                                                    std::function<void(std::vector<std::string>)> callback)
{
    if (refuseEmptyCallback(!callback, "listFilesRecursivelyAsync"))
        return;
    std::string fullPath = asyncFileUtils()->fullPathForFilename(dirPath);
    if (fullPath.empty()) {
        log("AsyncFileOperations::listFilesRecursivelyAsync: \"%s\" not found", dirPath.c_str());
        failEarly(std::move(callback), std::vector<std::string>());
        return;
    }
    performOperationOffthread(
        [](const std::string& path) {
            std::vector<std::string> files;
            asyncFileUtils()->listFilesRecursively(path, &files);
            return files;
        },
        std::move(callback), std::move(fullPath));
}

} // namespace e2d
