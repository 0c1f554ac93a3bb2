/*
 * Keeps the element list and the settings of a rich text and fills the list from markup. The
 * settings live in the _defaults map: setters store typed Values, and getters read them back, some
 * with a fixed fallback for a key never stored. initWithXML empties the widget, takes in the
 * caller's defaults, wraps the markup in a font tag built from them and runs the parser with a
 * visitor bound to this widget. Changes that call for a new layout only set _formatTextDirty;
 * adaptRenderers passes control to formatText.
 */
#include "ui/richtext/RichText.h"

#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"
#include "platform/SAXParser.h"
#include "ui/richtext/MyXMLVisitor.h"

#include <cstdio>
#include <new>
#include <sstream>

namespace e2d {
namespace ui {

// Constructed in this order at program start.
const std::string RichText::KEY_VERTICAL_SPACE("KEY_VERTICAL_SPACE");
const std::string RichText::KEY_WRAP_MODE("KEY_WRAP_MODE");
const std::string RichText::KEY_HORIZONTAL_ALIGNMENT("KEY_HORIZONTAL_ALIGNMENT");
const std::string RichText::KEY_FONT_COLOR_STRING("KEY_FONT_COLOR_STRING");
const std::string RichText::KEY_FONT_SIZE("KEY_FONT_SIZE");
const std::string RichText::KEY_FONT_SMALL("KEY_FONT_SMALL");
const std::string RichText::KEY_FONT_BIG("KEY_FONT_BIG");
const std::string RichText::KEY_FONT_FACE("KEY_FONT_FACE");
const std::string RichText::KEY_TEXT_BOLD("KEY_TEXT_BOLD");
const std::string RichText::KEY_TEXT_ITALIC("KEY_TEXT_ITALIC");
const std::string RichText::KEY_TEXT_LINE("KEY_TEXT_LINE");
// The three line values are alternatives under one key, so a link is struck through or underlined,
// not both.
const std::string RichText::VALUE_TEXT_LINE_NONE("VALUE_TEXT_LINE_NONE");
const std::string RichText::VALUE_TEXT_LINE_DEL("VALUE_TEXT_LINE_DEL");
const std::string RichText::VALUE_TEXT_LINE_UNDER("VALUE_TEXT_LINE_UNDER");
const std::string RichText::KEY_TEXT_STYLE("KEY_TEXT_STYLE");
// Likewise alternatives under one key: outline, shadow and glow replace each other for links.
const std::string RichText::VALUE_TEXT_STYLE_NONE("VALUE_TEXT_STYLE_NONE");
const std::string RichText::VALUE_TEXT_STYLE_OUTLINE("VALUE_TEXT_STYLE_OUTLINE");
const std::string RichText::VALUE_TEXT_STYLE_SHADOW("VALUE_TEXT_STYLE_SHADOW");
const std::string RichText::VALUE_TEXT_STYLE_GLOW("VALUE_TEXT_STYLE_GLOW");
const std::string RichText::KEY_TEXT_OUTLINE_COLOR("KEY_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_TEXT_OUTLINE_SIZE("KEY_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_TEXT_SHADOW_COLOR("KEY_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH("KEY_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT("KEY_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_TEXT_SHADOW_BLUR_RADIUS("KEY_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_TEXT_GLOW_COLOR("KEY_TEXT_GLOW_COLOR");
const std::string RichText::KEY_URL("KEY_URL");
// The link settings from here on are all accepted by setDefaults, which ignores KEY_URL and the
// plain KEY_TEXT_ keys above.
const std::string RichText::KEY_ANCHOR_FONT_COLOR_STRING("KEY_ANCHOR_FONT_COLOR_STRING");
const std::string RichText::KEY_ANCHOR_TEXT_BOLD("KEY_ANCHOR_TEXT_BOLD");
const std::string RichText::KEY_ANCHOR_TEXT_ITALIC("KEY_ANCHOR_TEXT_ITALIC");
const std::string RichText::KEY_ANCHOR_TEXT_LINE("KEY_ANCHOR_TEXT_LINE");
const std::string RichText::KEY_ANCHOR_TEXT_STYLE("KEY_ANCHOR_TEXT_STYLE");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR("KEY_ANCHOR_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE("KEY_ANCHOR_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR("KEY_ANCHOR_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH("KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT("KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS("KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_ANCHOR_TEXT_GLOW_COLOR("KEY_ANCHOR_TEXT_GLOW_COLOR");

namespace {

// The leading hex digits of the field read as a number; 0 without any.
int richTextHexField(const std::string& text, std::size_t at, std::size_t digits)
{
    // There is no bounds check, so the caller must make sure that at + digits stays within the
    // text; color3BWithString does so by choosing the fields from the string's length.
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = StringUtils::hexDigitValue(text[at + i]);
        // Stops at the first character that is not a hex digit and keeps what was read: "1g" gives
        // 1, "g1" gives 0.
        if (digit < 0)
            break;
        // With two digits the result is at most 15 * 16 + 15 = 255, so the callers' casts to a
        // byte lose nothing.
        value = value * 16 + digit;
    }
    return value;
}

// Attribute text for the wrapper tag: the characters that would end or
// break a quoted value become entities.
std::string richTextAttribute(const std::string& value)
{
    std::string out;
    // Each input character is looked at once and the entities go to a separate string, so the
    // ampersand an entity starts with is not escaped again. The single quote and the greater-than
    // sign pass through, as the wrapper's values stand in double quotes.
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// A shared null Value that richTextSetting can return by reference for a missing key; being
// static, it outlives the call.
const Value& richTextNone()
{
    static const Value none;
    return none;
}

} // namespace

// Gives the basic settings their starting values, with the same Value types the setters and
// setDefaults store. The keys for outline, shadow and glow details are left out on purpose of the
// fallback: their getters test for null and supply the value. The key constants must already be
// constructed when this runs, which matters for a RichText made during static initialisation.
RichText::RichText()
{
    _defaults[KEY_VERTICAL_SPACE] = Value(0.0f);
    _defaults[KEY_WRAP_MODE] = Value(static_cast<int>(WrapMode::BY_WORD));
    _defaults[KEY_HORIZONTAL_ALIGNMENT] = Value(static_cast<int>(HorizontalAlignment::LEFT));
    _defaults[KEY_FONT_COLOR_STRING] = Value("#ffffff");
    _defaults[KEY_FONT_SIZE] = Value(12.0f);
    _defaults[KEY_FONT_FACE] = Value("Verdana");
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = Value("#0000FF");
    _defaults[KEY_ANCHOR_TEXT_BOLD] = Value(false);
    _defaults[KEY_ANCHOR_TEXT_ITALIC] = Value(false);
    _defaults[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_NONE);
    _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_NONE);
}

RichText::~RichText() = default;

RichText* RichText::create()
{
    return initAutoreleased(new (std::nothrow) RichText());
}

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults)
{
    // initWithXML runs Widget::init itself, so the plain init is not needed on this path.
    return initAutoreleased(new (std::nothrow) RichText(),
                            [&](RichText* made) { return made->initWithXML(xml, defaults); });
}

bool RichText::init()
{
    return Widget::init();
}

bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults)
{
    if (!Widget::init())
        return false;
    // Elements, laid-out lines and children go together, so a second call replaces the content
    // instead of adding to it, and _elementRenders keeps no nodes of the old layout.
    _richElements.clear();
    _elementRenders.clear();
    removeAllChildren();
    _formatTextDirty = true;
    // Has to come before the wrapper tag is built, because the tag reads the font settings through
    // the getters. Only keys present in the map change; other settings made earlier stay.
    if (!defaults.empty())
        setDefaults(defaults);

    // The limit counts the caller's bytes without the wrapper. A refusal here comes after the
    // clearing above, so the widget is left empty and with the new defaults already stored.
    if (xml.size() > kMaxMarkupBytes) {
        log("RichText: markup of %zu bytes refused (more than %zu)", xml.size(), kMaxMarkupBytes);
        return false;
    }
    std::ostringstream size;
    // The stream writes the size without trailing zeros: 12.0f becomes 12 and 12.5f becomes 12.5.
    size << getFontSize();
    // With the constructor's settings the tag has face Verdana, size 12 and colour #ffffff. It
    // gives text outside any tag of its own a font to start from.
    std::string document = "<font face=\"" + richTextAttribute(getFontFace()) + "\" size=\"" +
                           richTextAttribute(size.str()) + "\" color=\"" + richTextAttribute(getFontColor()) + "\">";
    document += xml;
    document += "</font>";

    MyXMLVisitor visitor(this);
    SAXParser parser;
    parser.setDelegator(&visitor);
    // The parser gets a writable pointer into this local copy, so the caller's string stays
    // untouched. The buffer is never empty because of the wrapper, and it must live until the
    // parse returns.
    const bool parsed = parser.parseIntrusive(&document[0], document.size());
    // Tested before the parser's result, so that too many elements always gives this message and
    // false, whatever the parser returned. Elements already added are not taken back.
    if (visitor.tooManyElements()) {
        log("RichText: markup refused: it makes more than %zu elements", kMaxElements);
        return false;
    }
    return parsed;
}

// ---- elements ------------------------------------------------------------------------

void RichText::insertElement(RichElement* element, int index)
{
    // An index equal to the size is allowed and appends: with 3 elements, 0 to 3 are valid. A
    // refused call changes nothing and causes no layout.
    if (!element || index < 0 || static_cast<std::size_t>(index) > _richElements.size()) {
        log("RichText::insertElement refused: %s at index %d of %zu", element ? "element" : "null element", index,
            _richElements.size());
        return;
    }
    _richElements.insert(static_cast<std::size_t>(index), element);
    _formatTextDirty = true;
}

void RichText::pushBackElement(RichElement* element)
{
    if (!element) {
        log("RichText::pushBackElement refused: null element");
        return;
    }
    // The count is not limited here; kMaxElements is a limit for markup only.
    _richElements.pushBack(element);
    _formatTextDirty = true;
}

void RichText::removeElement(int index)
{
    // Unlike insertion, the size itself is out of range: with 3 elements only 0 to 2 are valid. A
    // literal 0 as argument selects this overload, not the pointer one.
    if (index < 0 || static_cast<std::size_t>(index) >= _richElements.size()) {
        log("RichText::removeElement refused: index %d of %zu", index, _richElements.size());
        return;
    }
    _richElements.erase(static_cast<std::size_t>(index));
    _formatTextDirty = true;
}

void RichText::removeElement(RichElement* element)
{
    // An element that is not in the list is passed over without a log line, and the current layout
    // is kept.
    if (!element || !_richElements.contains(element))
        return;
    _richElements.eraseObject(element);
    _formatTextDirty = true;
}

// ---- settings -------------------------------------------------------------------------

namespace {
// Looks a setting up without adding the key, which operator[] would do and which a const map does
// not allow. The reference points into the map or to the shared null Value, so it should be used
// before that entry is written again.
const Value& richTextSetting(const ValueMap& defaults, const std::string& key)
{
    auto found = defaults.find(key);
    return found == defaults.end() ? richTextNone() : found->second;
}
} // namespace

void RichText::setVerticalSpace(float space)
{
    _defaults[KEY_VERTICAL_SPACE] = Value(space);
}

void RichText::setWrapMode(WrapMode wrapMode)
{
    // Setting the current mode again returns early, so it does not force a rebuild of all pieces.
    if (static_cast<int>(wrapMode) == richTextSetting(_defaults, KEY_WRAP_MODE).asInt())
        return;
    _defaults[KEY_WRAP_MODE] = Value(static_cast<int>(wrapMode));
    _formatTextDirty = true;
}

RichText::WrapMode RichText::getWrapMode() const
{
    // The mode is kept in the map as an int, so the cast has to mirror the one in setWrapMode.
    return static_cast<WrapMode>(richTextSetting(_defaults, KEY_WRAP_MODE).asInt());
}

void RichText::setHorizontalAlignment(HorizontalAlignment alignment)
{
    // The same early return as for the wrap mode: only a real change marks the layout dirty.
    if (static_cast<int>(alignment) == richTextSetting(_defaults, KEY_HORIZONTAL_ALIGNMENT).asInt())
        return;
    _defaults[KEY_HORIZONTAL_ALIGNMENT] = Value(static_cast<int>(alignment));
    _formatTextDirty = true;
}

RichText::HorizontalAlignment RichText::getHorizontalAlignment() const
{
    return static_cast<HorizontalAlignment>(richTextSetting(_defaults, KEY_HORIZONTAL_ALIGNMENT).asInt());
}

void RichText::setFontColor(const std::string& color)
{
    // Kept as text and not checked here; a string that color3BWithString cannot use shows up only
    // on conversion, as white or with zero channels.
    _defaults[KEY_FONT_COLOR_STRING] = Value(color);
}

std::string RichText::getFontColor()
{
    return richTextSetting(_defaults, KEY_FONT_COLOR_STRING).asString();
}

Color3B RichText::getFontColor3B()
{
    return color3BWithString(getFontColor());
}

void RichText::setFontSize(float size)
{
    // initWithXML writes this size into its wrapper tag, so set it before reading markup that
    // should start from it. A size in the defaults passed to initWithXML replaces it.
    _defaults[KEY_FONT_SIZE] = Value(size);
}

float RichText::getFontSize()
{
    return richTextSetting(_defaults, KEY_FONT_SIZE).asFloat();
}

void RichText::setFontFace(const std::string& face)
{
    _defaults[KEY_FONT_FACE] = Value(face);
}

std::string RichText::getFontFace()
{
    return richTextSetting(_defaults, KEY_FONT_FACE).asString();
}

void RichText::setAnchorFontColor(const std::string& color)
{
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = Value(color);
}

std::string RichText::getAnchorFontColor()
{
    return richTextSetting(_defaults, KEY_ANCHOR_FONT_COLOR_STRING).asString();
}

Color3B RichText::getAnchorFontColor3B()
{
    return color3BWithString(getAnchorFontColor());
}

void RichText::setAnchorTextBold(bool enable)
{
    _defaults[KEY_ANCHOR_TEXT_BOLD] = Value(enable);
}

bool RichText::isAnchorTextBoldEnabled()
{
    return richTextSetting(_defaults, KEY_ANCHOR_TEXT_BOLD).asBool();
}

void RichText::setAnchorTextItalic(bool enable)
{
    _defaults[KEY_ANCHOR_TEXT_ITALIC] = Value(enable);
}

bool RichText::isAnchorTextItalicEnabled()
{
    return richTextSetting(_defaults, KEY_ANCHOR_TEXT_ITALIC).asBool();
}

void RichText::setAnchorTextDel(bool enable)
{
    // Switching on replaces an underline. Switching off clears the line only if it is a
    // strike-through, so setAnchorTextDel(false) leaves an underline in place.
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_DEL);
    else if (isAnchorTextDelEnabled())
        _defaults[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_NONE);
}

bool RichText::isAnchorTextDelEnabled()
{
    return richTextSetting(_defaults, KEY_ANCHOR_TEXT_LINE).asString() == VALUE_TEXT_LINE_DEL;
}

void RichText::setAnchorTextUnderline(bool enable)
{
    // The mirror image of setAnchorTextDel: on replaces a strike-through, off touches only an
    // underline.
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_UNDER);
    else if (isAnchorTextUnderlineEnabled())
        _defaults[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_NONE);
}

bool RichText::isAnchorTextUnderlineEnabled()
{
    return richTextSetting(_defaults, KEY_ANCHOR_TEXT_LINE).asString() == VALUE_TEXT_LINE_UNDER;
}

void RichText::setAnchorTextOutline(bool enable, const Color3B& outlineColor, int outlineSize)
{
    // Enabling replaces a shadow or glow, as the style key holds one value; disabling clears the
    // style only when it is the outline.
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_OUTLINE);
    else if (isAnchorTextOutlineEnabled())
        _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_NONE);
    // Colour and size are stored even when enable is false, so switching off with the default
    // arguments leaves white and -1 behind. The colour goes in as text, the form that setDefaults
    // also stores.
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_COLOR] = Value(stringWithColor3B(outlineColor));
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_SIZE] = Value(outlineSize);
}

bool RichText::isAnchorTextOutlineEnabled()
{
    return richTextSetting(_defaults, KEY_ANCHOR_TEXT_STYLE).asString() == VALUE_TEXT_STYLE_OUTLINE;
}

Color3B RichText::getAnchorTextOutlineColor3B()
{
    const Value& color = richTextSetting(_defaults, KEY_ANCHOR_TEXT_OUTLINE_COLOR);
    // Black applies only until a colour is stored; after setAnchorTextOutline with its default
    // arguments the answer is white.
    return color.isNull() ? Color3B(0, 0, 0) : color3BWithString(color.asString());
}

int RichText::getAnchorTextOutlineSize()
{
    const Value& size = richTextSetting(_defaults, KEY_ANCHOR_TEXT_OUTLINE_SIZE);
    // The null test keeps "never set" apart from a stored 0.
    return size.isNull() ? -1 : size.asInt();
}

void RichText::setAnchorTextShadow(bool enable, const Color3B& shadowColor, const Size& offset, int blurRadius)
{
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_SHADOW);
    else if (isAnchorTextShadowEnabled())
        _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_NONE);
    // The details are written whatever enable says, and the offset is split over two keys because
    // each entry holds a single number.
    _defaults[KEY_ANCHOR_TEXT_SHADOW_COLOR] = Value(stringWithColor3B(shadowColor));
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = Value(offset.width);
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT] = Value(offset.height);
    _defaults[KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS] = Value(blurRadius);
}

bool RichText::isAnchorTextShadowEnabled()
{
    return richTextSetting(_defaults, KEY_ANCHOR_TEXT_STYLE).asString() == VALUE_TEXT_STYLE_SHADOW;
}

Color3B RichText::getAnchorTextShadowColor3B()
{
    const Value& color = richTextSetting(_defaults, KEY_ANCHOR_TEXT_SHADOW_COLOR);
    return color.isNull() ? Color3B(0, 0, 0) : color3BWithString(color.asString());
}

Size RichText::getAnchorTextShadowOffset()
{
    const Value& width = richTextSetting(_defaults, KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH);
    const Value& height = richTextSetting(_defaults, KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT);
    // Width and height fall back separately, so a defaults map that gives only a width of 5 yields
    // (5, -2).
    return Size(width.isNull() ? 2.0f : width.asFloat(), height.isNull() ? -2.0f : height.asFloat());
}

int RichText::getAnchorTextShadowBlurRadius()
{
    const Value& blur = richTextSetting(_defaults, KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS);
    return blur.isNull() ? 0 : blur.asInt();
}

void RichText::setAnchorTextGlow(bool enable, const Color3B& glowColor)
{
    // Follows the outline and shadow setters: on takes over the shared style key, off clears it
    // only if glow is the current style.
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_GLOW);
    else if (isAnchorTextGlowEnabled())
        _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_NONE);
    _defaults[KEY_ANCHOR_TEXT_GLOW_COLOR] = Value(stringWithColor3B(glowColor));
}

bool RichText::isAnchorTextGlowEnabled()
{
    return richTextSetting(_defaults, KEY_ANCHOR_TEXT_STYLE).asString() == VALUE_TEXT_STYLE_GLOW;
}

Color3B RichText::getAnchorTextGlowColor3B()
{
    const Value& color = richTextSetting(_defaults, KEY_ANCHOR_TEXT_GLOW_COLOR);
    return color.isNull() ? Color3B(0, 0, 0) : color3BWithString(color.asString());
}

// Walks a fixed table of known keys rather than the caller's map, so unknown keys never reach
// _defaults. Each value found is converted to the type its getter reads and written over the old
// one; keys the caller left out keep their values.
void RichText::setDefaults(const ValueMap& defaults)
{
    enum class Kind { FLOAT, INT, STRING, BOOL };
    struct Known {
        // Points at the static key constants, so building the table copies no strings.
        const std::string* key;
        Kind kind;
    };
    const Known known[] = {
        {&KEY_VERTICAL_SPACE, Kind::FLOAT},
        {&KEY_WRAP_MODE, Kind::INT},
        {&KEY_HORIZONTAL_ALIGNMENT, Kind::INT},
        {&KEY_FONT_COLOR_STRING, Kind::STRING},
        {&KEY_FONT_SIZE, Kind::FLOAT},
        {&KEY_FONT_FACE, Kind::STRING},
        {&KEY_ANCHOR_FONT_COLOR_STRING, Kind::STRING},
        {&KEY_ANCHOR_TEXT_BOLD, Kind::BOOL},
        {&KEY_ANCHOR_TEXT_ITALIC, Kind::BOOL},
        {&KEY_ANCHOR_TEXT_LINE, Kind::STRING},
        {&KEY_ANCHOR_TEXT_STYLE, Kind::STRING},
        {&KEY_ANCHOR_TEXT_OUTLINE_COLOR, Kind::STRING},
        {&KEY_ANCHOR_TEXT_OUTLINE_SIZE, Kind::INT},
        {&KEY_ANCHOR_TEXT_SHADOW_COLOR, Kind::STRING},
        {&KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, Kind::FLOAT},
        {&KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, Kind::FLOAT},
        {&KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, Kind::INT},
        {&KEY_ANCHOR_TEXT_GLOW_COLOR, Kind::STRING},
    };
    for (const Known& k : known) {
        auto found = defaults.find(*k.key);
        if (found == defaults.end())
            continue;
        switch (k.kind) {
        case Kind::FLOAT:
            // The conversion makes the stored type independent of the caller's: a font size passed
            // as the int 20 is stored as a float.
            _defaults[*k.key] = Value(found->second.asFloat());
            break;
        case Kind::INT:
            _defaults[*k.key] = Value(found->second.asInt());
            break;
        case Kind::STRING:
            _defaults[*k.key] = Value(found->second.asString());
            break;
        case Kind::BOOL:
            _defaults[*k.key] = Value(found->second.asBool());
            break;
        }
    }
}

ValueMap RichText::getDefaults() const
{
    return ValueMap();
}

// ---- colour strings ----------------------------------------------------------------------

Color3B RichText::color3BWithString(const std::string& color)
{
    // The length alone picks the format, and it also keeps every field read inside the string.
    // Without the leading character "ffffff" has 6 characters and comes out white, as does a
    // four-digit form with 5.
    switch (color.size()) {
    case 4:
        // Multiplying by 17 doubles the hex digit, since 17 is 0x11: a is 10, and 10 * 17 = 170 =
        // 0xaa. So "#1a0" gives (17, 170, 0).
        return Color3B(static_cast<std::uint8_t>(richTextHexField(color, 1, 1) * 17),
                       static_cast<std::uint8_t>(richTextHexField(color, 2, 1) * 17),
                       static_cast<std::uint8_t>(richTextHexField(color, 3, 1) * 17));
    case 7:
    case 9:
        // Fields start at 1, 3 and 5, so "#ff8000" gives (255, 128, 0). With 9 characters the last
        // two are simply not read.
        return Color3B(static_cast<std::uint8_t>(richTextHexField(color, 1, 2)),
                       static_cast<std::uint8_t>(richTextHexField(color, 3, 2)),
                       static_cast<std::uint8_t>(richTextHexField(color, 5, 2)));
    default:
        return Color3B(255, 255, 255);
    }
}

std::string RichText::stringWithColor3B(const Color3B& color3b)
{
    // Exactly enough for the hash, six digits and the ending zero. Each channel is a byte and so
    // never takes more than two digits; (255, 128, 0) becomes "#ff8000".
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", color3b.r, color3b.g, color3b.b);
    return text;
}

std::string RichText::stringWithColor4B(const Color4B& color4b)
{
    // Two more characters than above for the alpha: hash, eight digits and the ending zero.
    // color3BWithString accepts this form as well.
    char text[10];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", color4b.r, color4b.g, color4b.b, color4b.a);
    return text;
}

// ---- background and size adaptation ---------------------------------------------------------

void RichText::setBackGroundColorEnable(bool enable)
{
    // Only the field is written, without calling the base setter or marking the layout dirty, so
    // existing pieces keep their look until something else causes a rebuild. The other background
    // setters work the same way.
    _backGroundColorEnabled = enable;
}

void RichText::setBackGroundColor(const Color3B& color)
{
    _backGroundColor = color;
}

void RichText::setBackGroundColorExpandSize(int width, int height)
{
    _backGroundColorExpandWidth = width;
    _backGroundColorExpandHeight = height;
}

void RichText::setBackGroundColorOpacity(std::uint8_t opacity)
{
    _backGroundColorOpacity = opacity;
}

const Color3B& RichText::getBackGroundColor() const
{
    return _backGroundColor;
}

void RichText::ignoreContentAdaptWithSize(bool ignore)
{
    // Repeating the current value is ignored, which avoids a needless rebuild.
    if (_ignoreSize == ignore)
        return;
    // Set before the base call, so that a layout reached from within that call would already see
    // it. The flag decides between wrapping and one line per forced break, so old pieces cannot be
    // kept.
    _formatTextDirty = true;
    Widget::ignoreContentAdaptWithSize(ignore);
}

void RichText::adaptRenderers()
{
    // Safe to reach often in terms of cost, as formatText rebuilds only after a change.
    formatText();
}

} // namespace ui
} // namespace e2d
