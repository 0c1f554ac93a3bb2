#pragma once
// One fuzz input as bytes a web view's host sends the game, read by the
// game's reader in pieces whose sizes the input's first byte seeds: the
// reader never holds a body past the largest bound of the host's kinds and
// never wants more than its current message needs; every message it gives
// is one the host sends, encodes within its kind's bound and decodes to
// itself; read in other pieces the bytes give the same messages and break
// at the same point; once broken it wants nothing more. Shared by the
// libFuzzer target and the corpus replay test.

#include "platform/linux/webview/WebHostProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace webhostfuzz {

struct Reading {
    std::vector<std::string> messages; // each re-encoded
    std::string broken;
    std::string problem;
};

inline bool sameMessage(const e2d::WebHostMessage& a, const e2d::WebHostMessage& b)
{
    if (a.kind != b.kind || a.u != b.u || a.s != b.s || a.list != b.list)
        return false;
    for (std::size_t i = 0; i < a.f.size(); ++i)
        if (!(a.f[i] == b.f[i]) && !(a.f[i] != a.f[i] && b.f[i] != b.f[i]))
            return false;
    return true;
}

// The largest body of a kind the host sends.
inline std::size_t largestHostBody()
{
    std::size_t most = 0;
    for (std::uint32_t kind = 1; kind < 256; ++kind) {
        const auto* layout = e2d::WebHostProtocol::layoutOf(static_cast<e2d::WebHostKind>(kind));
        if (layout && !layout->fromGame)
            most = std::max(most, layout->maxBody());
    }
    return most;
}

inline Reading readInPieces(const std::uint8_t* data, std::size_t size, std::size_t piece)
{
    Reading reading;
    e2d::WebHostProtocol reader(false);
    std::size_t at = 0;
    while (at < size) {
        const std::size_t want = reader.want();
        if (want == 0) {
            reading.problem = "the reader wants nothing while it is not broken";
            return reading;
        }
        const std::size_t count = std::min({want, piece, size - at});
        std::copy(data + at, data + at + count, reader.space());
        at += count;
        if (!reader.filled(count)) {
            reading.broken = reader.why();
            if (reader.want() != 0 || reader.filled(0)) {
                reading.problem = "a broken reader went on";
                return reading;
            }
            break;
        }
        if (reader.mostHeld() > largestHostBody()) {
            reading.problem = "the reader held " + std::to_string(reader.mostHeld()) + " bytes";
            return reading;
        }
        e2d::WebHostMessage message;
        if (!reader.take(message))
            continue;
        const auto* layout = e2d::WebHostProtocol::layoutOf(message.kind);
        if (!layout || layout->fromGame) {
            reading.problem = "the game's reader gave a message the host never sends";
            return reading;
        }
        const std::string encoded = e2d::WebHostProtocol::encode(message);
        if (encoded.size() - e2d::WebHostProtocol::kHeaderBytes > layout->maxBody()) {
            reading.problem = std::string("a ") + layout->name + " message encodes past its bound";
            return reading;
        }
        e2d::WebHostMessage again;
        std::string why;
        if (!e2d::WebHostProtocol::decode(message.kind,
                                          reinterpret_cast<const std::uint8_t*>(encoded.data()) +
                                              e2d::WebHostProtocol::kHeaderBytes,
                                          encoded.size() - e2d::WebHostProtocol::kHeaderBytes, again, why) ||
            !sameMessage(message, again)) {
            reading.problem = std::string("a ") + layout->name + " message does not decode to itself: " + why;
            return reading;
        }
        reading.messages.push_back(encoded);
    }
    return reading;
}

inline std::string runWebHostProtocolInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return "";
    const std::size_t piece = 1 + data[0] % 61;
    const Reading pieces = readInPieces(data + 1, size - 1, piece);
    if (!pieces.problem.empty())
        return pieces.problem;
    const Reading whole = readInPieces(data + 1, size - 1, size);
    if (!whole.problem.empty())
        return whole.problem;
    if (pieces.messages != whole.messages || pieces.broken != whole.broken)
        return "the messages depend on how the bytes were cut";
    return "";
}

} // namespace webhostfuzz
