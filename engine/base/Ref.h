#pragma once
// Base of every reference-counted engine object (and of the game's own
// counted objects). The count is not atomic: an object is counted by one
// thread at a time, so other threads hand their work back through the
// scheduler instead of retaining or releasing shared objects. Constructing
// is safe on any thread (the id counter is atomic); destruction belongs to
// the main thread.

#include <cstdint>

namespace e2d {

class Ref {
public:
    // Count + 1. Inline: retain and release sit on every container
    // operation and must cost what a plain counter does.
    void retain() { ++_referenceCount; }
    // Count - 1; at zero the object deletes itself. Releasing more often
    // than retaining is a caller error and is not detected.
    void release()
    {
        if (--_referenceCount == 0) {
            destroyAtZero();
        }
    }
    // Hands one release to the current autorelease pool; returns this.
    // Autoreleasing twice means being released twice at the next clear.
    Ref* autorelease();

    std::uint32_t getReferenceCount() const { return _referenceCount; }

    // Process-wide serial number; the first object ever made has id 1.
    std::uint32_t getObjectId() const { return _objectId; }

    // Bookkeeping for the script bridge, which ties a native object to its
    // script-side twin. A non-zero script id makes the destructor tell the
    // script engine that the object is going away.
    std::int32_t getScriptId() const { return _scriptId; }
    void setScriptId(std::int32_t id) { _scriptId = id; }
    void* getScriptObject() const { return _scriptObject; }
    void setScriptObject(void* object) { _scriptObject = object; }
    bool isRooted() const { return _rooted; }
    void setRooted(bool rooted) { _rooted = rooted; }

    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref();

private:
    void destroyAtZero();

    std::uint32_t _referenceCount = 1;
    std::uint32_t _objectId = 0;
    std::int32_t _scriptId = 0;
    void* _scriptObject = nullptr;
    bool _rooted = false;
};

} // namespace e2d
