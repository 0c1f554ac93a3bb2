// Line layout of Label: breaking the text into lines by word or by
// character, the per-line offsets from the alignments and the downward
// font-size search of the SHRINK overflow. Pen positions run in pixels and
// are divided by the content scale factor into the points written out.

#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontFNT.h"
#include "2d/text/Label.h"
#include "base/StringUtils.h"

#include <algorithm>
#include <unordered_map>

namespace e2d {

namespace {

float labelContentScale()
{
    // The factor is used as a divisor throughout the layout, so a zero or negative value is
    // replaced by 1.
    const float csf = Director::getInstance()->getContentScaleFactor();
    return csf > 0 ? csf : 1.0f;
}

} // namespace

// Computes the factor from the font file's size to the requested one. A requested size of 24 at
// content scale 2 with a file made for 32 gives 24 * 2 / 32 = 1.5. The other label types keep 1.
void Label::refreshFontScale()
{
    _bmfontScale = 1.0f;
    if (_currentLabelType != LabelType::BMFONT || !_fontAtlas)
        return;
    if (auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont())) {
        const int configured = font->getConfiguredFontSize();
        // A font file without a size cannot be rescaled.
        if (configured > 0)
            _bmfontScale = _bmFontSize * labelContentScale() / static_cast<float>(configured);
    }
}

// Characters that draw nothing still get an entry, so that an index in `_lettersInfo` is also the
// index in the text.
void Label::recordSkippedLetter(int index, char32_t code)
{
    if (index >= static_cast<int>(_lettersInfo.size()))
        _lettersInfo.resize(static_cast<std::size_t>(index) + 1);
    LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
    info.utf32Char = code;
    info.valid = false;
}

// Stores the position in points, before any alignment offset. The letter counts as valid only if
// the atlas knows it and marks its definition valid.
void Label::recordPlacedLetter(const Vec2& position, char32_t code, int index, int line)
{
    if (index >= static_cast<int>(_lettersInfo.size()))
        _lettersInfo.resize(static_cast<std::size_t>(index) + 1);
    LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
    FontLetterDefinition def;
    info.lineIndex = line;
    info.utf32Char = code;
    info.valid = letterDefinition(code, def) && def.valid;
    info.positionX = position.x;
    info.positionY = position.y;
    info.atlasIndex = -1;
}

bool Label::layoutByMode()
{
    // Keeping words together matters only with a width limit; without one, or when breaks inside
    // words are allowed, each character is its own token.
    if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces)
        return layoutLinesByWord();
    return layoutLinesByChar();
}

bool Label::layoutLinesByWord()
{
    return layoutLines(&Label::wordTokenLength);
}

bool Label::layoutLinesByChar()
{
    return layoutLines(&Label::charTokenLength);
}

// Returns how many characters from `start` must stay on one line. CJK characters, spaces, newlines
// and unknown characters stand alone. The result is at least 1.
int Label::wordTokenLength(const std::u32string& text, int start, int length) const
{
    const char32_t first = text[static_cast<std::size_t>(start)];
    FontLetterDefinition def;
    if (StringUtils::isCJKUnicode(first) || StringUtils::isUnicodeSpace(first) || first == U'\n' ||
        !letterDefinition(first, def))
        return 1;
    const float csf = labelContentScale();
    float x = def.xAdvance * _bmfontScale + _additionalKerning;
    int count = 1;
    for (int i = start + 1; i < length; ++i) {
        const char32_t c = text[static_cast<std::size_t>(i)];
        if (!letterDefinition(c, def))
            break;
        const float letterX = (x + def.offsetX * _bmfontScale) / csf;
        // A word wider than a whole line is cut into pieces. With a limit of 100 and letters 30
        // wide, the fourth would end at 120, so the token has 3 letters and a word of 7 becomes 3,
        // 3 and 1.
        if (_maxLineWidth > 0 && letterX + def.width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(c))
            break;
        if (c == U'\n' || StringUtils::isUnicodeSpace(c) || StringUtils::isCJKUnicode(c))
            break;
        x += def.xAdvance * _bmfontScale + _additionalKerning;
        ++count;
    }
    return count;
}

// Places the text token by token. `penX` and `penY` run in pixels, with y falling from 0. A
// token's extents are kept in local copies and taken over only once the whole token fits. Line
// widths are appended, so `_linesWidth` must be empty on entry.
bool Label::layoutLines(TokenLength tokenLength)
{
    const int n = getStringLength();
    const float csf = labelContentScale();
    const float spacing = _lineSpacing * csf;
    refreshFontScale();
    const float lineAdvance = _lineHeight * _bmfontScale + spacing;

    int line = 0;
    float penY = 0;
    float penX = 0;
    float lineRight = 0;
    float longest = 0;
    float highest = 0;
    float lowest = 0;
    bool advanceNext = true;

    int index = 0;
    while (index < n) {
        const char32_t code = _utf32Text[static_cast<std::size_t>(index)];
        if (code == U'\n') {
            _linesWidth.push_back(lineRight);
            recordSkippedLetter(index, code);
            penY -= lineAdvance;
            ++line;
            ++index;
            penX = 0;
            lineRight = 0;
            continue;
        }
        // At least one character per round, or the loop would not move on.
        const int t = std::max(1, (this->*tokenLength)(_utf32Text, index, n));
        float x = penX;
        float tokenHighest = highest;
        float tokenLowest = lowest;
        float tokenRight = lineRight;
        bool broke = false;
        for (int k = index; k < index + t && k < n; ++k) {
            const char32_t c = _utf32Text[static_cast<std::size_t>(k)];
            FontLetterDefinition def;
            if (c == U'\r') {
                recordSkippedLetter(k, c);
                continue;
            }
            if (c == U'\b') {
                recordSkippedLetter(k, c);
                // The letter after a backspace is placed but does not move the pen, so the
                // following one lands on the same spot. It also cannot cause a line break.
                advanceNext = false;
                continue;
            }
            if (!letterDefinition(c, def)) {
                recordSkippedLetter(k, c);
                continue;
            }
            const float letterX = (x + def.offsetX * _bmfontScale) / csf;
            // `penX > 0` keeps a token at the start of a line from breaking again; without it an
            // over-wide token would be retried forever. Spaces may run past the edge.
            if (_enableWrap && _maxLineWidth > 0 && penX > 0 && letterX + def.width * _bmfontScale > _maxLineWidth &&
                !StringUtils::isUnicodeSpace(c) && advanceNext) {
                _linesWidth.push_back(lineRight);
                penY -= lineAdvance;
                ++line;
                penX = 0;
                lineRight = 0;
                broke = true;
                break;
            }
            const float letterY = (penY - def.offsetY * _bmfontScale) / csf;
            recordPlacedLetter(Vec2(letterX, letterY), c, k, line);
            if (advanceNext) {
                // The kerning of a pair is stored at its second letter, so the entry for k + 1 is
                // added behind letter k.
                if (!_horizontalKernings.empty() && k < n - 1 &&
                    static_cast<std::size_t>(k + 1) < _horizontalKernings.size())
                    x += static_cast<float>(_horizontalKernings[static_cast<std::size_t>(k + 1)]);
                x += def.xAdvance * _bmfontScale + _additionalKerning;
                tokenRight = x / csf;
            }
            advanceNext = true;
            tokenHighest = std::max(tokenHighest, letterY);
            tokenLowest = std::min(tokenLowest, letterY - def.height * _bmfontScale);
        }
        // Letters already recorded for this token are overwritten in the second round, as they
        // keep their indices.
        if (broke)
            continue; // the same token again, on the new line
        penX = x;
        lineRight = tokenRight;
        highest = std::max(highest, tokenHighest);
        lowest = std::min(lowest, tokenLowest);
        longest = std::max(longest, lineRight);
        index += t;
    }
    _linesWidth.push_back(lineRight);
    _numberOfLines = line + 1;
    // In points: 3 lines of 40 pixels at content scale 2 give 60, and two gaps of 5 make it 70.
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * _bmfontScale / csf;
    if (_numberOfLines > 1)
        _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;

    // A dimension given by the user wins; zero or less means that side follows the text.
    Size size(_labelWidth, _labelHeight);
    if (_labelWidth <= 0)
        size.width = longest;
    if (_labelHeight <= 0)
        size.height = _textDesiredHeight;
    setContentSize(size);

    // Top and bottom are widened for glyphs that leave the line box. With a height of 70, a
    // highest point of 3 gives a top of 73 and a lowest point of -75 gives a bottom of -5.
    _tailoredTopY = size.height;
    _tailoredBottomY = 0;
    if (highest > 0)
        _tailoredTopY = size.height + highest;
    if (lowest < -_textDesiredHeight)
        _tailoredBottomY = _textDesiredHeight + lowest;
    return true;
}

// Turns the alignments into one x offset per line and one y offset for the whole text. It reads
// the line widths and the content size, so it has to follow the layout. For a width of 200 and a
// line of 120, CENTER gives 40 and RIGHT 80.
void Label::computeLineOffsets()
{
    _linesOffsetX.clear();
    switch (_hAlignment) {
    case TextHAlignment::LEFT:
        _linesOffsetX.assign(static_cast<std::size_t>(std::max(0, _numberOfLines)), 0.0f);
        break;
    case TextHAlignment::CENTER:
        for (float width : _linesWidth)
            _linesOffsetX.push_back((_contentSize.width - width) * 0.5f);
        break;
    case TextHAlignment::RIGHT:
        for (float width : _linesWidth)
            _linesOffsetX.push_back(_contentSize.width - width);
        break;
    }
    // Letter positions go down from 0, so this offset is where the top of the text sits. With a
    // content height of 100 and text of 60 it is 100, 80 or 60.
    switch (_vAlignment) {
    case TextVAlignment::TOP:
        _letterOffsetY = _contentSize.height;
        break;
    case TextVAlignment::CENTER:
        _letterOffsetY = (_contentSize.height + _textDesiredHeight) * 0.5f;
        break;
    case TextVAlignment::BOTTOM:
        _letterOffsetY = _textDesiredHeight;
        break;
    }
}

bool Label::textOverflowsHeight() const
{
    return _textDesiredHeight > _contentSize.height;
}

// A letter counts as overflowing once its middle lies beyond the width. With wrapping its line
// must be too wide as well. No label width means no limit.
bool Label::textOverflowsWidth() const
{
    if (_labelWidth <= 0)
        return false;
    for (int i = 0; i < _lengthOfString && i < static_cast<int>(_lettersInfo.size()); ++i) {
        const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(i)];
        if (!info.valid)
            continue;
        FontLetterDefinition def;
        letterDefinition(info.utf32Char, def);
        const float px = info.positionX + def.width * 0.5f * _bmfontScale;
        const auto line = static_cast<std::size_t>(info.lineIndex);
        const bool lineTooWide = line < _linesWidth.size() && _linesWidth[line] > _contentSize.width;
        if (_enableWrap ? (lineTooWide && px > _contentSize.width) : px > _contentSize.width)
            return true;
    }
    return false;
}

// Tries sizes one unit smaller each time until the text fits or the size reaches zero, laying the
// text out anew for each. Only then is the size found applied through `scaleFontSizeDown()`; text
// that fits at once changes nothing.
void Label::shrinkToFit(bool (Label::*overflows)() const)
{
    const float size = getRenderingFontSize();
    if (!_fontAtlas)
        return;
    // The shared atlas is scaled while searching and put back afterwards.
    const auto saved = _fontAtlas->getLetterDefinitions();
    const float savedLineHeight = _lineHeight;
    int i = 0;
    bool shrunk = false;
    while ((this->*overflows)()) {
        ++i;
        shrunk = true;
        const float s = size - static_cast<float>(i);
        if (s <= 0)
            break;
        const float scale = s / size;
        // Each try starts from the saved definitions, so factors do not pile up: from size 20 the
        // first two tries use 0.95 and 0.9 of the original.
        _fontAtlas->setLetterDefinitions(saved);
        _fontAtlas->scaleFontLetterDefinition(scale);
        setLineHeight(savedLineHeight * scale);
        // The layout appends line widths, so those of the previous try must go first.
        _linesWidth.clear();
        layoutByMode();
        computeLineOffsets();
    }
    // The atlas and line height are restored before the real size change, which would otherwise
    // start from scaled values.
    setLineHeight(savedLineHeight);
    _fontAtlas->setLetterDefinitions(saved);
    if (shrunk && size - static_cast<float>(i) >= 0)
        scaleFontSizeDown(size - static_cast<float>(i));
}

} // namespace e2d
