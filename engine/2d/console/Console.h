#pragma once
// A TCP text service for live inspection and control of the running engine.
// The director owns one; it stays idle until listenOnTCP. A worker thread then
// accepts clients, reads one command per line, answers on the same socket and
// sends the prompt "> " after every line.
//
// Safety: it listens on 127.0.0.1 unless setBindAddress names another numeric
// address ("" means every interface). At most getMaxClients() clients at once;
// lines are cut at kMaxLineLength bytes. Every command that reads or changes
// engine state (director, views, files, textures, configuration, scene) runs
// on the main thread through the scheduler; its output then reaches the client
// through the worker, so only the worker ever touches a socket. File uploads
// are off until setUploadEnabled(true) and then land only in the folder
// "console-uploads" below the writable path, never overwriting a file, as
// strict Base64, within a size per file and a total per console. A client
// idle for the idle timeout is disconnected, and one with too many commands
// waiting for the main thread has further ones refused.
//
// Threads: listen/stop/addCommand and friends on the main thread; the
// commands table is guarded by its own mutex so the worker can look commands
// up meanwhile. User commands added with addCommand run on the worker thread:
// they must hand engine work to the scheduler themselves.

#include "base/Ref.h"

#include <sys/select.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace e2d {

class Node;
class Scheduler;

class Console : public Ref {
public:
    static constexpr int kMaxLineLength = 511;
    static constexpr std::size_t kDefaultMaxClients = 8;
    static constexpr std::size_t kDefaultMaxUploadBytes = 1024 * 1024;
    // Forwarded log text waiting for a worker pass; beyond this the oldest
    // lines are dropped (no worker may be running to empty the queue).
    static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
    // Main-thread commands of one client waiting to run; more are refused
    // until some have run.
    static constexpr int kMaxPendingCommandsPerClient = 32;
    // Touch moves one swipe may queue; longer swipes take longer strides.
    static constexpr int kMaxSwipeSteps = 1024;
    // A client that sends nothing for this long is disconnected.
    static constexpr int kDefaultIdleTimeoutMs = 5 * 60 * 1000;
    // Everything one console may upload while it lives.
    static constexpr std::size_t kDefaultMaxUploadTotalBytes = 64 * 1024 * 1024;
    static constexpr int kMaxUploadFiles = 1000;

    struct Command {
        using Callback = std::function<void(int fd, const std::string& args)>;

        Command() = default;
        Command(std::string name, std::string help, Callback callback = nullptr);
        Command(std::string name, std::string help, std::map<std::string, Command> subCommands);

        void addSubCommand(const Command& sub);
        const Command* getSubCommand(const std::string& subName) const;
        void delSubCommand(const std::string& subName);
        // "help" or "-h" print the help; a known first word selects a
        // sub-command; anything else goes to the command's own callback.
        void commandGeneric(int fd, const std::string& args) const;
        void commandHelp(int fd) const;

        std::string name;
        std::string help;
        Callback callback;
        std::map<std::string, Command> subCommands;
    };

    class Utility {
    public:
        // Sends in pieces of at most 512 bytes without retrying short sends;
        // refuses a buffer that is the prompt itself.
        static ssize_t sendToConsole(int fd, const void* buffer, std::size_t length, int flags = 0);
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        static ssize_t
        printToConsole(int fd, const char* format, ...);
        static ssize_t sendPrompt(int fd);
        static std::vector<std::string> split(const std::string& text, char delimiter);
        static std::string& ltrim(std::string& text);
        static std::string& rtrim(std::string& text);
        static bool isFloat(const std::string& text);
        static const std::string& getPrompt();
    };

    Console();
    ~Console() override;

    // port 0 picks a free port (see getListenPort).
    bool listenOnTCP(int port);
    bool listenOnFileDescriptor(int fd);
    void stop();
    bool isRunning() const
    {
        return _running.load();
    }
    int getListenPort() const;

    void setBindAddress(const std::string& address);
    const std::string& getBindAddress() const
    {
        return _bindAddress;
    }
    bool isIpv6Server() const
    {
        return _isIpv6Server.load();
    }

    // Where main-thread commands are queued. Taken from the director at
    // listen time when not set; set it before listening.
    void setScheduler(Scheduler* scheduler)
    {
        _scheduler = scheduler;
    }
    void setMaxClients(std::size_t count)
    {
        _maxClients = count == 0 ? 1 : count;
    }
    std::size_t getMaxClients() const
    {
        return _maxClients.load();
    }
    void setUploadEnabled(bool enabled)
    {
        _uploadEnabled = enabled;
    }
    bool isUploadEnabled() const
    {
        return _uploadEnabled.load();
    }
    void setMaxUploadBytes(std::size_t bytes)
    {
        _maxUploadBytes = bytes;
    }
    void setMaxUploadTotalBytes(std::size_t bytes)
    {
        _maxUploadTotalBytes = bytes;
    }
    void setIdleTimeoutMs(int ms)
    {
        _idleTimeoutMs = ms > 0 ? ms : kDefaultIdleTimeoutMs;
    }

    void addCommand(const Command& command);
    void addSubCommand(const std::string& commandName, const Command& sub);
    const Command* getCommand(const std::string& name) const;
    const Command* getSubCommand(const std::string& commandName, const std::string& subName) const;
    void delCommand(const std::string& name);
    void delSubCommand(const std::string& commandName, const std::string& subName);

    // Queues text for every client when debug forwarding is on, escaped as
    // e2d::log escapes its lines. Any thread.
    void log(const char* text);
    void setSendDebugStrings(bool on);
    bool isSendDebugStrings() const;
    // Makes this console the receiver of the engine's log lines.
    void attachToLog();

    // Sends the bytes to the descriptor only while it is a connected client
    // of this console (never to another descriptor, never raising SIGPIPE,
    // never blocking); -1 otherwise. Any thread.
    ssize_t sendToClient(int fd, const void* bytes, std::size_t length);

    static void printCommandList(int fd, const std::map<std::string, Command>& commands, const std::string& title);

private:
    struct Client {
        int fd = -1;
        std::uint64_t id = 0;
        std::string pending;
        // pending[0, scanned) holds no newline: long upload lines are not
        // searched again for every chunk.
        std::size_t scanned = 0;
        bool discardingLine = false;
        std::chrono::steady_clock::time_point lastHeard;
        // Commands of this client queued for the main thread and not yet run.
        std::shared_ptr<std::atomic<int>> pendingCommands = std::make_shared<std::atomic<int>>(0);
    };
    class Outbox;

    void loop();
    void addClient();
    void closeClient(std::size_t index);
    void dropIdleClients();
    // False when the client is to be dropped.
    bool readClient(Client& client);
    void parseLine(Client& client, const std::string& line);
    void forward();
    std::size_t lineLimitFor(const std::string& pending) const;
    // Runs work on the main thread; its non-empty result goes back to the
    // client of the current line, followed by a prompt.
    void runOnMainThread(int fd, std::function<std::string()> work);
    struct TouchStep {
        int phase; // 0 begin, 1 move, 2 end
        float x;
        float y;
    };
    void queueTouches(int fd, std::vector<TouchStep> steps);

    void registerBuiltInCommands();
    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandDebugMsgSubCommandOnOff(int fd, const std::string& args);
    void commandDirectorSubCommandPause(int fd, const std::string& args);
    void commandDirectorSubCommandResume(int fd, const std::string& args);
    void commandDirectorSubCommandStop(int fd, const std::string& args);
    void commandDirectorSubCommandStart(int fd, const std::string& args);
    void commandDirectorSubCommandEnd(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFileUtilsSubCommandFlush(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandFpsSubCommandOnOff(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandProjectionSubCommand2d(int fd, const std::string& args);
    void commandProjectionSubCommand3d(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandResolutionSubCommandEmpty(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTexturesSubCommandFlush(int fd, const std::string& args);
    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandUpload(int fd, const std::string& args);
    void commandVersion(int fd, const std::string& args);
    static int printSceneGraph(std::string& out, Node* node, int level);

    int _listenSocket = -1;
    int _maxSocket = -1;
    std::vector<Client> _clients; // worker thread only
    // The descriptors of _clients, for sendToClient from other threads: the
    // worker holds the mutex while it adds or closes a client, so a
    // descriptor is never written after its client closed it.
    std::mutex _clientFdsMutex;
    std::set<int> _clientFds;
    std::thread _thread;
    fd_set _readSet;
    std::atomic<bool> _running{false};
    std::atomic<bool> _endThread{false};
    std::atomic<bool> _isIpv6Server{false};
    // Guards the commands table: the main thread edits it while the worker
    // looks commands up.
    mutable std::mutex _commandsMutex;
    std::map<std::string, Command> _commands;
    // Forwarded log text and main-thread replies; shared with the log sink
    // and with functions queued on the scheduler so neither outlives it.
    std::shared_ptr<Outbox> _outbox;
    std::intptr_t _touchId = 0;
    std::string _bindAddress = "127.0.0.1";
    Scheduler* _scheduler = nullptr;
    std::atomic<std::size_t> _maxClients{kDefaultMaxClients};
    std::atomic<bool> _uploadEnabled{false};
    std::atomic<std::size_t> _maxUploadBytes{kDefaultMaxUploadBytes};
    std::atomic<std::size_t> _maxUploadTotalBytes{kDefaultMaxUploadTotalBytes};
    std::atomic<int> _idleTimeoutMs{kDefaultIdleTimeoutMs};
    // Bytes and files accepted for upload so far (worker thread only).
    std::size_t _uploadedBytes = 0;
    int _uploadedFiles = 0;
    std::uint64_t _nextClientId = 1;
    // The client whose line is being run (worker thread only).
    std::uint64_t _currentClientId = 0;
    bool _currentClientExits = false;
};

} // namespace e2d
