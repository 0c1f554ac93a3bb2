/*
 * Lays out Unicode text with FreeType and draws it into a premultiplied RGBA bitmap. Text is split
 * into paragraphs and then into lines whose widths come from the glyph advances cached in a
 * SizedFont; the resulting Layout is either only measured or drawn glyph by glyph onto a Canvas.
 * Lengths stay in 26.6 fixed point (64 units to a pixel) until they are measured or placed. Font
 * faces are shared between sizes, so the right size must be set on a face before each glyph load.
 */
#include "platform/linux/DeviceTextRenderer.h"

#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "platform/linux/SystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

namespace e2d {

namespace devicetext {

bool endsParagraph(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Space a line may break after; the no-break spaces hold words together.
bool isBreakingSpace(char32_t c)
{
    return StringUtils::isUnicodeSpace(c) && c != 0xA0 && c != 0x2007 && c != 0x202F;
}

bool isInvisibleControl(char32_t c)
{
    return (c < 0x20 && c != U'\t') || (c >= 0x7F && c < 0xA0);
}

// Rounds down for negative values too, where plain division would round towards zero: -1 gives -1,
// -64 gives -1 and -65 gives -2.
int64_t floorDiv64(int64_t v)
{
    return v >= 0 ? v / 64 : -((-v + 63) / 64);
}

// For control characters and paragraph ends the face stays null and visible stays false, and
// drawGlyph relies on visible to skip them. Index 0 on a visible glyph draws the font's own
// missing-glyph shape.
struct GlyphInfo {
    FT_Face face = nullptr;
    FT_UInt index = 0;
    FT_Pos advance = 0; // 26.6 pixels
    bool visible = false;
};

// Faces are shared by every size a text is tried at; setting the size again
// runs the font's hinting set-up, so it is done only when it changes.
bool useSize(FT_Face face, int pixels)
{
    if (face->size && face->size->metrics.y_ppem == pixels && face->size->metrics.x_ppem == pixels)
        return true;
    // A width of 0 tells FreeType to use the height for both directions.
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0;
}

// One text's faces at one pixel size, with the glyphs looked up so far.
class SizedFont {
public:
    SizedFont(FT_Face primary, int pixels) : _primary(primary), _pixels(pixels)
    {
        // Leaving _ok false is how a missing face or a refused size is reported; layOut then
        // returns a layout without lines.
        if (!primary || pixels <= 0 || pixels > Device::kMaxTextFontSize || !useSize(primary, pixels))
            return;
        const FT_Size_Metrics& m = primary->size->metrics;
        _ascender = m.ascender;
        // The descender is negative below the baseline, so subtracting it adds its depth: 768 and
        // -192 give 960, or 15 pixels.
        _lineHeight = m.height > 0 ? m.height : m.ascender - m.descender;
        _ok = _lineHeight > 0;
    }

    bool ok() const { return _ok; }
    int pixels() const { return _pixels; }
    FT_Pos lineHeight() const { return _lineHeight; }
    FT_Pos ascender() const { return _ascender; }

    // Looks a character up once and caches it, failures included. The returned reference stays
    // valid as more glyphs are added, because unordered_map does not move its elements.
    const GlyphInfo& glyph(char32_t c)
    {
        auto found = _glyphs.find(c);
        if (found != _glyphs.end())
            return found->second;
        GlyphInfo info;
        if (!isInvisibleControl(c) && !endsParagraph(c)) {
            // A tab takes the room of one space: there are no tab stops here.
            const char32_t drawn = c == U'\t' ? U' ' : c;
            info.face = _primary;
            info.index = FT_Get_Char_Index(_primary, drawn);
            // Index 0 means the primary font lacks the character. Another font is sought only for
            // characters that leave a mark; for a breaking space the primary's advance is enough.
            if (info.index == 0 && !isBreakingSpace(drawn)) {
                FT_Face other = SystemFonts::faceWithGlyph(drawn);
                if (other && other != _primary && useSize(other, _pixels)) {
                    info.face = other;
                    info.index = FT_Get_Char_Index(other, drawn);
                }
            }
            // The size is set again because another SizedFont may have changed the shared face
            // since. If loading fails, the glyph is cached with no advance and is not drawn.
            if (useSize(info.face, _pixels) && FT_Load_Glyph(info.face, info.index, FT_LOAD_DEFAULT) == 0) {
                info.advance = info.face->glyph->advance.x;
                info.visible = !isBreakingSpace(drawn);
            }
        }
        return _glyphs.emplace(c, info).first->second;
    }

private:
    FT_Face _primary;
    int _pixels;
    bool _ok = false;
    FT_Pos _ascender = 0;
    FT_Pos _lineHeight = 0;
    std::unordered_map<char32_t, GlyphInfo> _glyphs;
};

// A half-open range of indices into the text. Trailing spaces stay inside the range but not in the
// width, and the characters that end a paragraph are in no line.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    FT_Pos width = 0; // without trailing white space
};

struct Layout {
    std::vector<Line> lines;
    FT_Pos width = 0;
    FT_Pos lineHeight = 0;

    float widthInPixels() const { return static_cast<float>(width) / 64.0f; }
    float heightInPixels() const { return static_cast<float>(static_cast<int64_t>(lines.size()) * lineHeight) / 64.0f; }
};

FT_Pos widthOfLine(const std::u32string& text, size_t begin, size_t end, SizedFont& font)
{
    // Trailing spaces are left out so that right-aligned and centred lines are placed by their
    // visible part.
    while (end > begin && isBreakingSpace(text[end - 1]))
        --end;
    FT_Pos width = 0;
    for (size_t i = begin; i < end; ++i)
        width += font.glyph(text[i]).advance;
    return width;
}

// Greedy: take characters while they fit, then break at the last place a
// line may end, or before the character that overflowed when a single word
// fills the line. A line always takes at least one character.
void breakParagraph(const std::u32string& text, size_t begin, size_t end, SizedFont& font, FT_Pos limit,
                    std::vector<Line>& lines)
{
    // An empty paragraph still yields a line, which keeps the height of a blank line between two
    // breaks.
    if (begin == end) {
        lines.push_back({begin, end, 0});
        return;
    }
    size_t start = begin;
    while (start < end) {
        FT_Pos width = 0;
        size_t breakAt = std::string::npos;
        size_t next = end;
        for (size_t i = start; i < end; ++i) {
            const char32_t c = text[i];
            const FT_Pos advance = font.glyph(c).advance;
            if (isBreakingSpace(c)) {
                // Spaces are not tested against the limit, so they may hang over the edge without
                // starting a new line. With 10-pixel characters and a limit of 40, "ab cd"
                // overflows at 'd' and breaks after the space, giving "ab " with width 20, then
                // "cd".
                width += advance;
                breakAt = i + 1;
                continue;
            }
            // A line may break on either side of a CJK character. The place before it is noted
            // ahead of the overflow test, so the character that overflows can itself begin the
            // next line.
            const bool cjk = StringUtils::isCJKUnicode(c);
            if (cjk && i > start)
                breakAt = i;
            if (i > start && width + advance > limit) {
                // Characters between the break and i are measured again as part of the next line.
                // Since next is always beyond start, the outer loop ends.
                next = (breakAt != std::string::npos && breakAt > start) ? breakAt : i;
                break;
            }
            width += advance;
            if (cjk)
                breakAt = i + 1;
        }
        lines.push_back({start, next, widthOfLine(text, start, next, font)});
        start = next;
    }
}

Layout layOut(const std::u32string& text, SizedFont& font, float maxWidth, float maxHeight)
{
    Layout layout;
    if (!font.ok())
        return layout;
    layout.lineHeight = font.lineHeight();
    // Halving the maximum leaves headroom, so adding an advance to the width cannot overflow
    // before the comparison. A maxWidth of 100.5 gives 6432.
    const FT_Pos limit =
        maxWidth > 0.0f ? static_cast<FT_Pos>(std::floor(maxWidth * 64.0f)) : std::numeric_limits<FT_Pos>::max() / 2;
    size_t start = 0;
    const size_t n = text.size();
    // Each pass handles one paragraph, with "\r\n" counted as a single break. "a\n\nb" gives three
    // lines, "a\n" gives one, and empty text gives one empty line.
    while (true) {
        size_t end = start;
        while (end < n && !endsParagraph(text[end]))
            ++end;
        breakParagraph(text, start, end, font, limit, layout.lines);
        if (end >= n)
            break;
        start = end + 1;
        if (text[end] == U'\r' && start < n && text[start] == U'\n')
            ++start;
        if (start >= n)
            break; // a closing line break opens no empty line
    }
    if (maxHeight > 0.0f) {
        // Lines below the box are not laid out, but the first always is.
        const auto fitting = static_cast<size_t>(std::floor(maxHeight * 64.0f / static_cast<float>(layout.lineHeight)));
        layout.lines.resize(std::min(layout.lines.size(), std::max<size_t>(1, fitting)));
    }
    // Measured after the cut, so lines dropped for height do not widen the layout. With a line
    // height of 960, a maxHeight of 50 keeps 3200 / 960, rounded down to 3 lines.
    for (const Line& line : layout.lines)
        layout.width = std::max(layout.width, line.width);
    return layout;
}

struct Fitted {
    Layout layout;
    int fontSize = -1;
    float width = 0.0f;
    float height = 0.0f;
};

// Tries sizes one by one from fontSize downwards until both measures fit. The measures start one
// above the box and the size one above fontSize, so the first pass always runs and tries fontSize
// itself.
Fitted shrink(const std::u32string& text, FT_Face primary, bool wrap, int fontSize, float width, float height)
{
    Fitted best;
    float measuredWidth = width + 1.0f;
    float measuredHeight = height + 1.0f;
    int size = fontSize + 1;
    while (measuredWidth > width || measuredHeight > height) {
        --size;
        // SizedFont refuses size 0, which measures nothing and leads here. Text that does not fit
        // even at size 1 therefore gives an empty layout with fontSize -1, not the smallest
        // attempt.
        if (size < 0) {
            best = Fitted();
            break;
        }
        SizedFont font(primary, size);
        Layout layout =
            layOut(text, font, wrap ? width : DeviceTextRenderer::kUnconstrained, DeviceTextRenderer::kUnconstrained);
        const float w = layout.widthInPixels();
        const float h = layout.heightInPixels();
        if (w <= 0.0f || h <= 0.0f)
            continue;
        // A side given as 0 or less takes the first measured extent and limits the later sizes.
        // With width 0 and height 20, a first measure of 90 x 30 means smaller sizes must fit 90 x
        // 20.
        if (width <= 0.0f)
            width = w;
        if (height <= 0.0f)
            height = h;
        measuredWidth = w;
        measuredHeight = h;
        best.layout = std::move(layout);
        best.fontSize = size;
        best.width = w;
        best.height = h;
        if (size == 0)
            break;
    }
    return best;
}

struct Canvas {
    unsigned char* pixels;
    int width;
    int height;
};

// Source-over onto premultiplied pixels; colour is straight RGBA.
void blendCoverage(Canvas& canvas, const FT_Bitmap& bitmap, int left, int top, const unsigned char colour[4])
{
    // Other pixel modes, such as colour bitmaps, are skipped because the loop below reads only one
    // byte or one bit per pixel.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return;
    const int rows = static_cast<int>(bitmap.rows);
    const int cols = static_cast<int>(bitmap.width);
    const int pitch = bitmap.pitch;
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        // Clipping here and on x keeps writes inside the canvas when the text is larger than the
        // box or a stroke reaches past its edge.
        if (y < 0 || y >= canvas.height)
            continue;
        // A negative pitch means the rows are stored bottom up, so row r from the top is found
        // counting back from the last one.
        const unsigned char* row = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(r) * pitch
                                              : bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - r) * -pitch;
        for (int c = 0; c < cols; ++c) {
            const int x = left + c;
            if (x < 0 || x >= canvas.width)
                continue;
            // Mono bitmaps hold eight pixels a byte, highest bit first: column 10 is bit 5 of byte
            // 1. A set bit counts as full coverage.
            unsigned coverage =
                bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[c] : ((row[c >> 3] >> (7 - (c & 7))) & 1u) * 255u;
            if (coverage == 0)
                continue;
            // Adding 127 rounds to nearest. White at alpha 128 with coverage 128 gives a = 64, so
            // an empty pixel becomes 64 in all four channels. The new part is at most a and the
            // old part at most 255 - a, so the sums fit in a byte.
            const unsigned a = (colour[3] * coverage + 127) / 255;
            const unsigned inverse = 255 - a;
            unsigned char* d =
                canvas.pixels +
                (static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)) * 4;
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<unsigned char>((colour[k] * a + 127) / 255 + (d[k] * inverse + 127) / 255);
            d[3] = static_cast<unsigned char>(a + (d[3] * inverse + 127) / 255);
        }
    }
}

void drawGlyph(Canvas& canvas, const GlyphInfo& glyph, int pixels, int penX, int baseline,
               const unsigned char colour[4], FT_Stroker stroker)
{
    // The glyph is loaded again although its advance is cached, because a face has a single glyph
    // slot that each load overwrites.
    if (!glyph.visible || !useSize(glyph.face, pixels) || FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_DEFAULT) != 0)
        return;
    FT_GlyphSlot slot = glyph.face->glyph;
    if (!stroker) {
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return;
        // bitmap_top counts upwards from the baseline while rows count downwards: baseline 20 and
        // bitmap_top 15 start at row 5.
        blendCoverage(canvas, slot->bitmap, penX + slot->bitmap_left, baseline - slot->bitmap_top, colour);
        return;
    }
    // Bitmap-only glyphs have no outline to stroke.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_Glyph outline = nullptr;
    if (FT_Get_Glyph(slot, &outline) != 0)
        return;
    // The last argument makes each call free the glyph it replaces, so the one FT_Done_Glyph below
    // is enough whichever step fails. The cast to a bitmap glyph is valid only after both succeed.
    if (FT_Glyph_Stroke(&outline, stroker, 1) == 0 &&
        FT_Glyph_To_Bitmap(&outline, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* drawn = reinterpret_cast<FT_BitmapGlyph>(outline);
        blendCoverage(canvas, drawn->bitmap, penX + drawn->left, baseline - drawn->top, colour);
    }
    FT_Done_Glyph(outline);
}

struct Placement {
    float x = 0.0f; // the text rectangle's top left within the bitmap
    float y = 0.0f;
    float width = 0.0f;
    // 2 aligns right and 3 centres; other values align left.
    int horizontal = 1;
};

void drawText(Canvas& canvas, const std::u32string& text, const Layout& layout, SizedFont& font, const Placement& place,
              const unsigned char colour[4], FT_Stroker stroker)
{
    const int64_t top = std::lround(place.y * 64.0f);
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        const Line& line = layout.lines[k];
        const float lineWidth = static_cast<float>(line.width) / 64.0f;
        float x = place.x;
        if (place.horizontal == 2)
            x += place.width - lineWidth;
        else if (place.horizontal == 3)
            x += (place.width - lineWidth) * 0.5f;
        // Each line starts on a whole pixel, but the pen keeps the fractions of the advances, so
        // rounding does not add up along the line.
        int64_t pen = std::lround(x) * 64;
        // Baselines are rounded from the exact position, not from the previous line. With a line
        // height of 992 (15.5 pixels), an ascender of 768 and top 0, they fall at 12, 28 and 43.
        const int64_t baseline26 = top + static_cast<int64_t>(k) * layout.lineHeight + font.ascender();
        const int baseline = static_cast<int>(floorDiv64(baseline26 + 32));
        for (size_t i = line.begin; i < line.end; ++i) {
            const GlyphInfo& glyph = font.glyph(text[i]);
            drawGlyph(canvas, glyph, font.pixels(), static_cast<int>(floorDiv64(pen)), baseline, colour, stroker);
            pen += glyph.advance;
        }
    }
}

// Dimensions arrive as floats from scripts; anything not a positive number
// means "no limit".
unsigned toPixels(float value)
{
    // Written as a negated test so that NaN also gives 0.
    if (!(value > 0.0f))
        return 0;
    // Huge values are caught before the cast, which is undefined for floats out of range. The
    // result, one above the maximum, makes render refuse the box.
    if (value >= static_cast<float>(Device::kMaxTextBitmapSide) + 1.0f)
        return Device::kMaxTextBitmapSide + 1;
    return static_cast<unsigned>(value);
}

} // namespace devicetext

using devicetext::Layout;
using devicetext::SizedFont;

DeviceTextRenderer::Extent DeviceTextRenderer::measure(const std::u32string& text, const std::string& fontName,
                                                       int fontSize, float maxWidth, float maxHeight)
{
    SizedFont font(SystemFonts::face(SystemFonts::find(fontName)), fontSize);
    const Layout layout = devicetext::layOut(text, font, maxWidth, maxHeight);
    Extent extent;
    // There are no lines when the font or size is unusable; the extent then keeps its defaults.
    if (!layout.lines.empty()) {
        extent.width = layout.widthInPixels();
        extent.height = layout.heightInPixels();
        extent.fontSize = fontSize;
    }
    return extent;
}

DeviceTextRenderer::Extent DeviceTextRenderer::shrinkToFit(const std::u32string& text, const std::string& fontName,
                                                           bool wrap, int fontSize, float width, float height)
{
    const devicetext::Fitted fitted =
        devicetext::shrink(text, SystemFonts::face(SystemFonts::find(fontName)), wrap, fontSize, width, height);
    return {fitted.width, fitted.height, fitted.fontSize};
}

Data DeviceTextRenderer::render(const char* text, const FontDefinition& definition, int alignment, int& width,
                                int& height, bool& hasPremultipliedAlpha)
{
    if (!text || !*text) {
        log("Device::getTextureDataForText: no text to draw");
        return Data();
    }
    std::u32string characters;
    if (!StringUtils::UTF8ToUTF32(text, characters)) {
        log("Device::getTextureDataForText: text is not valid UTF-8");
        return Data();
    }
    int fontSize = definition._fontSize;
    if (fontSize <= 0 || fontSize > Device::kMaxTextFontSize) {
        log("Device::getTextureDataForText: font size %d refused (1..%d)", fontSize, Device::kMaxTextFontSize);
        return Data();
    }
    FT_Face primary = SystemFonts::face(SystemFonts::find(definition._fontName, definition._fontNameGiven));
    if (!primary) {
        log("Device::getTextureDataForText: no font can draw \"%s\"", definition._fontName.c_str());
        return Data();
    }
    const unsigned boxWidth = devicetext::toPixels(definition._dimensions.width);
    const unsigned boxHeight = devicetext::toPixels(definition._dimensions.height);
    if (boxWidth > static_cast<unsigned>(Device::kMaxTextBitmapSide) ||
        boxHeight > static_cast<unsigned>(Device::kMaxTextBitmapSide)) {
        log("Device::getTextureDataForText: dimensions %.0f x %.0f refused (at most %d a side)",
            definition._dimensions.width, definition._dimensions.height, Device::kMaxTextBitmapSide);
        return Data();
    }
    // The low four bits place the text horizontally and the next four vertically: 0x32 means
    // horizontal 2 (right) and vertical 3 (centred).
    const int horizontal = alignment & 0x0F;
    const int vertical = (alignment >> 4) & 0x0F;
    const int overflow = definition._overflow;
    const bool wrap = definition._enableWrap;
    const float W = static_cast<float>(boxWidth);
    const float H = static_cast<float>(boxHeight);

    Layout layout;
    float measuredWidth = 0.0f;
    float measuredHeight = 0.0f;
    // Shrinking may change fontSize, and the drawing below must use the size the layout was made
    // with. When nothing fits, the zero measures cause a return before the size of -1 is used.
    if (overflow == 2) {
        devicetext::Fitted fitted = devicetext::shrink(characters, primary, wrap, fontSize, W, H);
        layout = std::move(fitted.layout);
        fontSize = fitted.fontSize;
        measuredWidth = fitted.width;
        measuredHeight = fitted.height;
    } else {
        // Lines always break at the width they are given; only clamping an
        // unwrapped text gives them all the room they want.
        const float constraintWidth = (boxWidth == 0 || (overflow == 1 && !wrap)) ? kUnconstrained : W;
        const float constraintHeight = (boxHeight == 0 || overflow == 1) ? kUnconstrained : H;
        SizedFont font(primary, fontSize);
        layout = devicetext::layOut(characters, font, constraintWidth, constraintHeight);
        measuredWidth = layout.widthInPixels();
        measuredHeight = layout.heightInPixels();
    }
    const float textWidth = std::ceil(measuredWidth);
    const float textHeight = std::ceil(measuredHeight);
    if (!(textWidth > 0.0f) || !(textHeight > 0.0f))
        return Data();

    // A given box side sets the bitmap side even if the text is larger; without one, the bitmap
    // takes the text's size. The check that follows therefore matters for sides taken from the
    // text.
    const int bitmapWidth = boxWidth ? static_cast<int>(boxWidth) : static_cast<int>(textWidth);
    const int bitmapHeight = boxHeight ? static_cast<int>(boxHeight) : static_cast<int>(textHeight);
    if (bitmapWidth > Device::kMaxTextBitmapSide || bitmapHeight > Device::kMaxTextBitmapSide) {
        log("Device::getTextureDataForText: a %d x %d text bitmap refused (at most %d a side)", bitmapWidth,
            bitmapHeight, Device::kMaxTextBitmapSide);
        return Data();
    }

    devicetext::Placement place;
    place.width = textWidth;
    place.horizontal = horizontal;
    // For a bitmap 100 high and text 40 high, centring gives 30 and bottom alignment 60. The
    // offset is negative when the text is larger than the box, and blendCoverage clips the excess.
    if (vertical == 3)
        place.y = (static_cast<float>(bitmapHeight) - textHeight) * 0.5f;
    else if (vertical == 2)
        place.y = static_cast<float>(bitmapHeight) - textHeight;
    if (horizontal == 2)
        place.x = static_cast<float>(bitmapWidth) - textWidth;
    else if (horizontal == 3)
        place.x = (static_cast<float>(bitmapWidth) - textWidth) * 0.5f;

    // Zeroed memory is a fully transparent canvas, which blendCoverage needs because it reads the
    // old pixels.
    const size_t bytes = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight) * 4;
    auto* pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!pixels) {
        log("Device::getTextureDataForText: no memory for a %d x %d text bitmap", bitmapWidth, bitmapHeight);
        return Data();
    }
    devicetext::Canvas canvas{pixels, bitmapWidth, bitmapHeight};
    SizedFont font(primary, fontSize);
    const auto& fill = definition._fontFillColor;
    const unsigned char fillColour[4] = {fill.r, fill.g, fill.b, definition._fontAlpha};
    const auto& stroke = definition._stroke;
    if (stroke._strokeEnabled && stroke._strokeSize > 0.0f) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(SystemFonts::library(), &stroker) == 0) {
            // The outline is strokeSize wide in all, half of it inside the glyph.
            const auto radius = static_cast<FT_Fixed>(std::lround(std::min(stroke._strokeSize, 1024.0f) * 32.0f));
            // The radius is half the stroke in 26.6 units: a stroke size of 3 gives 96, or 1.5
            // pixels to each side.
            FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            const unsigned char strokeColour[4] = {stroke._strokeColor.r, stroke._strokeColor.g, stroke._strokeColor.b,
                                                   stroke._strokeAlpha};
            devicetext::drawText(canvas, characters, layout, font, place, strokeColour, stroker);
            FT_Stroker_Done(stroker);
        }
    }
    // The fill comes after the whole outline, covering its inner half and any part that reaches
    // into neighbouring glyphs. If no stroker could be made, the text is still filled.
    devicetext::drawText(canvas, characters, layout, font, place, fillColour, nullptr);

    // The output parameters are set only on success; the earlier returns leave the caller's values
    // untouched.
    width = bitmapWidth;
    height = bitmapHeight;
    hasPremultipliedAlpha = true;
    Data result;
    // The buffer is handed over here and not freed in this function, so a return added between the
    // allocation and this call would have to free it.
    result.fastSet(pixels, static_cast<std::int64_t>(bytes));
    return result;
}

} // namespace e2d
