// RichText: turning the elements into child widgets arranged in lines.

#include "ui/richtext/RichText.h"

#include "base/UTFConversion.h"
#include "ui/richtext/RichElementCustomNode.h"
#include "ui/richtext/RichElementImage.h"
#include "ui/richtext/RichElementText.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace e2d {
namespace ui {

// Everything a text element carries into the layout.
struct RichText::TextRun {
    // The element's text with all its styling.
    explicit TextRun(const RichElementText& element)
        : text(element.getText()), fontName(element.getFontName()), fontSize(element.getFontSize()),
          color(element.getColor()), opacity(element.getOpacity()), flags(element.getFlags()), url(element.getUrl()),
          outlineColor(element.getOutlineColor()), outlineSize(element.getOutlineSize()),
          shadowColor(element.getShadowColor()), shadowOffset(element.getShadowOffset()),
          shadowBlurRadius(element.getShadowBlurRadius()), glowColor(element.getGlowColor())
    {
    }

    // The fields are copies, so cutting the text across lines leaves the element untouched and the
    // next layout starts again from the full text.
    std::string text;
    std::string fontName;
    float fontSize = 0.0f;
    Color3B color;
    std::uint8_t opacity = 255;
    // Bit set of the RichElementText style flags. makeTextPiece reads the outline, shadow and glow
    // fields below only when the matching bit is set.
    std::uint32_t flags = 0;
    std::string url;
    Color3B outlineColor;
    int outlineSize = -1;
    Color3B shadowColor;
    Size shadowOffset;
    int shadowBlurRadius = 0;
    Color3B glowColor;
};

namespace {

// Characters of the first prefix a long text is measured through.
constexpr int kRichTextFirstProbe = 64;

// Tests fixed ASCII values, so the answer does not depend on the locale. The bytes of multi-byte
// UTF-8 characters are all 0x80 or above and cannot match.
bool richTextIsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Any byte that is not an ASCII letter or digit may end a word; so may
// every byte of a multi-byte character.
bool richTextIsBreakCandidate(char c)
{
    // Where char is signed, bytes from 0x80 up would be negative and miss the test below without
    // this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80)
        return true;
    return !((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'));
}

// The first `characters` characters of the text.
std::string richTextHead(const std::string& text, std::size_t characters)
{
    // substr counts bytes, so the character number is turned into a byte offset first; used
    // directly it could split a multi-byte character.
    return text.substr(0, utf8ByteOffsetOfCharacter(text.data(), text.size(), characters));
}

// The characters of the text from `first` on.
std::string richTextTail(const std::string& text, std::size_t first)
{
    return text.substr(utf8ByteOffsetOfCharacter(text.data(), text.size(), first));
}

float richTextWidth(Node* node)
{
    return node->getContentSize().width;
}

} // namespace

// Works in two steps: the elements are collected into _elementRenders, one list of nodes per line,
// then placeRenderers positions those nodes and makes them children. With _ignoreSize set, only a
// NEWLINE element ends a line; otherwise text, images and custom nodes also wrap at
// _customSize.width.
void RichText::formatText()
{
    if (!_formatTextDirty)
        return;
    // Custom nodes placed by an earlier pass are still children here. They have to be detached
    // before placeRenderers adds them again.
    removeAllChildrenWithCleanup(true);
    _elementRenders.clear();
    // Opens the first line, so even an empty element list yields one line, and gives
    // _leftSpaceWidth its starting value.
    startNewLine();

    if (_ignoreSize) {
        for (RichElement* element : _richElements) {
            switch (element->getType()) {
            case RichElement::Type::TEXT: {
                const TextRun run(*static_cast<RichElementText*>(element));
                if (Text* piece = makeTextPiece(run, run.text)) {
                    piece->setColor(run.color);
                    piece->setOpacity(run.opacity);
                    pushToLastLine(piece);
                }
                break;
            }
            case RichElement::Type::IMAGE:
                // Images need a line width to be placed against; this
                // layout shows none.
                break;
            case RichElement::Type::CUSTOM:
                if (Node* node = static_cast<RichElementCustomNode*>(element)->getCustomNode()) {
                    node->setColor(element->getColor());
                    node->setOpacity(element->getOpacity());
                    pushToLastLine(node);
                }
                break;
            case RichElement::Type::NEWLINE:
                startNewLine();
                break;
            }
        }
    } else {
        for (RichElement* element : _richElements) {
            switch (element->getType()) {
            case RichElement::Type::TEXT: {
                layoutTextElement(TextRun(*static_cast<RichElementText*>(element)));
                break;
            }
            case RichElement::Type::IMAGE: {
                auto* image = static_cast<RichElementImage*>(element);
                layoutImageElement(image->getFilePath(), image->getWidth(), image->getHeight(), image->getLuaParam());
                break;
            }
            case RichElement::Type::CUSTOM:
                if (Node* node = static_cast<RichElementCustomNode*>(element)->getCustomNode())
                    layoutCustomNode(node);
                break;
            case RichElement::Type::NEWLINE:
                startNewLine();
                break;
            }
        }
    }
    placeRenderers();
    // Cleared after placement, so a mark set while the pass itself runs is dropped along with the
    // old one.
    _formatTextDirty = false;
}

// Opening the line and resetting the free width belong together: _leftSpaceWidth describes the
// last list in _elementRenders, and an overflow leaves it negative until this reset.
void RichText::startNewLine()
{
    _leftSpaceWidth = _customSize.width;
    _elementRenders.emplace_back();
}

void RichText::pushToLastLine(Node* node)
{
    // back() on an empty container is undefined, so a line is made first if there is none.
    if (_elementRenders.empty())
        _elementRenders.emplace_back();
    _elementRenders.back().pushBack(node);
}

void RichText::copyBackgroundSettings(Widget* piece) const
{
    piece->setBackGroundColorEnable(_backGroundColorEnabled);
    piece->setBackGroundColor(_backGroundColor);
    piece->setBackGroundColorOpacity(_backGroundColorOpacity);
    // For wrapped lines this is a first value; placeRenderers sets the expand height again once
    // the height of the line is known.
    piece->setBackGroundColorExpandSize(_backGroundColorExpandWidth, _backGroundColorExpandHeight);
}

// Builds both the trial pieces that are only measured and the pieces that stay. The styles are
// applied in either case so that a trial has the width of the final piece; colour and opacity are
// left to the callers, which set them on the pieces they keep.
Text* RichText::makeTextPiece(const TextRun& run, const std::string& text)
{
    Text* piece = Text::create(text, run.fontName, run.fontSize);
    if (!piece)
        return nullptr;
    copyBackgroundSettings(piece);
    // Each piece cut from the run carries the url, so a text wrapped over several lines has it on
    // all of them.
    piece->setLuaParam(run.url);
    if (run.flags & RichElementText::ITALICS)
        piece->enableItalics();
    if (run.flags & RichElementText::BOLD)
        piece->enableBold();
    if (run.flags & RichElementText::UNDERLINE)
        piece->enableUnderline();
    if (run.flags & RichElementText::STRIKETHROUGH)
        piece->enableStrikethrough();
    if (run.flags & RichElementText::OUTLINE)
        piece->enableOutline(Color4B(run.outlineColor.r, run.outlineColor.g, run.outlineColor.b, 255), run.outlineSize);
    if (run.flags & RichElementText::SHADOW)
        piece->enableShadow(Color4B(run.shadowColor.r, run.shadowColor.g, run.shadowColor.b, 255), run.shadowOffset,
                            run.shadowBlurRadius);
    if (run.flags & RichElementText::GLOW)
        piece->enableGlow(Color4B(run.glowColor.r, run.glowColor.g, run.glowColor.b, 255));
    return piece;
}

void RichText::layoutTextElement(const TextRun& run)
{
    // Each pass places what fits of the text on the current line and moves
    // the rest to a new one; every pass on an empty line keeps at least one
    // character, so the text always runs out. Widths grow with the number of
    // characters, so a long text is measured through prefixes of doubling
    // length until one overflows the line: a line costs about what it
    // holds, not the whole rest of the text.
    std::string text = run.text;
    for (;;) {
        const float spaceBefore = _leftSpaceWidth;
        // A line can hold no node, or can hold nodes and still have its full width free, so this
        // is tested apart from the width.
        const bool lineEmpty = _elementRenders.empty() || _elementRenders.back().empty();
        const int count = static_cast<int>(countUTF8LeadBytes(text.data(), text.size()));
        Text* piece = nullptr;
        int shown = count;
        // For example, with 200 characters and a line that holds 100, the prefix of 64 fits and
        // that of 128 overflows, so shown becomes 128. A text of up to 64 characters is measured
        // whole at once.
        for (int probe = kRichTextFirstProbe;; probe *= 2) {
            if (probe >= count) {
                piece = makeTextPiece(run, text);
                shown = count;
                break;
            }
            piece = makeTextPiece(run, richTextHead(text, static_cast<std::size_t>(probe)));
            if (!piece || richTextWidth(piece) > spaceBefore) {
                shown = probe;
                break;
            }
        }
        if (!piece)
            return;
        // May go negative. The cut finders rely on that: they add the width of the piece back to
        // learn how much room there was.
        _leftSpaceWidth = spaceBefore - richTextWidth(piece);
        if (_leftSpaceWidth >= 0.0f) {
            piece->setColor(run.color);
            piece->setOpacity(run.opacity);
            pushToLastLine(piece);
            return;
        }

        int cut =
            getWrapMode() == WrapMode::BY_WORD ? findWordCut(piece, text, shown) : findCharCut(piece, text, shown);
        // A cut of 0 means that nothing fits beside what the line already holds, and the whole
        // text moves on. On an unused line that would repeat without end, so one character is
        // forced through.
        if (cut == 0 && (spaceBefore == _customSize.width || lineEmpty))
            cut = 1;
        std::string rest;
        if (cut >= 1) {
            const auto kept = static_cast<std::size_t>(cut);
            // A space right at the break is dropped instead of opening the next line. With the
            // ASCII text "hello big world" cut at 9, "hello big" stays, the space goes and "world"
            // remains. Only one space is dropped; a second one would stay in the rest.
            const std::size_t skip = kept < text.size() && richTextIsAsciiSpace(text[kept]) ? 1 : 0;
            rest = richTextTail(text, kept + skip);
            // A new piece is needed because the cut finders have overwritten the string of the
            // measured one.
            if (Text* keptPiece = makeTextPiece(run, richTextHead(text, kept))) {
                keptPiece->setColor(run.color);
                keptPiece->setOpacity(run.opacity);
                pushToLastLine(keptPiece);
            }
        } else {
            rest = text;
        }
        startNewLine();
        text = rest;
    }
}

// Returns how much of the text to keep, or 0 to move all of it to the next line. On a fresh line
// it avoids 0 where it can, so a word too long for the line is kept whole and sticks out instead
// of being split.
int RichText::findWordCut(Text* piece, const std::string& text, int shown)
{
    // Must be read before fits() runs, since that changes the string of the piece and so its
    // width.
    const float before = _leftSpaceWidth + richTextWidth(piece);
    const bool fresh = before == _customSize.width;
    const int length = static_cast<int>(text.size());
    if (text.empty() || std::none_of(text.begin(), text.end(), richTextIsBreakCandidate))
        return fresh ? length : 0;

    // The break is the last candidate before the final byte whose prefix
    // fits. Prefixes longer than the overflowing piece cannot fit, and the
    // fitting ones come first, so the candidates are searched by halving.
    std::vector<int> candidates;
    for (int j = 0; j < length - 1; ++j)
        if (richTextIsBreakCandidate(text[static_cast<std::size_t>(j)]))
            candidates.push_back(j);
    // The only candidate is the final byte. On a fresh line "hello!" gives 5, which leaves "!" for
    // the next line.
    if (candidates.empty())
        return fresh ? length - 1 : 0;
    auto fits = [&](int j) {
        piece->setString(richTextHead(text, static_cast<std::size_t>(j)));
        return richTextWidth(piece) <= before;
    };
    // With candidates 5, 9 and 15 and room for 9, the first probe is 9 and fits, the second is 15
    // and does not. low ends at 2 and the result is candidates[1], which is 9.
    int low = 0;
    int high = static_cast<int>(std::upper_bound(candidates.begin(), candidates.end(), shown) - candidates.begin());
    // Invariant: candidates[0, low) fit, candidates[high, end) do not.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (fits(candidates[static_cast<std::size_t>(middle)]))
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0)
        return candidates[static_cast<std::size_t>(low - 1)];
    // Not even the first candidate fits. A fresh line takes the text up to it anyway, while a line
    // already in use passes the whole text on.
    return fresh ? candidates.front() : 0;
}

// Estimates the cut from the average character width, then corrects it one character at a time by
// measuring. Each measurement replaces the string of the piece, so the caller cannot place that
// piece afterwards.
int RichText::findCharCut(Text* piece, const std::string& text, int shown)
{
    const float width = richTextWidth(piece);
    const int count = static_cast<int>(countUTF8LeadBytes(text.data(), text.size()));
    const float before = _leftSpaceWidth + width;

    // The share of the shown characters that fits, as a first guess.
    double guess = (static_cast<double>(_leftSpaceWidth) / width + 1.0) * shown;
    // A width of zero makes the division infinite or NaN, and converting such a value to int is
    // undefined.
    if (!std::isfinite(guess) || guess < 0.0)
        guess = 0.0;
    int n = static_cast<int>(std::min(guess, static_cast<double>(count)));
    auto measure = [&](int characters) {
        piece->setString(richTextHead(text, static_cast<std::size_t>(characters)));
        return richTextWidth(piece);
    };

    float measured = measure(n);
    int result = n;
    if (measured > before) {
        // Stops at one character even if that one is still too wide.
        while (measured > before && n >= 2) {
            --n;
            measured = measure(n);
        }
        result = n;
    } else if (measured < before) {
        result = n;
        // The guess can be too low when the first characters are narrower than the average, so
        // characters are added until the next one would overflow.
        while (n < count) {
            if (measure(n + 1) > before)
                break;
            ++n;
            result = n;
        }
    }
    if (result < 0)
        result = static_cast<int>(text.size()) - 1;
    return result;
}

void RichText::layoutImageElement(const std::string& filePath, int width, int height, const std::string& luaParam)
{
    ImageView* image = ImageView::create(filePath, TextureType::LOCAL);
    if (!image)
        return;
    copyBackgroundSettings(image);
    image->setName(filePath);
    image->ignoreContentAdaptWithSize(false);
    image->loadTexture(filePath);
    // -1 in either dimension selects the renderer's own size for both: a width of 50 with a height
    // of -1 ignores the 50.
    const Size size = width == -1 || height == -1 ? image->getVirtualRendererSize()
                                                  : Size(static_cast<float>(width), static_cast<float>(height));
    // Has to be set before layoutCustomNode, which reads the content width to decide whether the
    // image fits.
    image->setContentSize(size);
    layoutCustomNode(image);
    if (!luaParam.empty())
        image->setLuaParam(luaParam);
}

// With a line width of 100, a node of 60 leaves 40; a following node of 50 would bring that to
// -10, so it opens a new line and leaves 50. A node wider than the line leaves a negative rest,
// which sends the next node or text to a line of its own.
void RichText::layoutCustomNode(Node* node)
{
    const float width = richTextWidth(node);
    _leftSpaceWidth -= width;
    if (_leftSpaceWidth < 0.0f) {
        startNewLine();
        pushToLastLine(node);
        _leftSpaceWidth -= width;
    } else {
        pushToLastLine(node);
    }
}

void RichText::placeRenderers()
{
    if (_ignoreSize) {
        float y = 0.0f;
        float total = 0.0f;
        std::vector<float> lineWidths;
        for (const Vector<Node*>& line : _elementRenders) {
            float x = 0.0f;
            float height = 0.0f;
            for (Node* piece : line) {
                piece->setAnchorPoint(Vec2::ZERO);
                piece->setPosition(Vec2(x, y));
                addChild(piece, 1);
                const Size size = piece->getContentSize();
                x += size.width;
                total += size.width;
                height = std::max(height, size.height);
            }
            lineWidths.push_back(x);
            y -= height;
        }
        // alignLine reads _contentSize.width, so the size is set before the lines are aligned, and
        // the line widths were kept for this second loop.
        setContentSize(Size(total, -y));
        for (std::size_t i = 0; i < _elementRenders.size(); ++i)
            alignLine(_elementRenders[i], lineWidths[i]);
    } else {
        // Pieces are anchored at their bottom left corner, so the height of a line must be known
        // before its y can be computed. That is why the heights are collected in a loop of their
        // own.
        std::vector<float> heights;
        _realWidth = 0.0f;
        _realHeight = 0.0f;
        for (const Vector<Node*>& line : _elementRenders) {
            float height = 0.0f;
            float width = 0.0f;
            for (Node* piece : line) {
                height = std::max(height, piece->getContentSize().height);
                width += piece->getContentSize().width * piece->getScaleX();
            }
            heights.push_back(height);
            _realWidth = std::max(_realWidth, width);
            _realHeight += height;
        }
        float y = _customSize.height;
        for (std::size_t i = 0; i < _elementRenders.size(); ++i) {
            const Vector<Node*>& line = _elementRenders[i];
            const float verticalSpace = _defaults[KEY_VERTICAL_SPACE].asFloat();
            // The vertical space lies above each line, the first included. With a custom height of
            // 100, line heights 20 and 30 and a space of 5, the lines sit at y 75 and 40.
            y -= heights[i] + verticalSpace;
            float x = 0.0f;
            for (Node* piece : line) {
                piece->setAnchorPoint(Vec2::ZERO);
                piece->setPosition(Vec2(x, y));
                // Raises the background of a shorter piece to the line height: a piece 20 high in
                // a line of 30 gets 10. Custom nodes need not be widgets, hence the cast.
                if (auto* widget = dynamic_cast<Widget*>(piece))
                    widget->setBackGroundColorExpandSize(_backGroundColorExpandWidth,
                                                         static_cast<int>(heights[i] - piece->getContentSize().height));
                addChild(piece, 1);
                x += piece->getContentSize().width;
            }
            _realHeight += verticalSpace;
            alignLine(line, x);
        }
    }
    _elementRenders.clear();
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    updateContentSizeWithTextureSize(_contentSize);
}

// With a content width of 200 and a line of 150 that ends in 10 of white space, trimmed is -10 and
// leftover is 60. The line then moves by 60 for RIGHT and by 30 for CENTER. LEFT returns before
// the trimming, so its trailing spaces stay.
void RichText::alignLine(const Vector<Node*>& line, float lineWidth)
{
    const auto alignment = getHorizontalAlignment();
    if (alignment == HorizontalAlignment::LEFT)
        return;
    const float trimmed = trimLineEnd(line);
    const float leftover = _contentSize.width - (lineWidth + trimmed);
    float shift = 0.0f;
    if (alignment == HorizontalAlignment::RIGHT)
        shift = leftover;
    else if (alignment == HorizontalAlignment::CENTER)
        shift = leftover * 0.5f;
    for (Node* piece : line)
        piece->setPositionX(piece->getPositionX() + shift);
}

// Removes the trailing white space from the last piece itself and returns the change in width,
// which is zero or negative. Only that one piece is looked at; a custom node or image at the end
// leaves the line as it is.
float RichText::trimLineEnd(const Vector<Node*>& line)
{
    if (line.empty())
        return 0.0f;
    auto* text = dynamic_cast<Text*>(line.back());
    if (!text)
        return 0.0f;
    const std::string& content = text->getString();
    std::size_t end = content.size();
    while (end > 0 && richTextIsAsciiSpace(content[end - 1]))
        --end;
    if (end == content.size())
        return 0.0f;
    // Read before setString, which changes the width.
    const float oldWidth = richTextWidth(text);
    text->setString(content.substr(0, end));
    return richTextWidth(text) - oldWidth;
}

} // namespace ui
} // namespace e2d
