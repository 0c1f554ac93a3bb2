#pragma once
// Cuts the client's byte stream into frames: a 16-bit little-endian length
// (the bytes after it, at least the 6 of the header), header type, message
// id, extra value, then the body. Every size is bounded before anything is
// kept: a length outside 6 .. kMaxFrameLength marks the stream malformed and
// the reader takes nothing more from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

struct ClientFrame {
    uint16_t type = 0;
    uint16_t id = 0;
    uint16_t extra = 0;
    std::vector<uint8_t> body;
};

class ClientFrameReader {
public:
    // Largest length field taken (header fields and body); no client message
    // of the demo comes near it.
    static constexpr size_t kMaxFrameLength = 4096;
    static constexpr size_t kHeaderFields = 6;

    // Adds received bytes; false once the stream is malformed.
    bool feed(const uint8_t* data, size_t size);
    // The next whole frame, if one is buffered.
    bool next(ClientFrame& out);

    bool malformed() const { return _malformed; }
    const std::string& error() const { return _error; }
    size_t buffered() const { return _pending.size() - _start; }

private:
    std::vector<uint8_t> _pending;
    size_t _start = 0;
    bool _malformed = false;
    std::string _error;
};

} // namespace e2d
