#pragma once
// A named batch of pending releases. Objects handed over by
// Ref::autorelease sit here until the pool is cleared (the director clears
// the current pool after every frame). Pools stack themselves in the
// PoolManager: constructing one makes it current, destroying it pops it.
// Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace e2d {

class Ref;

class AutoreleasePool {
public:
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Appends; the same object may be added more than once.
    void addObject(Ref* object);

    // Releases every object once, first added first. The list is taken out
    // before the first release, so anything autoreleased while this runs
    // (say, by a destructor) waits for the next clear.
    void clear();

    bool contains(const Ref* object) const;
    std::size_t getObjectCount() const { return _objects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _objects;
    std::string _name;
};

} // namespace e2d
