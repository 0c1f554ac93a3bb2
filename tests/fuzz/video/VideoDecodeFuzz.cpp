#include "VideoDecodeFuzz.h"

#include "platform/linux/VideoViewDecoder.h"

std::string runVideoDecodeInput(const uint8_t* data, size_t size)
{
    std::string error;
    e2d::VideoViewDecoder::decodeAll(data, size, 64, error);
    // Failing to play is an answer; a picture that does not match its size is a broken bound.
    return error == "picture of the wrong size" ? error : "";
}
