/*
 * Turns the start, end and text events of a markup parse into rich-text elements. A table maps
 * each tag to a handler that translates attributes into a map of settings; startElement folds
 * those settings into a StyleRecord and pushes it on a stack, which endElement pops. Text is
 * styled from the whole stack at the moment it arrives, when textHandler makes one run of it.
 * Images and line breaks push no record but take their colour from the stack, and an image its
 * link too. Finished elements go through pushBackElement, whose full flag stops further starts and
 * text.
 */
#include "ui/richtext/MyXMLVisitor.h"

#include "2d/core/Director.h"
#include "base/Value.h"
#include "platform/SafeName.h"
#include "ui/richtext/RichElementImage.h"
#include "ui/richtext/RichElementNewLine.h"
#include "ui/richtext/RichElementText.h"
#include "ui/richtext/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

namespace e2d {
namespace ui {

namespace {

// A tag's handler turns its attributes into settings keyed by the rich
// text's constants, and may make one element.
using MarkupTagHandler = std::function<std::pair<ValueMap, RichElement*>(const ValueMap&)>;

// isStyle decides whether startElement pushes a record and endElement pops one, so both must read
// it from the same table entry for the stack to stay balanced.
struct MarkupTag {
    bool isStyle;
    MarkupTagHandler handler;
};

// A number from attribute text; text that is not a finite number reads 0.
double markupNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // strtod stops at the first character it cannot use, so "12px" reads 12; "abc" consumes
    // nothing and reads 0, and "inf" or "1e999" fail the finite test and also read 0.
    return end == begin || !std::isfinite(value) ? 0.0 : value;
}

double markupNumber(const Value& value)
{
    return markupNumber(value.asString());
}

float markupClamped(double value, double low, double high)
{
    return static_cast<float>(std::min(high, std::max(low, value)));
}

// Drops the fraction before clamping, so "3.9" gives 3 and "-0.5" gives 0. The value passes
// through float on its way to int, so the bounds must be numbers whose float form still fits an
// int.
int markupInt(const Value& value, int low, int high)
{
    return static_cast<int>(markupClamped(std::trunc(markupNumber(value)), low, high));
}

float markupFontSize(double size)
{
    return markupClamped(size, 0.0, MyXMLVisitor::kMaxFontSize);
}

// Null tells an absent key from one with empty text. The pointer refers into the map, so it must
// not outlive it.
const Value* markupFind(const ValueMap& map, const std::string& key)
{
    auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// Copies the attribute, when present, under the key.
void markupCopy(const ValueMap& attrs, const char* attribute, const std::string& key, ValueMap& out)
{
    // An absent attribute leaves no key behind, which is how startElement later knows that a
    // setting was not given and should be inherited.
    if (const Value* value = markupFind(attrs, attribute))
        out[key] = Value(value->asString());
}

// The face scripts configured for text without one; empty when none.
std::string markupDefaultFace()
{
    // Without a director the lookup is skipped, so parsing works before one exists and the face
    // stays unset.
    if (!Director::hasInstance())
        return std::string();
    return Director::getInstance()->getGlobalConfig("DEFAULT_FONT_NAME").asString();
}

std::pair<ValueMap, RichElement*> markupFont(const ValueMap& attrs)
{
    ValueMap out;
    markupCopy(attrs, "size", RichText::KEY_FONT_SIZE, out);
    markupCopy(attrs, "color", RichText::KEY_FONT_COLOR_STRING, out);
    // A font tag without a face takes the configured default when there is one, which then hides
    // the enclosing face; an empty default leaves the enclosing face in force.
    if (markupFind(attrs, "face"))
        markupCopy(attrs, "face", RichText::KEY_FONT_FACE, out);
    else
        out[RichText::KEY_FONT_FACE] = Value(markupDefaultFace());
    return {out, nullptr};
}

// Makes the image at once and returns no settings, since an image opens no style. The link and
// colour are filled in by startElement, which can see the style stack.
std::pair<ValueMap, RichElement*> markupImage(const ValueMap& attrs)
{
    std::string src;
    if (const Value* value = markupFind(attrs, "src"))
        src = value->asString();
    // The refusal is logged by the check.
    if (!src.empty() && !isSafeRelativeName(src))
        return {ValueMap(), nullptr};
    const Value* height = markupFind(attrs, "h");
    const Value* width = markupFind(attrs, "w");
    const Value* type = markupFind(attrs, "type");
    const Value* lua = markupFind(attrs, "lua");
    const Value* tag = markupFind(attrs, "tag");
    // Clamping to -1..1 keeps the sign of being non-zero: "5" becomes 1 and "-3" becomes -1, both
    // kind 1, while "0", "0.5" or a missing type give 0.
    const int kind = type && markupInt(*type, -1, 1) != 0 ? 1 : 0;
    RichElementImage* image = RichElementImage::create(
        tag ? markupInt(*tag, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2) : 0,
        Color3B(255, 255, 255), 255, src, "", kind);
    if (!image)
        return {ValueMap(), nullptr};
    // -1 stands for no size given, so "-7" clamps to -1 and the setter is skipped, "0" is passed
    // on as a real size, and "5000" is held to 4096.
    const int h = height ? markupInt(*height, -1, MyXMLVisitor::kMaxImageSide) : -1;
    const int w = width ? markupInt(*width, -1, MyXMLVisitor::kMaxImageSide) : -1;
    if (h >= 0)
        image->setHeight(h);
    if (w >= 0)
        image->setWidth(w);
    if (lua)
        image->setLuaParam(lua->asString());
    return {ValueMap(), image};
}

// Fixed settings without attributes.
MarkupTagHandler markupSetting(const std::string& key, const Value& value)
{
    // The key and value are captured by copy because the handler stays in the static table long
    // after the arguments are gone.
    return [key, value](const ValueMap&) {
        ValueMap out;
        out[key] = value;
        return std::pair<ValueMap, RichElement*>(out, nullptr);
    };
}

// Built on the first call and kept for the rest of the program. A new style tag needs an entry
// here, and any setting key it introduces must also be read in startElement, or it has no effect.
const std::unordered_map<std::string, MarkupTag>& markupTags()
{
    static const std::unordered_map<std::string, MarkupTag> tags = {
        {"font", {true, markupFont}},
        {"b", {true, markupSetting(RichText::KEY_TEXT_BOLD, Value(true))}},
        {"i", {true, markupSetting(RichText::KEY_TEXT_ITALIC, Value(true))}},
        {"del", {true, markupSetting(RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_DEL))}},
        {"u", {true, markupSetting(RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_UNDER))}},
        {"small", {true, markupSetting(RichText::KEY_FONT_SMALL, Value(true))}},
        {"big", {true, markupSetting(RichText::KEY_FONT_BIG, Value(true))}},
        {"img", {false, markupImage}},
        {"a",
         {true,
          [](const ValueMap& attrs) {
              ValueMap out;
              markupCopy(attrs, "href", RichText::KEY_URL, out);
              markupCopy(attrs, "color", RichText::KEY_FONT_COLOR_STRING, out);
              return std::pair<ValueMap, RichElement*>(out, nullptr);
          }}},
        {"br",
         {false,
          [](const ValueMap&) {
              return std::pair<ValueMap, RichElement*>(ValueMap(),
                                                       RichElementNewLine::create(0, Color3B(255, 255, 255), 255));
          }}},
        {"outline",
         {true,
          [](const ValueMap& attrs) {
              ValueMap out;
              out[RichText::KEY_TEXT_STYLE] = Value(RichText::VALUE_TEXT_STYLE_OUTLINE);
              markupCopy(attrs, "color", RichText::KEY_TEXT_OUTLINE_COLOR, out);
              markupCopy(attrs, "size", RichText::KEY_TEXT_OUTLINE_SIZE, out);
              return std::pair<ValueMap, RichElement*>(out, nullptr);
          }}},
        {"shadow",
         {true,
          [](const ValueMap& attrs) {
              ValueMap out;
              out[RichText::KEY_TEXT_STYLE] = Value(RichText::VALUE_TEXT_STYLE_SHADOW);
              markupCopy(attrs, "color", RichText::KEY_TEXT_SHADOW_COLOR, out);
              markupCopy(attrs, "offsetWidth", RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH, out);
              markupCopy(attrs, "offsetHeight", RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT, out);
              markupCopy(attrs, "blurRadius", RichText::KEY_TEXT_SHADOW_BLUR_RADIUS, out);
              return std::pair<ValueMap, RichElement*>(out, nullptr);
          }}},
        {"glow",
         {true,
          [](const ValueMap& attrs) {
              ValueMap out;
              out[RichText::KEY_TEXT_STYLE] = Value(RichText::VALUE_TEXT_STYLE_GLOW);
              markupCopy(attrs, "color", RichText::KEY_TEXT_GLOW_COLOR, out);
              return std::pair<ValueMap, RichElement*>(out, nullptr);
          }}},
    };
    return tags;
}

} // namespace

MyXMLVisitor::MyXMLVisitor(RichText* richText) : _richText(richText)
{
    // Room for usual nesting without reallocation; deeper markup still grows the vector.
    _fontElements.reserve(20);
}

Color3B MyXMLVisitor::getColor() const
{
    // hasColor is needed because a record's default colour is black, which markup may also choose.
    // The innermost record with a colour wins, and white applies when there is none.
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (it->hasColor)
            return it->color;
    return Color3B(255, 255, 255);
}

std::string MyXMLVisitor::getFace() const
{
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (!it->face.empty())
            return it->face;
    return "fonts/Marker Felt.ttf";
}

float MyXMLVisitor::getFontSize() const
{
    // The exact comparison works because markup sizes are clamped to 0 or more, so -1 can come
    // from the record's default alone. A size of 0 counts as set and is not inherited past.
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (it->fontSize != -1.0f)
            return it->fontSize;
    return 12.0f;
}

std::string MyXMLVisitor::getURL() const
{
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (!it->url.empty())
            return it->url;
    return std::string();
}

// The room check comes before each add. Once it fails the flag stays set, so startElement and
// textHandler return early for the rest of the parse and the caller can ask tooManyElements.
void MyXMLVisitor::pushBackElement(RichElement* element)
{
    if (!_richText->markupHasRoom()) {
        _tooManyElements = true;
        return;
    }
    _richText->pushBackElement(element);
}

void MyXMLVisitor::startElement(void*, const char* name, const char** atts)
{
    if (!name || _tooManyElements)
        return;
    const auto& tags = markupTags();
    auto found = tags.find(name);
    if (found == tags.end() || !found->second.handler)
        return;

    ValueMap attrs;
    // The attributes come as name and value pointers in turn, ended by a null name; a null list
    // means no attributes. A name given twice keeps its last value.
    for (const char** pair = atts; pair && pair[0]; pair += 2) {
        if (!pair[1])
            break;
        attrs[pair[0]] = Value(pair[1]);
    }
    auto [settings, element] = found->second.handler(attrs);

    // A style tag pushes a record even when it sets nothing, because its end tag will pop one.
    if (found->second.isStyle) {
        StyleRecord record;
        if (const Value* size = markupFind(settings, RichText::KEY_FONT_SIZE))
            record.fontSize = markupFontSize(markupNumber(*size));
        // getFontSize reads the enclosing size here, as the new record is not on the stack yet.
        // Inside size 20, "small" gives 16 and "big" gives 25; nested tags multiply, so two
        // "small" give 12.8.
        if (markupFind(settings, RichText::KEY_FONT_SMALL))
            record.fontSize = markupFontSize(getFontSize() * 0.8);
        if (markupFind(settings, RichText::KEY_FONT_BIG))
            record.fontSize = markupFontSize(getFontSize() * 1.25);
        if (const Value* color = markupFind(settings, RichText::KEY_FONT_COLOR_STRING)) {
            record.color = RichText::color3BWithString(color->asString());
            record.hasColor = true;
        }
        if (const Value* face = markupFind(settings, RichText::KEY_FONT_FACE)) {
            // The first tag is the wrapper made of the rich text's own
            // defaults; faces the markup names must stay resource names.
            const std::string name = face->asString();
            if (!_wrapperSeen || name.empty() || isSafeRelativeName(name))
                record.face = name;
        }
        if (markupFind(settings, RichText::KEY_TEXT_BOLD))
            record.bold = true;
        if (markupFind(settings, RichText::KEY_TEXT_ITALIC))
            record.italic = true;
        if (const Value* line = markupFind(settings, RichText::KEY_TEXT_LINE)) {
            if (line->asString() == RichText::VALUE_TEXT_LINE_DEL)
                record.line = 2;
            else if (line->asString() == RichText::VALUE_TEXT_LINE_UNDER)
                record.line = 1;
        }
        // The key is present when the tag has an href, even an empty one. An empty href still gets
        // the anchor styling, but getURL passes over it to an enclosing link.
        if (const Value* url = markupFind(settings, RichText::KEY_URL)) {
            record.url = url->asString();
            if (_richText->isAnchorTextBoldEnabled())
                record.bold = true;
            if (_richText->isAnchorTextItalicEnabled())
                record.italic = true;
            if (_richText->isAnchorTextUnderlineEnabled())
                record.line = 1;
            // A record holds one line kind, so strike-through replaces underline when the rich
            // text enables both for anchors.
            if (_richText->isAnchorTextDelEnabled())
                record.line = 2;
            // The effect is a single slot too: with several enabled, shadow replaces outline and
            // glow replaces both, and textHandler picks records by this number.
            if (_richText->isAnchorTextOutlineEnabled()) {
                record.effect = 1;
                record.outlineColor = _richText->getAnchorTextOutlineColor3B();
                record.outlineSize = std::min(kMaxEffectSize, std::max(-1, _richText->getAnchorTextOutlineSize()));
            }
            if (_richText->isAnchorTextShadowEnabled()) {
                record.effect = 2;
                record.shadowColor = _richText->getAnchorTextShadowColor3B();
                record.shadowOffset = _richText->getAnchorTextShadowOffset();
                record.shadowBlurRadius = _richText->getAnchorTextShadowBlurRadius();
            }
            if (_richText->isAnchorTextGlowEnabled()) {
                record.effect = 3;
                record.glowColor = _richText->getAnchorTextGlowColor3B();
            }
        }
        if (const Value* style = markupFind(settings, RichText::KEY_TEXT_STYLE)) {
            const std::string kind = style->asString();
            if (kind == RichText::VALUE_TEXT_STYLE_OUTLINE) {
                record.effect = 1;
                if (const Value* color = markupFind(settings, RichText::KEY_TEXT_OUTLINE_COLOR))
                    record.outlineColor = RichText::color3BWithString(color->asString());
                if (const Value* size = markupFind(settings, RichText::KEY_TEXT_OUTLINE_SIZE))
                    record.outlineSize = markupInt(*size, -1, kMaxEffectSize);
            } else if (kind == RichText::VALUE_TEXT_STYLE_SHADOW) {
                record.effect = 2;
                if (const Value* color = markupFind(settings, RichText::KEY_TEXT_SHADOW_COLOR))
                    record.shadowColor = RichText::color3BWithString(color->asString());
                const Value* width = markupFind(settings, RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH);
                const Value* height = markupFind(settings, RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT);
                // The offset is taken as a pair; one side alone leaves the record's default. Each
                // side is clamped, so "300" becomes 256.
                if (width && height)
                    record.shadowOffset =
                        Size(markupClamped(markupNumber(*width), -kMaxShadowOffset, kMaxShadowOffset),
                             markupClamped(markupNumber(*height), -kMaxShadowOffset, kMaxShadowOffset));
                if (const Value* blur = markupFind(settings, RichText::KEY_TEXT_SHADOW_BLUR_RADIUS))
                    record.shadowBlurRadius = markupInt(*blur, 0, kMaxEffectSize);
            } else if (kind == RichText::VALUE_TEXT_STYLE_GLOW) {
                record.effect = 3;
                if (const Value* color = markupFind(settings, RichText::KEY_TEXT_GLOW_COLOR))
                    record.glowColor = RichText::color3BWithString(color->asString());
            }
        }
        _fontElements.push_back(record);
    }
    // Any known tag ends the wrapper's exemption from the face check, whether or not it is a
    // style; unknown tags returned earlier and leave it in force.
    _wrapperSeen = true;

    // The handlers create elements in white without seeing the stack, so the current colour and
    // link are applied here before the element is handed over.
    if (element) {
        if (element->equalType(RichElement::Type::IMAGE)) {
            element->setColor(getColor());
            static_cast<RichElementImage*>(element)->setUrl(getURL());
        } else if (element->equalType(RichElement::Type::NEWLINE)) {
            element->setColor(getColor());
        }
        pushBackElement(element);
    }
}

void MyXMLVisitor::endElement(void*, const char* name)
{
    if (!name)
        return;
    const auto& tags = markupTags();
    auto found = tags.find(name);
    // Uses the same style test as startElement. Once the element limit is reached starts no longer
    // push while ends still pop, so the empty check is what keeps the pop valid; no text reads the
    // stack after that.
    if (found != tags.end() && found->second.isStyle && !_fontElements.empty())
        _fontElements.pop_back();
}

void MyXMLVisitor::textHandler(void*, const char* text, int len)
{
    if (!text || len < 0 || _tooManyElements)
        return;
    std::uint32_t flags = 0;
    const StyleRecord* outline = nullptr;
    const StyleRecord* shadow = nullptr;
    const StyleRecord* glow = nullptr;
    // Walks from the innermost record outwards. Italic, bold and line flags add up over all open
    // styles, so underline around strike-through shows both, while each effect takes its values
    // from the nearest record of its kind. An outline tag inside a shadow tag therefore gives both
    // effects.
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it) {
        if (it->italic)
            flags |= RichElementText::ITALICS;
        if (it->bold)
            flags |= RichElementText::BOLD;
        if (it->line == 1)
            flags |= RichElementText::UNDERLINE;
        if (it->line == 2)
            flags |= RichElementText::STRIKETHROUGH;
        if (it->effect == 1 && !outline)
            outline = &*it;
        if (it->effect == 2 && !shadow)
            shadow = &*it;
        if (it->effect == 3 && !glow)
            glow = &*it;
    }
    const std::string url = getURL();
    if (!url.empty())
        flags |= RichElementText::URL;
    if (outline)
        flags |= RichElementText::OUTLINE;
    if (shadow)
        flags |= RichElementText::SHADOW;
    if (glow)
        flags |= RichElementText::GLOW;

    // The text is copied by its length, as it need not end in a null character. The values after
    // each question mark fill the arguments of effects whose flag is not set.
    RichElementText* element = RichElementText::create(
        0, getColor(), 255, std::string(text, static_cast<std::size_t>(len)), getFace(), getFontSize(), flags, url,
        outline ? outline->outlineColor : Color3B(255, 255, 255), outline ? outline->outlineSize : -1,
        shadow ? shadow->shadowColor : Color3B(0, 0, 0), shadow ? shadow->shadowOffset : Size(2.0f, -2.0f),
        shadow ? shadow->shadowBlurRadius : 0, glow ? glow->glowColor : Color3B(255, 255, 255));
    if (element)
        pushBackElement(element);
}

} // namespace ui
} // namespace e2d
