#include "2d/sprites/NinePatchImageParser.h"

#include "base/Log.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/images/Image.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace e2d {

namespace {

// Start and end of the first opaque run along n pixels whose alpha alphaAt
// gives; a run still open at the last pixel ends with the line.
template <typename AlphaAt> std::pair<int, int> ninePatchRun(int n, AlphaAt alphaAt)
{
    if (n <= 0)
        return {0, 0};
    int previous = alphaAt(0);
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int alpha = alphaAt(i);
        if (alpha != previous) {
            if (alpha == 0)
                return {start, i};
            start = i;
        }
        previous = alpha;
    }
    return {start, previous == 0 ? start : n};
}

// A frame comes from a sheet file: its numbers are only turned into pixel
// positions once they are finite and within the image, so that no
// conversion can overflow. Origins may lie on the far edge (nothing to read
// there) and sizes may reach past the image (the lines are clipped).
bool ninePatchFrameFits(const Rect& frame, int imageW, int imageH)
{
    const float longest = static_cast<float>(std::max(imageW, imageH));
    auto within = [](float v, float limit) { return std::isfinite(v) && v >= 0.0f && v <= limit; };
    return within(frame.origin.x, static_cast<float>(imageW)) && within(frame.origin.y, static_cast<float>(imageH)) &&
           within(frame.size.width, longest) && within(frame.size.height, longest);
}

} // namespace

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _imageFrame(frame), _isRotated(rotated)
{
}

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath)
{
    static const std::string kSuffix = ".9.png";
    return filepath.size() > kSuffix.size() &&
           filepath.compare(filepath.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

Rect NinePatchImageParser::parseCapInset() const
{
    if (!_image || !_image->getData())
        return Rect();
    if (_image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888) {
        log("NinePatchImageParser: \"%s\" is not RGBA8888; no cap insets read", _image->getFilePath().c_str());
        return Rect();
    }
    const int imageW = _image->getWidth(), imageH = _image->getHeight();
    if (!ninePatchFrameFits(_imageFrame, imageW, imageH)) {
        log("NinePatchImageParser: \"%s\": frame (%g, %g, %g, %g) is not inside the %d x %d image; no cap insets read",
            _image->getFilePath().c_str(), double(_imageFrame.origin.x), double(_imageFrame.origin.y),
            double(_imageFrame.size.width), double(_imageFrame.size.height), imageW, imageH);
        return Rect();
    }
    const unsigned char* pixels = _image->getData();
    const int x = static_cast<int>(_imageFrame.origin.x), y = static_cast<int>(_imageFrame.origin.y);
    const int w = static_cast<int>(_imageFrame.size.width), h = static_cast<int>(_imageFrame.size.height);
    auto alpha = [&](int px, int py) { return int(pixels[(static_cast<size_t>(py) * imageW + px) * 4 + 3]); };

    // Lines are clipped to the image so a frame reaching past it reads nothing outside.
    const int rowLength = _isRotated ? h : w;
    int rowCount = (y >= 0 && y < imageH && x >= 0) ? std::min(rowLength, imageW - x) : 0;
    const int column = _isRotated ? x + h - 1 : x;
    const int columnLength = _isRotated ? w : h;
    int columnCount = (column >= 0 && column < imageW && y >= 0) ? std::min(columnLength, imageH - y) : 0;
    rowCount = std::max(rowCount, 0);
    columnCount = std::max(columnCount, 0);

    const auto rowRun = ninePatchRun(rowCount, [&](int i) { return alpha(x + i, y); });
    const auto columnRun = ninePatchRun(columnCount, [&](int i) { return alpha(column, y + i); });

    Rect insets;
    if (!_isRotated) {
        insets = Rect(float(rowRun.first), float(columnRun.first), float(rowRun.second - rowRun.first),
                      float(columnRun.second - columnRun.first));
    } else {
        insets = Rect(float(columnRun.first), float(h - rowRun.second), float(columnRun.second - columnRun.first),
                      float(rowRun.second - rowRun.first));
    }
    const float scale = RenderEnvironment::contentScaleFactor();
    if (scale > 0) {
        insets.origin.x /= scale;
        insets.origin.y /= scale;
        insets.size.width /= scale;
        insets.size.height /= scale;
    }
    return insets;
}

} // namespace e2d
