/*
 * Parses brace-delimited text into points, sizes and rectangles. splitWithForm handles the syntax
 * and yields two raw pieces, which the readers pass to utils::atof and narrow to float. A
 * rectangle is cut at the comma between its two inner forms and each half goes through the same
 * splitter, so the pair syntax is defined in one place.
 */
#include "math/GeometryText.h"

#include "math/DecimalText.h"

namespace e2d {

bool splitWithForm(const std::string& text, std::vector<std::string>& pieces)
{
    pieces.clear();
    if (text.empty())
        return false;

    // Text around the form is ignored: "a{1,2}b" splits into "1" and "2". "}{1,2}" fails, because
    // its first "}" stands before the "{".
    const size_t left = text.find('{');
    const size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || right < left)
        return false;

    const std::string inner = text.substr(left + 1, right - left - 1);
    // right is the first "}", so the brace this search can meet is a nested "{": "{{1,2}" leaves
    // "{1,2" and is refused.
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos)
        return false;

    size_t start = 0;
    for (;;) {
        const size_t comma = inner.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(inner.substr(start));
            break;
        }
        pieces.push_back(inner.substr(start, comma - start));
        start = comma + 1;
    }

    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

Vec2 PointFromString(const std::string& text)
{
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces))
        return Vec2::ZERO;
    return Vec2(static_cast<float>(utils::atof(pieces[0].c_str())), static_cast<float>(utils::atof(pieces[1].c_str())));
}

Size SizeFromString(const std::string& text)
{
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces))
        return Size::ZERO;
    return Size(static_cast<float>(utils::atof(pieces[0].c_str())), static_cast<float>(utils::atof(pieces[1].c_str())));
}

Rect RectFromString(const std::string& text)
{
    if (text.empty())
        return Rect::ZERO;

    const size_t left = text.find('{');
    size_t right = text.find('}');
    // The rectangle closes at the third "}": point, size, then the outer form.
    for (int i = 0; i < 2 && right != std::string::npos; ++i)
        right = text.find('}', right + 1);
    if (left == std::string::npos || right == std::string::npos || right < left)
        return Rect::ZERO;

    const std::string content = text.substr(left + 1, right - left - 1);
    // For "{{1,2},{3,4}}" content is "{1,2},{3,4}": its first "}" is at 4 and the next comma at 5,
    // giving "{1,2}" and "{3,4}". Searching for the comma from index 0 would stop inside the
    // point.
    size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return Rect::ZERO;
    pointEnd = content.find(',', pointEnd);
    if (pointEnd == std::string::npos)
        return Rect::ZERO;

    std::vector<std::string> pointPieces;
    std::vector<std::string> sizePieces;
    if (!splitWithForm(content.substr(0, pointEnd), pointPieces) ||
        !splitWithForm(content.substr(pointEnd + 1), sizePieces))
        return Rect::ZERO;

    return Rect(static_cast<float>(utils::atof(pointPieces[0].c_str())),
                static_cast<float>(utils::atof(pointPieces[1].c_str())),
                static_cast<float>(utils::atof(sizePieces[0].c_str())),
                static_cast<float>(utils::atof(sizePieces[1].c_str())));
}

} // namespace e2d
