// The common widget properties on the older UI file roads: a widget's JSON
// "options" object, and a widget's options node of a binary document.
#include "editor-support/studio/reader/WidgetReader.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/gui/WidgetPropertiesReader.h"
#include "platform/SafeName.h"
#include "ui/core/Widget.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/RelativeLayoutParameter.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>

namespace studio {

namespace {

using e2d::ui::LinearLayoutParameter;
using e2d::ui::RelativeLayoutParameter;

// A gravity or alignment number of a file, or -1 (logged) when the layout
// managers know no such value.
int widgetroadsChoice(const char* key, int value, int last)
{
    // Both ends are allowed: with a last of 6, the values 0 and 6 come back unchanged, while 7 and
    // -3 are logged and give -1.
    if (value >= 0 && value <= last)
        return value;
    e2d::log("WidgetReader: layout parameter \"%s\" %d is not one of 0 to %d; ignored", key, value, last);
    return -1;
}

// Casts to the enumeration only after the range check. A refused number leaves the gravity the
// parameter was created with, and the parameter itself can still be attached.
void widgetroadsSetGravity(LinearLayoutParameter* parameter, int value)
{
    const int gravity = widgetroadsChoice("gravity", value, 6);
    if (gravity >= 0)
        parameter->setGravity(static_cast<LinearLayoutParameter::LinearGravity>(gravity));
}

// Works like the gravity setter, with 0 to 21 as the accepted range. A refused number leaves the
// alignment as created.
void widgetroadsSetAlign(RelativeLayoutParameter* parameter, int value)
{
    const int align = widgetroadsChoice("align", value, 21);
    if (align >= 0)
        parameter->setAlign(static_cast<RelativeLayoutParameter::RelativeAlign>(align));
}

// The file's folder in front of a local image name; a name that would leave
// that folder gives no path.
std::string widgetroadsLocalPath(const char* name)
{
    // The check is made on the bare name, before the folder is added, so an unacceptable name
    // never becomes part of a path.
    if (!e2d::isSafeRelativeName(name))
        return std::string();
    GUIReader* gui = GUIReader::getInstance();
    // The folder and the name are joined with no separator between them, so the folder must bring
    // its own: "ui/" and "a.png" give "ui/a.png". Without a GUIReader the name stands alone.
    return (gui ? gui->getFilePath() : std::string()) + name;
}

} // namespace

// Writes each value straight to the widget, since a JSON object can be asked for its keys in
// whatever order suits the widget. Most setters run whether or not their key is present, so an
// absent key replaces the widget's value with the helper's default. "ignoreSize", "visible" and
// "layoutParameter" are exceptions and leave the widget as it is when absent. Opacity, colour,
// anchor point and flips are left to applyJsonColorProperties.
void WidgetReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    using e2d::ui::Widget;
    if (!widget)
        return;
    JsonValueHelper* json = JsonValueHelper::getInstance();
    if (json->hasMember(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(json->getBool(options, "ignoreSize"));
    // Sizes and positions of the file: 0 absolute, 1 percent of the parent.
    widget->setSizeType(json->getInt(options, "sizeType") == 1 ? Widget::SizeType::PERCENT
                                                               : Widget::SizeType::ABSOLUTE);
    widget->setPositionType(json->getInt(options, "positionType") == 1 ? Widget::PositionType::PERCENT
                                                                       : Widget::PositionType::ABSOLUTE);
    widget->setSizePercent(e2d::Vec2(json->getFloat(options, "sizePercentX"), json->getFloat(options, "sizePercentY")));
    widget->setPositionPercent(
        e2d::Vec2(json->getFloat(options, "positionPercentX"), json->getFloat(options, "positionPercentY")));
    // A true "adaptScreen" takes the window size, and the file's "width" and "height" are then not
    // read at all.
    if (json->hasMember(options, "adaptScreen") && json->getBool(options, "adaptScreen"))
        widget->setContentSize(e2d::Director::getInstance()->getWinSize());
    else
        widget->setContentSize(e2d::Size(json->getFloat(options, "width"), json->getFloat(options, "height")));
    widget->setTag(json->getInt(options, "tag"));
    widget->setActionTag(json->getInt(options, "actiontag"));
    widget->setTouchEnabled(json->getBool(options, "touchAble"));
    const char* name = json->getString(options, "name");
    // Only a null name becomes "default" here. The binary-document road also replaces an empty
    // one.
    widget->setName(name ? name : "default");
    widget->setPosition(e2d::Vec2(json->getFloat(options, "x"), json->getFloat(options, "y")));
    // An absent scale reads 1, the neutral factor. A default of 0 would make the widget vanish.
    widget->setScaleX(json->getFloat(options, "scaleX", 1.0f));
    widget->setScaleY(json->getFloat(options, "scaleY", 1.0f));
    widget->setRotation(json->getFloat(options, "rotation"));
    if (json->hasMember(options, "visible"))
        widget->setVisible(json->getBool(options, "visible"));
    widget->setLocalZOrder(json->getInt(options, "ZOrder"));

    // The layout parameter must stay the last step, because this and the exits below leave the
    // whole method. A property added after them would be skipped for widgets without a usable
    // parameter.
    if (!json->hasMember(options, "layoutParameter"))
        return;
    const rapidjson::Value& layout = json->getMember(options, "layoutParameter");
    e2d::ui::LayoutParameter* parameter = nullptr;
    switch (json->getInt(layout, "type")) {
    case 1: {
        LinearLayoutParameter* linear = LinearLayoutParameter::create();
        if (linear)
            widgetroadsSetGravity(linear, json->getInt(layout, "gravity"));
        parameter = linear;
        break;
    }
    case 2: {
        RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
        if (relative) {
            const char* relativeName = json->getString(layout, "relativeName");
            const char* targetName = json->getString(layout, "relativeToName");
            relative->setRelativeName(relativeName ? relativeName : "");
            relative->setRelativeToWidgetName(targetName ? targetName : "");
            widgetroadsSetAlign(relative, json->getInt(layout, "align"));
        }
        parameter = relative;
        break;
    }
    // A type other than 1 or 2 leaves the widget with the layout parameter it already had.
    default:
        return;
    }
    if (!parameter)
        return;
    parameter->setMargin(e2d::ui::Margin(json->getFloat(layout, "marginLeft"), json->getFloat(layout, "marginTop"),
                                         json->getFloat(layout, "marginRight"), json->getFloat(layout, "marginDown")));
    widget->setLayoutParameter(parameter);
}

// Absent keys are treated differently here: without "opacity" the widget keeps its own, but an
// absent colour channel reads 255. A file that names only "colorR" as 10 therefore gives (10, 255,
// 255), whatever colour the widget had before.
void WidgetReader::applyJsonColorProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    if (!widget)
        return;
    JsonValueHelper* json = JsonValueHelper::getInstance();
    // Keeps the low 8 bits instead of clamping: 255 stays 255, 256 becomes 0 and 300 becomes 44.
    // The colour channels follow the same rule.
    if (json->hasMember(options, "opacity"))
        widget->setOpacity(static_cast<std::uint8_t>(json->getInt(options, "opacity") & 0xFF));
    auto channel = [&](const char* key) {
        return static_cast<std::uint8_t>(json->hasMember(options, key) ? json->getInt(options, key) & 0xFF : 255);
    };
    widget->setColor(e2d::Color3B(channel("colorR"), channel("colorG"), channel("colorB")));
    applyJsonAnchorPoint(widget, options);
    const bool flipX = json->getBool(options, "flipX");
    const bool flipY = json->getBool(options, "flipY");
    widget->setFlippedX(flipX);
    widget->setFlippedY(flipY);
}

void WidgetReader::applyJsonAnchorPoint(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    if (widget)
        WidgetPropertiesReader::anchorPointFromJson(widget, options);
}

// The plain pass: begin, one call for each child, end. Only the basic keys are offered to the
// widget, so opacity and anchor point go back as begin took them, and the colour ends up white.
// Concrete readers that also want the colour group go through eachDocumentKey.
void WidgetReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    if (!widget || !loader || !options)
        return;
    beginDocumentProperties(widget);
    const int count = options->getChildCount(loader);
    stExpBinNode* children = options->getChildren(loader);
    for (int i = 0; i < count; ++i)
        applyDocumentBasicKey(widget, loader, children + i);
    endDocumentProperties(widget);
}

// Must run before the first key of a pass, because the key methods write into the members filled
// here. There is one set of members for each reader instance, so a second pass begun on the same
// reader before the first has ended would overwrite the values collected so far.
void WidgetReader::beginDocumentProperties(e2d::ui::Widget* widget)
{
    // Everything the pass collects starts from the widget itself, so a key
    // the node leaves out keeps the widget's own value rather than the one
    // of the widget this reader read before.
    _position = widget->getPosition();
    // Colour is the exception to taking values from the widget: it starts at white, so a channel
    // the node leaves out ends as 255, as on the JSON road.
    _color = e2d::Color3B::WHITE;
    widget->setColor(_color);
    _opacity = widget->getOpacity();
    _originalAnchorPoint = widget->getAnchorPoint();
    const e2d::Vec2 sizePercent = widget->getSizePercent();
    _sizePercentX = sizePercent.x;
    _sizePercentY = sizePercent.y;
    const e2d::Vec2 positionPercent = widget->getPositionPercent();
    _positionPercentX = positionPercent.x;
    _positionPercentY = positionPercent.y;
    _width = widget->getContentSize().width;
    _height = widget->getContentSize().height;
    // Cleared for each pass, so that a flag set during one pass cannot give the next widget the
    // size of the window.
    _isAdaptScreen = false;
}

// Applies the paired and collected values once all children have been seen, so the order of keys
// in the node does not matter for them. Values the node did not name are written back as begin
// took them.
void WidgetReader::endDocumentProperties(e2d::ui::Widget* widget)
{
    widget->setPositionPercent(e2d::Vec2(_positionPercentX, _positionPercentY));
    widget->setSizePercent(e2d::Vec2(_sizePercentX, _sizePercentY));
    // Has to come before the content size is set below, since it replaces the collected width and
    // height with those of the window.
    if (_isAdaptScreen) {
        const e2d::Size& window = e2d::Director::getInstance()->getWinSize();
        _width = window.width;
        _height = window.height;
    }
    widget->setColor(_color);
    widget->setOpacity(static_cast<std::uint8_t>(_opacity & 0xFF));
    // A widget that ignores the given size keeps its own, and the collected width and height are
    // dropped. "ignoreSize" is applied as soon as its key is met, so this test already sees the
    // file's choice.
    if (!widget->isIgnoreContentAdaptWithSize())
        widget->setContentSize(e2d::Size(_width, _height));
    widget->setPosition(_position);
    widget->setAnchorPoint(_originalAnchorPoint);
}

// Handles one key in one of two ways. Values that stand alone, such as tag, scale or visibility,
// go to the widget at once. Halves of a pair, such as "x" and "y" or "width" and "height", arrive
// as separate children and wait in the members until endDocumentProperties, so calling this
// outside a begin and end bracket would lose them. In contrast to the JSON road, an absent scale,
// rotation or tag keeps the widget's value.
bool WidgetReader::applyDocumentBasicKey(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* child)
{
    using e2d::ui::Widget;
    const std::string key = child->getName(loader);
    const std::string value = child->getValue(loader);
    if (key == "ignoreSize") {
        widget->ignoreContentAdaptWithSize(parseBoolValue(value));
    } else if (key == "sizeType") {
        widget->setSizeType(parseIntValue(value) == 1 ? Widget::SizeType::PERCENT : Widget::SizeType::ABSOLUTE);
    } else if (key == "positionType") {
        widget->setPositionType(parseIntValue(value) == 1 ? Widget::PositionType::PERCENT
                                                          : Widget::PositionType::ABSOLUTE);
    } else if (key == "sizePercentX") {
        _sizePercentX = parseFloatValue(value);
    } else if (key == "sizePercentY") {
        _sizePercentY = parseFloatValue(value);
    } else if (key == "positionPercentX") {
        _positionPercentX = parseFloatValue(value);
    } else if (key == "positionPercentY") {
        _positionPercentY = parseFloatValue(value);
    } else if (key == "width") {
        _width = parseFloatValue(value);
    } else if (key == "height") {
        _height = parseFloatValue(value);
    } else if (key == "tag") {
        widget->setTag(parseIntValue(value));
    } else if (key == "actiontag") {
        widget->setActionTag(parseIntValue(value));
    } else if (key == "touchAble") {
        widget->setTouchEnabled(parseBoolValue(value));
    } else if (key == "name") {
        // An empty name is replaced, so a widget with a "name" child does not end up nameless.
        widget->setName(value.empty() ? "default" : value);
    } else if (key == "x") {
        _position.x = parseFloatValue(value);
    } else if (key == "y") {
        _position.y = parseFloatValue(value);
    } else if (key == "scaleX") {
        widget->setScaleX(parseFloatValue(value));
    } else if (key == "scaleY") {
        widget->setScaleY(parseFloatValue(value));
    } else if (key == "rotation") {
        widget->setRotation(parseFloatValue(value));
    } else if (key == "visible") {
        widget->setVisible(parseBoolValue(value));
    } else if (key == "ZOrder") {
        widget->setLocalZOrder(parseIntValue(value));
    } else if (key == "layoutParameter") {
        applyDocumentLayoutParameter(widget, loader, child);
    } else {
        return false;
    }
    return true;
}

// The "type" child may come after the gravity, alignment or margins, so both kinds of parameter
// are created and filled, and the choice is made at the end. Keys of the other kind do no harm:
// they land in the parameter that is not attached. If either one cannot be created, nothing is
// attached.
void WidgetReader::applyDocumentLayoutParameter(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node)
{
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    if (!linear || !relative)
        return;
    e2d::ui::Margin margin;
    // Matches neither kind, so a node without a "type" child leaves the widget's layout parameter
    // alone.
    int type = -1;
    const int count = node->getChildCount(loader);
    stExpBinNode* children = node->getChildren(loader);
    for (int i = 0; i < count; ++i) {
        const std::string key = children[i].getName(loader);
        const std::string value = children[i].getValue(loader);
        if (key == "type")
            type = parseIntValue(value);
        else if (key == "gravity")
            widgetroadsSetGravity(linear, parseIntValue(value));
        else if (key == "relativeName")
            relative->setRelativeName(value);
        else if (key == "relativeToName")
            relative->setRelativeToWidgetName(value);
        else if (key == "align")
            widgetroadsSetAlign(relative, parseIntValue(value));
        else if (key == "marginLeft")
            margin.left = parseFloatValue(value);
        else if (key == "marginTop")
            margin.top = parseFloatValue(value);
        else if (key == "marginRight")
            margin.right = parseFloatValue(value);
        else if (key == "marginDown")
            margin.bottom = parseFloatValue(value);
    }
    linear->setMargin(margin);
    relative->setMargin(margin);
    if (type == 1)
        widget->setLayoutParameter(linear);
    else if (type == 2)
        widget->setLayoutParameter(relative);
}

// Flips go to the widget at once. Opacity, colour channels and anchor coordinates are collected
// and take effect only in endDocumentProperties. Opacity is kept as the full integer and cut to 8
// bits there, while channels are cut here: "257" gives a channel of 1.
bool WidgetReader::applyDocumentColorKey(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* child)
{
    const std::string key = child->getName(loader);
    const std::string value = child->getValue(loader);
    if (key == "opacity") {
        _opacity = parseIntValue(value);
    } else if (key == "colorR") {
        _color.r = static_cast<std::uint8_t>(parseIntValue(value) & 0xFF);
    } else if (key == "colorG") {
        _color.g = static_cast<std::uint8_t>(parseIntValue(value) & 0xFF);
    } else if (key == "colorB") {
        _color.b = static_cast<std::uint8_t>(parseIntValue(value) & 0xFF);
    } else if (key == "flipX") {
        widget->setFlippedX(parseBoolValue(value));
    } else if (key == "flipY") {
        widget->setFlippedY(parseBoolValue(value));
    } else if (key == "anchorPointX") {
        _originalAnchorPoint.x = parseFloatValue(value);
    } else if (key == "anchorPointY") {
        _originalAnchorPoint.y = parseFloatValue(value);
    } else {
        return false;
    }
    return true;
}

std::string WidgetReader::jsonResourcePath(const rapidjson::Value& resource, const char* key, int type)
{
    const char* name = JsonValueHelper::getInstance()->getString(resource, key);
    if (!name)
        return std::string();
    if (type == 0)
        return widgetroadsLocalPath(name);
    // A sprite-frame name is returned as it stands, since it is not a file in the folder. Other
    // types give an empty path.
    return type == 1 ? std::string(name) : std::string();
}

std::string WidgetReader::documentResourcePath(BinDocLoader* loader, stExpBinNode* resource, int type)
{
    if (!loader || !resource || resource->getChildCount(loader) < 1)
        return std::string();
    // The first child's value holds the name. Names shorter than three characters count as no
    // image: "ab" gives an empty path, while "a.b" goes on to the type check.
    const char* name = resource->getChildren(loader)[0].getValue(loader);
    if (!name || std::strlen(name) < 3)
        return std::string();
    if (type == 0)
        return widgetroadsLocalPath(name);
    return type == 1 ? std::string(name) : std::string();
}

int WidgetReader::parseIntValue(const std::string& text)
{
    return std::atoi(text.c_str());
}

// The text goes through the integer conversion first, which stops at the first character that is
// not a digit. "1", " 1" and "1.9" are therefore true, while "2", "true" and empty text are false.
bool WidgetReader::parseBoolValue(const std::string& text)
{
    return parseIntValue(text) == 1;
}

float WidgetReader::parseFloatValue(const std::string& text)
{
    return static_cast<float>(std::atof(text.c_str()));
}

// Does not call begin or end itself, so the caller must bracket it, and the widget, loader and
// options must not be null because none is checked here. The basic group is tried first and the
// colour group only if that fails. A concrete reader cannot override a key of either group through
// `visit`, which never receives it.
void WidgetReader::eachDocumentKey(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options,
                                   const DocumentKeyVisit& visit)
{
    const int count = options->getChildCount(loader);
    stExpBinNode* children = options->getChildren(loader);
    for (int i = 0; i < count; ++i) {
        stExpBinNode* child = &children[i];
        if (applyDocumentBasicKey(widget, loader, child) || applyDocumentColorKey(widget, loader, child)) {
            continue;
        }
        visit(child->getName(loader), child->getValue(loader), child);
    }
}

// Reports an image as found even when its path comes out empty, for example for a resource type of
// 5, so the JSON road still calls the widget's loading operation, with an empty path.
WidgetReader::NamedImage WidgetReader::jsonImage(const rapidjson::Value& options, const char* key)
{
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    const rapidjson::Value& resource = json->getMember(options, key);
    const int type = json->getInt(resource, "resourceType", 0);
    return NamedImage{true, jsonResourcePath(resource, "path", type), textureTypeOf(type)};
}

WidgetReader::NamedImage WidgetReader::documentImage(BinDocLoader* loader, stExpBinNode* resource)
{
    // The type is read from the third child and the name from the first, so fewer than three
    // children cannot describe an image. With all three present the result counts as found, even
    // if the name is refused and the path is empty.
    if (resource->getChildCount(loader) < 3) {
        return NamedImage{};
    }
    const int type = parseIntValue(resource->getChildren(loader)[2].getValue(loader));
    return NamedImage{true, documentResourcePath(loader, resource, type), textureTypeOf(type)};
}

// The size default is left to the caller. With `absentSize` 1 and only "capInsetsX" given as 5,
// the result is the rectangle (5, 0, 1, 1).
e2d::Rect WidgetReader::jsonCapInsets(const rapidjson::Value& options, float absentSize)
{
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    return e2d::Rect(json->getFloat(options, "capInsetsX", 0), json->getFloat(options, "capInsetsY", 0),
                     json->getFloat(options, "capInsetsWidth", absentSize),
                     json->getFloat(options, "capInsetsHeight", absentSize));
}

// Changes one field of `insets` per call and leaves the other three, so the caller sets the
// defaults before the pass and keeps the same rectangle until its end.
bool WidgetReader::readDocumentCapInset(const std::string& key, const std::string& value, e2d::Rect* insets)
{
    if (key == "capInsetsX") {
        insets->origin.x = parseFloatValue(value);
    } else if (key == "capInsetsY") {
        insets->origin.y = parseFloatValue(value);
    } else if (key == "capInsetsWidth") {
        insets->size.width = parseFloatValue(value);
    } else if (key == "capInsetsHeight") {
        insets->size.height = parseFloatValue(value);
    } else {
        return false;
    }
    return true;
}

} // namespace studio
