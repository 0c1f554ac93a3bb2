#pragma once

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <string>
#include <vector>

namespace e2d {

// Text forms in which property lists store geometry: {x,y} for points and
// sizes, {{x,y},{w,h}} for rectangles. None of these fail: malformed text
// reads as zero. Numbers keep at most 7 digits after the decimal point.

// Splits the first {a,b} of text into exactly two non-empty pieces (no
// trimming). False, with pieces cleared, when the text has no such form.
bool splitWithForm(const std::string& text, std::vector<std::string>& pieces);

Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

} // namespace e2d
