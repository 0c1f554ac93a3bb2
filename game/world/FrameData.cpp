/*
 * Stores key frames expanded to one record per frame, so setKeyFrame does the repeating and
 * GetValue only indexes.
 */
#include "world/FrameData.h"

namespace e2d {

FrameData::FrameData(int32_t binId, int32_t height, uint8_t dirCount, std::vector<uint8_t> framesPerKeyFrame)
    : _binId(binId), _dirCount(dirCount), _framesPerKeyFrame(std::move(framesPerKeyFrame)), _height(height)
{
    unsigned total = 0;
    for (uint8_t n : _framesPerKeyFrame)
        total += n;
    // Fits for loaded files: at most 255 key frames of 255 frames, 65025.
    _frameCount = static_cast<uint16_t>(total);
    _frames.assign(size_t(_dirCount) * _frameCount, Record{});
}

void FrameData::setKeyFrame(int direction, int keyFrame, const Record& values)
{
    if (direction < 0 || direction >= _dirCount || keyFrame < 0 ||
        keyFrame >= static_cast<int>(_framesPerKeyFrame.size()))
        return;
    // With lengths 2, 3, 1, key frame 1 starts at frame 2; in direction 2 the row starts at 12, so
    // records 14 to 16 are written.
    unsigned first = 0;
    for (int k = 0; k < keyFrame; ++k)
        first += _framesPerKeyFrame[static_cast<size_t>(k)];
    const size_t row = size_t(direction) * _frameCount;
    for (unsigned f = 0; f < _framesPerKeyFrame[static_cast<size_t>(keyFrame)]; ++f)
        _frames[row + first + f] = values;
}

int FrameData::GetValue(int direction, int frame, int field) const
{
    // Only the low 8 bits count, in the check and the index alike.
    if (direction < 0 || (direction & 0xFF) >= _dirCount)
        return 0;
    if (frame < 0 || (frame & 0xFFFF) >= _frameCount)
        return 0;
    if (field < 0 || field >= kFieldCount)
        return 0;
    return _frames[size_t(direction & 0xFF) * _frameCount + size_t(frame & 0xFFFF)][static_cast<size_t>(field)];
}

} // namespace e2d
