#pragma once
// The callback forms of the FileUtils operations: the operation runs on the
// IO worker of the AsyncTaskPool and its result reaches the callback on the
// main thread, at the end of a scheduler update. The IO queue has one worker,
// so operations run one at a time in queueing order and their callbacks
// arrive in that order.
//
// Names are resolved on the calling thread, so the worker only ever sees
// absolute paths and never touches the lookup state: a name that does not
// resolve fails without touching the file system, and the directory
// operations refuse relative paths. A failure like that still takes its
// place in the queue, so its callback never overtakes the callbacks of
// operations queued before it. Arguments are copied into the task, so the
// caller's values may change or end right after the call. Callers: the main
// thread. Empty callbacks are refused.

#include "base/AsyncTaskPool.h"
#include "base/Data.h"
#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Value.h"
#include "platform/FileUtils.h"

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace e2d {

class AsyncFileOperations {
public:
    static void getStringFromFile(const std::string& filename, std::function<void(std::string)> callback);
    static void getDataFromFile(const std::string& filename, std::function<void(Data)> callback);

    static void writeStringToFile(std::string dataStr, const std::string& fullPath, std::function<void(bool)> callback);
    static void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback);
    static void writeValueMapToFile(ValueMap dict, const std::string& fullPath, std::function<void(bool)> callback);
    static void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback);

    static void isFileExist(const std::string& filename, std::function<void(bool)> callback);
    static void isDirectoryExist(const std::string& fullPath, std::function<void(bool)> callback);
    static void createDirectory(const std::string& fullPath, std::function<void(bool)> callback);
    static void removeDirectory(const std::string& fullPath, std::function<void(bool)> callback);
    static void removeFile(const std::string& filepath, std::function<void(bool)> callback);
    static void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback);
    static void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback);
    static void getFileSize(const std::string& filepath, std::function<void(int64_t)> callback);
    static void listFilesAsync(const std::string& dirPath, std::function<void(std::vector<std::string>)> callback);
    static void listFilesRecursivelyAsync(const std::string& dirPath,
                                          std::function<void(std::vector<std::string>)> callback);

    // Runs action(args...) on the IO worker and hands its result to the
    // callback on the main thread. The arguments are moved or copied in.
    template <typename Action, typename Result, typename... Args>
    static void performOperationOffthread(Action&& action, std::function<void(Result)> callback, Args&&... args)
    {
        auto task = [action = std::forward<Action>(action), callback = std::move(callback),
                     arguments = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)]() mutable {
            handBack<Result>(std::move(callback), std::apply(action, std::move(arguments)));
        };
        AsyncTaskPool* pool = AsyncTaskPool::getInstance();
        if (!pool) {
            log("AsyncFileOperations: an operation was dropped: no task pool");
            return;
        }
        pool->enqueue(AsyncTaskPool::TaskType::IO, std::move(task));
    }

private:
    // The last step of an off-thread task: hands the result to the callback
    // on the main thread.
    template <typename Result> static void handBack(std::function<void(Result)> callback, Result result)
    {
        Scheduler* scheduler = DirectorSeam::scheduler();
        if (!scheduler) {
            log("AsyncFileOperations: a result was dropped: no scheduler to hand it to");
            return;
        }
        scheduler->performFunctionInEngineThread(
            [callback = std::move(callback), result = std::move(result)]() mutable { callback(std::move(result)); });
    }

    static bool refuseEmptyCallback(bool empty, const char* operation);

    // Queues a task that does nothing but hand `result` back, so that a
    // refusal keeps its place among the operations queued before it.
    template <typename Result> static void failInQueue(std::function<void(Result)> callback, Result result)
    {
        performOperationOffthread([result = std::move(result)]() { return result; }, std::move(callback));
    }

    // The step of the operations on a name: refuses an empty callback,
    // resolves the name, and runs action(fullPath) on the IO worker; a name
    // that does not resolve hands notFound to the callback in queue order
    // (with a "not found" log line when logNotFound).
    template <typename Result, typename Action>
    static void runOnResolvedName(const char* operation, const std::string& name, std::function<void(Result)> callback,
                                  Result notFound, bool logNotFound, Action&& action);
};

} // namespace e2d
