#pragma once
// The byte sink a whole-file read fills: it is told the size first, then the
// bytes are read straight into it, so strings and Data need no extra copy.

#include "base/Data.h"

#include <cstdlib>
#include <string>

namespace e2d {

class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(size_t size) = 0;
    // First byte, or null when there is none.
    virtual void* buffer() const = 0;
};

template <typename T> class ResizableBufferAdapter;

// Resizes the string to exactly the size; new bytes are zero.
template <> class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* target) : _target(target) {}
    void resize(size_t size) override { _target->resize(size); }
    void* buffer() const override { return _target->empty() ? nullptr : &(*_target)[0]; }

private:
    std::string* _target;
};

// Grows the Data's block when the size is larger and never shrinks it; a
// failed reallocation leaves the Data as it was. A caller that needs the
// exact size afterwards must set it itself.
template <> class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* target) : _target(target) {}
    void resize(size_t size) override
    {
        if (static_cast<size_t>(_target->getSize()) >= size)
            return;
        auto* block = static_cast<unsigned char*>(std::realloc(_target->getBytes(), size));
        if (!block)
            return;
        // realloc has already released the old block (or grown it in
        // place): the Data gives it up without freeing it again.
        _target->takeBuffer();
        _target->fastSet(block, static_cast<int64_t>(size));
    }
    void* buffer() const override { return _target->getBytes(); }

private:
    Data* _target;
};

} // namespace e2d
