#pragma once
// An owned byte buffer: the unit of whole-file reads, images and script
// sources. The buffer comes from the C allocator so that decoders and file
// loaders can hand over what they malloc'ed without a copy.

#include <cstdint>

namespace e2d {

class Data {
public:
    // Shared read-only empty buffer.
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    // Frees this buffer, then takes the other's; the other is left null.
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    std::int64_t getSize() const { return _size; }

    // Frees the current buffer, then copies size bytes (null when size <= 0).
    void copy(const unsigned char* bytes, std::int64_t size);
    // Adopts a malloc'ed buffer without copying; Data frees it from now on.
    void fastSet(unsigned char* bytes, std::int64_t size);
    void clear();
    // Null when the pointer is null or the size is not positive.
    bool isNull() const;
    // Gives up the buffer without freeing it (the caller frees it with free)
    // and becomes null. size, when given, receives the size.
    unsigned char* takeBuffer(std::int64_t* size = nullptr);

private:
    unsigned char* _bytes = nullptr;
    std::int64_t _size = 0;
};

} // namespace e2d
