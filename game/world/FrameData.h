#pragma once
// Frame rectangles and offsets of one sprite sheet: per direction and frame,
// seven signed 16-bit values (x, y, width, height, offset x term, offset y
// term, rotation marker; 2 = stored rotated). Key frames are expanded when
// loaded, so a lookup is two indexings.

#include <array>
#include <cstdint>
#include <vector>

namespace e2d {

class FrameData {
public:
    static constexpr int kFieldCount = 7;
    using Record = std::array<int16_t, kFieldCount>;

    FrameData() = default;
    FrameData(int32_t binId, int32_t height, uint8_t dirCount, std::vector<uint8_t> framesPerKeyFrame);
    virtual ~FrameData() = default;

    // 0 for a direction, frame or field out of range.
    virtual int GetValue(int direction, int frame, int field) const;

    int32_t BinID() const { return _binId; }
    uint8_t FileID() const { return _fileId; }
    uint8_t DirCount() const { return _dirCount; }
    uint8_t KeyFrameCount() const { return static_cast<uint8_t>(_framesPerKeyFrame.size()); }
    uint8_t Rotated() const { return _rotated; }
    uint16_t FrameCount() const { return _frameCount; }
    int32_t getHight() const { return _height; }
    const std::vector<uint8_t>& framesPerKeyFrame() const { return _framesPerKeyFrame; }

    // Writes the values of key frame k of a direction into its frames.
    void setKeyFrame(int direction, int keyFrame, const Record& values);

private:
    int32_t _binId = 0;
    uint8_t _fileId = 0;
    uint8_t _dirCount = 0;
    std::vector<uint8_t> _framesPerKeyFrame;
    uint8_t _rotated = 0;
    // _dirCount rows of _frameCount records, row-major.
    std::vector<Record> _frames;
    uint16_t _frameCount = 0;
    int32_t _height = 0;
};

} // namespace e2d
