#include "world/FrameData.h"

FrameData::FrameData(int32_t binId, int32_t height, uint8_t dirCount, std::vector<uint8_t> framesPerKeyFrame)
    : binId_(binId), dirCount_(dirCount), framesPerKeyFrame_(std::move(framesPerKeyFrame)), height_(height)
{
    unsigned total = 0;
    for (uint8_t n : framesPerKeyFrame_)
        total += n;
    frameCount_ = static_cast<uint16_t>(total);
    frames_.assign(size_t(dirCount_) * frameCount_, Record{});
}

void FrameData::setKeyFrame(int direction, int keyFrame, const Record& values)
{
    if (direction < 0 || direction >= dirCount_ || keyFrame < 0 ||
        keyFrame >= static_cast<int>(framesPerKeyFrame_.size()))
        return;
    unsigned first = 0;
    for (int k = 0; k < keyFrame; ++k)
        first += framesPerKeyFrame_[static_cast<size_t>(k)];
    const size_t row = size_t(direction) * frameCount_;
    for (unsigned f = 0; f < framesPerKeyFrame_[static_cast<size_t>(keyFrame)]; ++f)
        frames_[row + first + f] = values;
}

int FrameData::GetValue(int direction, int frame, int field) const
{
    if (direction < 0 || (direction & 0xFF) >= dirCount_)
        return 0;
    if (frame < 0 || (frame & 0xFFFF) >= frameCount_)
        return 0;
    if (field < 0 || field >= kFieldCount)
        return 0;
    return frames_[size_t(direction & 0xFF) * frameCount_ + size_t(frame & 0xFFFF)][static_cast<size_t>(field)];
}
