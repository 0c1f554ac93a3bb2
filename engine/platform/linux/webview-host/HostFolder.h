#pragma once
// The host's own folder, for whatever the browser engine and the libraries
// below it write as they go (GStreamer's plugin registry, caches, settings
// stores): made in the temporary folder (mode 0700) as the host starts, the
// engine's caches, configuration, data and state pointed into it and its
// settings kept in memory, and removed with everything in it when the host
// ends. The user's own folders get nothing.
//
// A host that is killed cannot remove its folder; the next host that starts
// removes those left: folders named kPrefix<pid>-<six characters>, of this
// user, whose host is gone (no process of that id, and no lock held on it:
// each host holds a lock on its folder for its life).
//
// Removing never follows a symbolic link, and is bounded: kMaxDepth levels,
// kMaxEntries entries of one folder, kMaxLeftovers folders at a start.

#include <cstddef>
#include <mutex>
#include <string>

namespace e2d {

class HostFolder {
public:
    static constexpr const char* kPrefix = "e2d-webview-host-";
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxEntries = 100000;
    static constexpr std::size_t kMaxLeftovers = 64;

    HostFolder() = default;
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    // Makes this host's folder in `parent` and holds its lock; false with why.
    bool make(const std::string& parent, std::string& why);
    const std::string& path() const { return _path; }
    // Points the engine's caches, configuration, data, state, GStreamer's
    // registry and the settings store into the folder, through the
    // environment the engine's processes inherit. Before any thread starts.
    void pointEngineHere() const;
    // Removes the folder and everything in it. From any thread: a call made
    // while another removes it returns once that one is done, so a thread
    // that ends the process after it leaves nothing half removed.
    void remove();

    // Removes the folders in `parent` left by hosts that are gone; how many,
    // and in `failures` those that could not be removed, with why.
    static std::size_t removeLeftovers(const std::string& parent, std::string& failures);

private:
    std::string _path;
    int _lock = -1;
    // Held while the folder is removed.
    std::mutex _removing;
    bool _removed = false;
};

} // namespace e2d
