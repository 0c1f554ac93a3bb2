#pragma once
// Byte buffer of fixed capacity through which game packets and binary game
// files pass. One position serves reads and writes; numbers are little-endian
// and unaligned. Scripts use it directly, so nothing here fails loudly: a read
// past the valid bytes yields 0 or "", a write that does not fit is dropped.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace e2d {

class MyByteArray final {
public:
    static constexpr int kDefaultCapacity = 36864;

    MyByteArray();
    ~MyByteArray();
    MyByteArray(const MyByteArray&) = delete;
    MyByteArray& operator=(const MyByteArray&) = delete;

    // Null for a negative capacity (logged).
    static std::unique_ptr<MyByteArray> create(int capacity);
    // Owns a copy; null when len is 0.
    static std::unique_ptr<MyByteArray> create(const void* data, size_t len);

    // Loads one packet: empties the array, then copies len bytes when they fit.
    void setBytes(const void* data, size_t len);
    void clean();

    virtual int getBytesLen() const { return _length; }
    int getBytesAvailable() const;
    int getBytesPos() const;
    void setPos(int pos);
    int getCapacity() const { return _capacity; }
    const uint8_t* getData() const { return _data; }

    int8_t readMyBytes();
    uint8_t readUByte();
    int16_t readShort();
    uint16_t readUShort();
    int32_t readInt();
    uint32_t readUInt();
    float readFloat();
    double readDouble();

    void writeByte(int8_t v);
    void writeUByte(uint8_t v);
    void writeShort(int16_t v);
    void writeUShort(uint16_t v);
    void writeInt(int32_t v);
    void writeUInt(uint32_t v);
    void writeFloat(float v);
    void writeDouble(double v);

    std::string readString();
    std::string readStringByLen(int len);
    void writeString(const char* s);
    void writeString(const std::string& s);
    void writeStringByLen(const std::string& s, int len);

    // Writes the 8-byte client header and then the whole valid content into
    // out, which must hold getBytesLen() + 8 bytes. Returns that size.
    int packHeader(uint8_t* out, uint16_t msgId, uint16_t extra, uint16_t headerType) const;

private:
    explicit MyByteArray(int capacity);
    bool readRaw(void* dst, int width);
    void writeRaw(const void* src, int width);

    int _length = 0;
    int _position = 0;
    uint8_t* _data = nullptr;
    int _capacity = 0;
};

} // namespace e2d
