#pragma once
// A temporary folder for tests that need real files; removed with everything
// in it when the object goes away.

#include <string>

namespace e2d::test {

class TempTree {
public:
    // A fresh folder under `base`, an existing folder.
    explicit TempTree(const std::string& base = "/tmp");
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Absolute, ends with "/".
    const std::string& root() const { return _root; }
    std::string path(const std::string& relative) const { return _root + relative; }

    // Writes bytes to root()/relative, creating the folders on the way.
    void write(const std::string& relative, const std::string& bytes) const;
    void makeDir(const std::string& relative) const;
    static std::string read(const std::string& absolutePath);
    static bool exists(const std::string& absolutePath);

    // Removes this tree too when the process is told to end by SIGINT or
    // SIGTERM (a fuzz run stopped with Ctrl-C), where no destructor runs,
    // then lets the signal do what it did before: the handler there before
    // (call this after that one is in place), or the process's end. A signal
    // ignored stays ignored. One tree a process: the last one asked for.
    void removeWhenInterrupted() const;

private:
    std::string _root;
};

} // namespace e2d::test
