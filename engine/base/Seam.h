#pragma once
// The one shape of every inversion in the engine: a lower library declares an
// interface of what it needs from a higher one (the director, the node tree,
// the file system), derives it from Seam<Interface>, and calls
// Interface::get(). The higher library implements the interface and installs
// an instance with Interface::install; tests install fakes. get() answers
// null until something is installed, so each interface documents what its
// callers do without one.
//
//   class DirectorSeam : public Seam<DirectorSeam> { ... };
//   DirectorSeam::install(director);   // returns the one it replaced
//   if (DirectorSeam* seam = DirectorSeam::get()) ...
//
// Installation happens on the main thread. get() is an atomic load, so a
// worker thread may read an installed seam; whether it may call into it is
// up to each interface's contract.

#include <atomic>

namespace e2d {

template <class Interface> class Seam {
public:
    // Not owned; null uninstalls. Returns the instance that was installed.
    static Interface* install(Interface* instance) { return s_installed.exchange(instance); }
    static Interface* get() { return s_installed.load(); }

protected:
    Seam() = default;
    ~Seam() = default;

private:
    static inline std::atomic<Interface*> s_installed{nullptr};
};

} // namespace e2d
