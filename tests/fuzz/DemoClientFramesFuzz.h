#pragma once
// One fuzz input through the demo server's frame reader and rules: the first
// byte picks the size of the pieces the rest arrives in, each frame goes to
// the rules. Returns what broke a bound, or "".

#include "ClientFrameReader.h"
#include "DemoServer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

inline std::string runDemoClientFramesInput(const uint8_t* data, size_t size)
{
    e2d::ClientFrameReader reader;
    e2d::DemoServer rules(3);
    if (size == 0)
        return "";
    const size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    for (size_t at = 0; at < size; at += piece) {
        reader.feed(data + at, std::min(piece, size - at));
        e2d::ClientFrame frame;
        while (reader.next(frame)) {
            if (frame.body.size() + e2d::ClientFrameReader::kHeaderFields > e2d::ClientFrameReader::kMaxFrameLength)
                return "a body of " + std::to_string(frame.body.size()) + " bytes got through";
            std::string why;
            for (const auto& out : rules.onFrame(frame, &why))
                if (out.size() < 14)
                    return "an answer shorter than its header";
        }
        if (reader.buffered() > 2 + e2d::ClientFrameReader::kMaxFrameLength + piece)
            return "the reader kept " + std::to_string(reader.buffered()) + " bytes";
        if (reader.malformed())
            break;
    }
    return "";
}
