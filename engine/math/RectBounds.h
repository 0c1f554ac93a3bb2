#pragma once

#include "math/Rect.h"

#include <algorithm>

namespace e2d {

// The smallest box holding every rectangle added so far; the zero rectangle
// until the first one.
class RectBounds {
public:
    void add(float minX, float minY, float maxX, float maxY)
    {
        if (_empty) {
            _minX = minX;
            _minY = minY;
            _maxX = maxX;
            _maxY = maxY;
            _empty = false;
            return;
        }
        _minX = std::min(_minX, minX);
        _minY = std::min(_minY, minY);
        _maxX = std::max(_maxX, maxX);
        _maxY = std::max(_maxY, maxY);
    }
    void add(const Rect& rect) { add(rect.getMinX(), rect.getMinY(), rect.getMaxX(), rect.getMaxY()); }

    bool empty() const { return _empty; }
    Rect rect() const { return Rect(_minX, _minY, _maxX - _minX, _maxY - _minY); }

private:
    float _minX = 0.0f, _minY = 0.0f, _maxX = 0.0f, _maxY = 0.0f;
    bool _empty = true;
};

} // namespace e2d
