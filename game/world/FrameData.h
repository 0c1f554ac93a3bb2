#pragma once
// Frame rectangles and offsets of one sprite sheet: per direction and frame,
// seven signed 16-bit values (x, y, width, height, offset x term, offset y
// term, rotation marker; 2 = stored rotated). Key frames are expanded when
// loaded, so a lookup is two indexings.

#include <array>
#include <cstdint>
#include <vector>

class FrameData {
public:
    static constexpr int kFieldCount = 7;
    using Record = std::array<int16_t, kFieldCount>;

    FrameData() = default;
    FrameData(int32_t binId, int32_t height, uint8_t dirCount, std::vector<uint8_t> framesPerKeyFrame);
    virtual ~FrameData() = default;

    // 0 for a direction, frame or field out of range.
    virtual int GetValue(int direction, int frame, int field) const;

    int32_t BinID() const { return binId_; }
    uint8_t FileID() const { return fileId_; }
    uint8_t DirCount() const { return dirCount_; }
    uint8_t KeyFrameCount() const { return static_cast<uint8_t>(framesPerKeyFrame_.size()); }
    uint8_t Rotated() const { return rotated_; }
    uint16_t FrameCount() const { return frameCount_; }
    int32_t getHight() const { return height_; }
    const std::vector<uint8_t>& framesPerKeyFrame() const { return framesPerKeyFrame_; }

    // Writes the values of key frame k of a direction into its frames.
    void setKeyFrame(int direction, int keyFrame, const Record& values);

private:
    int32_t binId_ = 0;
    uint8_t fileId_ = 0;
    uint8_t dirCount_ = 0;
    std::vector<uint8_t> framesPerKeyFrame_;
    uint8_t rotated_ = 0;
    // dirCount_ rows of frameCount_ records, row-major.
    std::vector<Record> frames_;
    uint16_t frameCount_ = 0;
    int32_t height_ = 0;
};
