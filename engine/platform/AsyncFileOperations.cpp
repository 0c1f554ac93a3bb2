/*
 * Turns blocking FileUtils calls into queued tasks with callbacks. Operations on a name go through
 * runOnResolvedName(), which looks the name up on the calling thread and gives the worker only the
 * full path; writes and renames pass their paths on as given. Both routes end in
 * performOperationOffthread(), and refusals other than an empty callback go through failInQueue()
 * so that callbacks keep their order.
 */
#include "platform/AsyncFileOperations.h"

namespace e2d {

namespace {

// Used on the calling thread for lookups and path checks, and inside the worker lambdas for the
// operation itself.
FileUtils* asyncFileUtils()
{
    return FileUtils::getInstance();
}

} // namespace

// Returns its argument, so callers can log and leave in one test. Nothing is queued after a
// refusal, and there is no callback to tell.
bool AsyncFileOperations::refuseEmptyCallback(bool empty, const char* operation)
{
    if (empty)
        log("AsyncFileOperations::%s: refused: the callback is empty", operation);
    return empty;
}

// Defined here rather than in the header, so it can be instantiated only in this file. Result is
// deduced from both the callback and notFound, so the two must name exactly the same type.
template <typename Result, typename Action>
void AsyncFileOperations::runOnResolvedName(const char* operation, const std::string& name,
                                            std::function<void(Result)> callback, Result notFound, bool logNotFound,
                                            Action&& action)
{
    if (refuseEmptyCallback(!callback, operation))
        return;
    // The lookup happens at call time, ahead of operations still in the queue, so it can miss a
    // file that a queued write has yet to create.
    std::string fullPath = asyncFileUtils()->fullPathForFilename(name);
    if (fullPath.empty()) {
        if (logNotFound)
            log("AsyncFileOperations::%s: \"%s\" not found", operation, name.c_str());
        // Calling the callback directly here would run it before this function returns and ahead
        // of earlier operations. With a write queued first, the write's callback still arrives
        // first.
        failInQueue(std::move(callback), std::move(notFound));
        return;
    }
    // The path moves into the task's argument tuple, and the action receives it from there by
    // reference, so nothing refers to this stack frame.
    performOperationOffthread(std::forward<Action>(action), std::move(callback), std::move(fullPath));
}

// A name that does not resolve is logged and hands back an empty string.
void AsyncFileOperations::getStringFromFile(const std::string& filename, std::function<void(std::string)> callback)
{
    runOnResolvedName("getStringFromFile", filename, std::move(callback), std::string(), true,
                      [](const std::string& path) { return asyncFileUtils()->getStringFromFile(path); });
}

// As with strings, an unresolved name is logged and hands back an empty Data.
void AsyncFileOperations::getDataFromFile(const std::string& filename, std::function<void(Data)> callback)
{
    runOnResolvedName("getDataFromFile", filename, std::move(callback), Data(), true,
                      [](const std::string& path) { return asyncFileUtils()->getDataFromFile(path); });
}

// The text is taken by value and moved into the task, so a caller that moves it in avoids a copy.
// The path is not looked up, so a target that does not exist yet is not refused here.
void AsyncFileOperations::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                            std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "writeStringToFile"))
        return;
    performOperationOffthread([](const std::string& data,
                                 const std::string& path) { return asyncFileUtils()->writeStringToFile(data, path); },
                              std::move(callback), std::move(dataStr), fullPath);
}

// The bytes belong to the task from here on; the worker's lambda only borrows them while writing.
void AsyncFileOperations::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "writeDataToFile"))
        return;
    performOperationOffthread(
        [](const Data& bytes, const std::string& path) { return asyncFileUtils()->writeDataToFile(bytes, path); },
        std::move(callback), std::move(data), fullPath);
}

// The map is owned by the task, and turning it into file content happens on the worker, not on the
// calling thread.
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

// Absence is an ordinary answer here, so it is not logged. A name that resolves is checked again
// on the worker, so the result reflects the moment the task runs: a removal queued earlier is
// seen.
void AsyncFileOperations::isFileExist(const std::string& filename, std::function<void(bool)> callback)
{
    runOnResolvedName("isFileExist", filename, std::move(callback), false, false,
                      [](const std::string& path) { return asyncFileUtils()->isFileExist(path); });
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
            failInQueue<bool>(std::move(callback), false);                                                             \
            return;                                                                                                    \
        }                                                                                                              \
        performOperationOffthread([](const std::string& path) { return asyncFileUtils()->name(path); },                \
                                  std::move(callback), fullPath);                                                      \
    }

// The macro argument serves as method name, log label and FileUtils call, so the three must be
// spelled alike. A relative path such as "saves" is logged and answers false in queue order.
E2D_ASYNC_DIRECTORY_OPERATION(isDirectoryExist)
E2D_ASYNC_DIRECTORY_OPERATION(createDirectory)
E2D_ASYNC_DIRECTORY_OPERATION(removeDirectory)

#undef E2D_ASYNC_DIRECTORY_OPERATION

void AsyncFileOperations::removeFile(const std::string& filepath, std::function<void(bool)> callback)
{
    // A name that does not resolve is logged and answers false; no removal is attempted.
    runOnResolvedName("removeFile", filepath, std::move(callback), false, true,
                      [](const std::string& path) { return asyncFileUtils()->removeFile(path); });
}

// Renames within one directory. Neither the directory nor the names are looked up or checked here;
// they reach FileUtils as given.
void AsyncFileOperations::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                                     std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "renameFile"))
        return;
    // The tuple is unpacked by position, so the arguments after the callback must keep the
    // lambda's order: directory, old name, new name.
    performOperationOffthread([](const std::string& directory, const std::string& from,
                                 const std::string& to) { return asyncFileUtils()->renameFile(directory, from, to); },
                              std::move(callback), path, oldname, name);
}

// The form for two complete paths, told apart from the other by its argument count.
void AsyncFileOperations::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                                     std::function<void(bool)> callback)
{
    if (refuseEmptyCallback(!callback, "renameFile"))
        return;
    performOperationOffthread(
        [](const std::string& from, const std::string& to) { return asyncFileUtils()->renameFile(from, to); },
        std::move(callback), oldfullpath, newfullpath);
}

// The default is written int64_t{0} because a plain 0 would deduce Result as int and conflict with
// the callback's type.
void AsyncFileOperations::getFileSize(const std::string& filepath, std::function<void(int64_t)> callback)
{
    // A name that is not found gives 0, as the synchronous form answers.
    runOnResolvedName("getFileSize", filepath, std::move(callback), int64_t{0}, false,
                      [](const std::string& path) { return asyncFileUtils()->getFileSize(path); });
}

// The directory is looked up like a file name. An unresolved one gives an empty list, as an empty
// directory would, but also leaves a log line.
void AsyncFileOperations::listFilesAsync(const std::string& dirPath,
                                         std::function<void(std::vector<std::string>)> callback)
{
    runOnResolvedName("listFilesAsync", dirPath, std::move(callback), std::vector<std::string>(), true,
                      [](const std::string& path) { return asyncFileUtils()->listFiles(path); });
}

void AsyncFileOperations::listFilesRecursivelyAsync(const std::string& dirPath,
                                                    std::function<void(std::vector<std::string>)> callback)
{
    runOnResolvedName("listFilesRecursivelyAsync", dirPath, std::move(callback), std::vector<std::string>(), true,
                      [](const std::string& path) {
                          // listFilesRecursively() fills a vector passed to it instead of
                          // returning one, so this local turns it into the returned value that the
                          // task hands to the callback.
                          std::vector<std::string> files;
                          asyncFileUtils()->listFilesRecursively(path, &files);
                          return files;
                      });
}

} // namespace e2d
