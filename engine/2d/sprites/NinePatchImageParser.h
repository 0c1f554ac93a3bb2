#pragma once
// Reads the marker runs of a nine-patch image (a PNG named *.9.png whose top
// row and left column mark the stretchable columns and rows) and turns them
// into the cap-inset rectangle, in points, that a texture records.

#include "math/Rect.h"

#include <string>

namespace e2d {

class Image;

class NinePatchImageParser {
public:
    NinePatchImageParser() = default;
    // The image is not owned and must outlive the parse.
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser() = default;

    // Longer than 6 characters and ending in ".9.png", letter case included.
    static bool isNinePatchImage(const std::string& filepath);

    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    // Only RGBA8888 images are read, and never outside the image: a frame
    // reaching past it is clipped to it. A frame with a number that is not
    // finite, a negative one, an origin past the image or a side longer than
    // the image's longer side is refused with a log line. Anything refused
    // gives a zero rectangle.
    Rect parseCapInset() const;

private:
    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

} // namespace e2d
