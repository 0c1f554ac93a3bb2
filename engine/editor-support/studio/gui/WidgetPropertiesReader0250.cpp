/*
 * Turns one JSON node and its descendants into live widgets by walking the tree depth first. The
 * class name of a node picks both the widget to create and the member function that applies its
 * options. Class setters share a frame: applyWidgetJson first, then the keys of the class, then
 * applyColorJson. Image and file names pass through imageOf and folderFile, which depend on the
 * folder held in _filePath, while _depth counts the nesting so that admitWidget can refuse a node.
 */
#include "editor-support/studio/gui/WidgetPropertiesReader0250.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "platform/SafeName.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/ScrollView.h"
#include "ui/textinput/TextField.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextAtlas.h"
#include "ui/widgets/TextBMFont.h"

#include <rapidjson/document.h>

#include <cstring>

namespace studio {

namespace {

using e2d::ui::Widget;

JsonValueHelper* json()
{
    return JsonValueHelper::getInstance();
}

// The low byte of an integer key (colour channels, opacity).
std::uint8_t widgetprops0250Byte(const rapidjson::Value& options, const char* key, int def)
{
    // Only the low eight bits survive, so a number outside 0 to 255 wraps instead of being
    // clamped: 256 gives 0, 300 gives 44 and -1 gives 255.
    return static_cast<std::uint8_t>(json()->getInt(options, key, def) & 0xFF);
}

// A font name key: absent is null; present but empty or not text is "".
const char* widgetprops0250FontName(const rapidjson::Value& options, const char* key)
{
    // Null tells the caller to leave the widget's font alone, while "" is still passed to the font
    // setter. The presence test comes first because a null from getString would not tell an absent
    // key from one that is not text.
    if (!json()->hasMember(options, key))
        return nullptr;
    const char* name = json()->getString(options, key);
    return name ? name : "";
}

// An enumeration number of the file, or -1 (logged) outside first..last.
int widgetprops0250Choice(const rapidjson::Value& options, const char* key, int def, int last)
{
    // An absent key takes def, which then goes through the same range test. With a def of 0 the
    // absent key therefore counts as choice 0 and logs nothing.
    const int value = json()->getInt(options, key, def);
    // Callers cast the result straight to an enumeration, so the range has to be settled here.
    // With last at 2, the value 2 is returned, while 3 and -5 are both logged and come back as -1,
    // which callers must test for before the cast.
    if (value >= 0 && value <= last)
        return value;
    e2d::log("GUIReader: \"%s\" %d is not one of 0 to %d; left as it was", key, value, last);
    return -1;
}

} // namespace

// The name is joined to _filePath as plain text, so _filePath has to bring its own trailing
// separator.
std::string WidgetPropertiesReader0250::folderFile(const std::string& name) const
{
    // The empty string doubles as the refusal. The atlas and bitmap font setters test for it and
    // skip their call, while imageOf passes it on as an image without a name.
    return e2d::isSafeRelativeName(name) ? _filePath + name : std::string();
}

// A missing or empty name gives an empty image name, and the setters hand that to the texture
// loaders like any other name.
WidgetPropertiesReader0250::Image WidgetPropertiesReader0250::imageOf(const rapidjson::Value& options,
                                                                      const char* key) const
{
    Image image;
    const char* name = json()->getString(options, key);
    // The flag belongs to the whole options object, not to one key, so images read from the same
    // options all get the same type. The setters with several images rely on this when they pass
    // the type of the first one for the whole set.
    if (json()->getBool(options, "useMergedTexture")) {
        // A sprite-frame name is a key and not a path, so it gets no folder prefix.
        image.name = name ? name : "";
        image.type = Widget::TextureType::PLIST;
    } else if (name && *name) {
        image.name = folderFile(name);
    }
    return image;
}

// Returns null for a node that is refused, has an unknown class or could not be created. Its
// children are then not visited either, so the whole subtree is dropped while its siblings are
// still built.
e2d::ui::Widget* WidgetPropertiesReader0250::widgetFromJsonNode(const rapidjson::Value& node)
{
    using namespace e2d::ui;
    // Asked before anything is created, so a refused node costs no widget. The value is the
    // nesting of this node: the children of a node are tested with one more than the node itself.
    if (!admitWidget(_depth))
        return nullptr;
    const char* classNameText = json()->getString(node, "classname");
    const std::string className = classNameText ? classNameText : "";
    const rapidjson::Value& options = json()->getMember(node, "options");

    using Setter = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);
    Widget* widget = nullptr;
    // The setters are virtual, and a call through a pointer to a virtual member still dispatches
    // on the object, so a subclass that overrides one of them is honoured here.
    Setter setter = nullptr;
    // Each branch must pair the widget with the setter of the same class, because the setters
    // downcast with static_cast and would not notice a mismatch. A new class needs both lines.
    if (className == "Button" || className == "TextButton") {
        widget = Button::create();
        setter = &WidgetPropertiesReader0250::applyButtonJson;
    } else if (className == "CheckBox") {
        widget = CheckBox::create();
        setter = &WidgetPropertiesReader0250::applyCheckBoxJson;
    } else if (className == "ImageView") {
        widget = ImageView::create();
        setter = &WidgetPropertiesReader0250::applyImageViewJson;
    } else if (className == "Label" || className == "TextArea") {
        // Label and TextArea share one widget and one setter; the area size and alignments are
        // applied when their keys are present.
        widget = Text::create();
        setter = &WidgetPropertiesReader0250::applyLabelJson;
    } else if (className == "LabelAtlas") {
        widget = TextAtlas::create();
        setter = &WidgetPropertiesReader0250::applyLabelAtlasJson;
    } else if (className == "LabelBMFont") {
        widget = TextBMFont::create();
        setter = &WidgetPropertiesReader0250::applyLabelBMFontJson;
    } else if (className == "LoadingBar") {
        widget = LoadingBar::create();
        setter = &WidgetPropertiesReader0250::applyLoadingBarJson;
    } else if (className == "Slider") {
        widget = Slider::create();
        setter = &WidgetPropertiesReader0250::applySliderJson;
    } else if (className == "TextField") {
        widget = TextField::create();
        setter = &WidgetPropertiesReader0250::applyTextFieldJson;
    } else if (className == "Panel") {
        widget = Layout::create();
        setter = &WidgetPropertiesReader0250::applyPanelJson;
    } else if (className == "ScrollView" || className == "DragPanel") {
        widget = ScrollView::create();
        setter = &WidgetPropertiesReader0250::applyScrollViewJson;
    } else {
        e2d::log("GUIReader: unknown widget class '%s' in '%s'; skipped", className.c_str(), _fileName.c_str());
        return nullptr;
    }
    // The setters use the widget without a null test, so a failed creation has to end here.
    if (!widget)
        return nullptr;
    (this->*setter)(widget, options);

    // The node's own options are already applied at this point, so children are added to a
    // configured parent.
    const int count = json()->getArraySize(node, "children");
    // Raised once for the whole list, so siblings share one nesting value. An early return inside
    // this loop would leave _depth too high for the rest of the tree.
    ++_depth;
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& childNode = json()->getObjectAt(node, "children", i);
        // A list entry such as null or a number is passed over without a log line, and the entries
        // after it are still read.
        if (!childNode.IsObject())
            continue;
        if (Widget* child = widgetFromJsonNode(childNode))
            widget->addChild(child);
    }
    --_depth;
    return widget;
}

// Handles the keys shared by the classes and runs first in each class setter, so that the class
// can override what is set here, as a scale9 button does with its size.
void WidgetPropertiesReader0250::applyWidgetJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    // Scale, rotation, visibility and this flag are touched only when their key exists, so the
    // widget keeps its own value otherwise. Size, tags, touch, position and z order are always
    // written, with the helper's default standing in for an absent key.
    if (j->hasMember(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(j->getBool(options, "ignoreSize"));
    widget->setContentSize(e2d::Size(j->getFloat(options, "width"), j->getFloat(options, "height")));
    widget->setTag(j->getInt(options, "tag"));
    widget->setActionTag(j->getInt(options, "actiontag"));
    widget->setTouchEnabled(j->getBool(options, "touchAble"));
    // A widget without a usable name is called "default", so several widgets of one tree can carry
    // that same name.
    const char* name = j->getString(options, "name");
    widget->setName(name ? name : "default");
    widget->setPosition(e2d::Vec2(j->getFloat(options, "x"), j->getFloat(options, "y")));
    if (j->hasMember(options, "scaleX"))
        widget->setScaleX(j->getFloat(options, "scaleX"));
    if (j->hasMember(options, "scaleY"))
        widget->setScaleY(j->getFloat(options, "scaleY"));
    if (j->hasMember(options, "rotation"))
        widget->setRotation(j->getFloat(options, "rotation"));
    if (j->hasMember(options, "visible"))
        widget->setVisible(j->getBool(options, "visible"));
    widget->setLocalZOrder(j->getInt(options, "ZOrder"));
}

// The class setters call this last, after textures and texts are in place.
void WidgetPropertiesReader0250::applyColorJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    // The presence test matters: without it an absent key would take the default of 0 and make the
    // widget fully transparent.
    if (j->hasMember(options, "opacity"))
        widget->setOpacity(widgetprops0250Byte(options, "opacity", 0));
    // Absent channels count as 255, so a file without colour keys gives white, which leaves
    // textures untinted.
    widget->setColor(e2d::Color3B(widgetprops0250Byte(options, "colorR", 255),
                                  widgetprops0250Byte(options, "colorG", 255),
                                  widgetprops0250Byte(options, "colorB", 255)));
    anchorPointFromJson(widget, options);
    widget->setFlippedX(j->getBool(options, "flipX"));
    widget->setFlippedY(j->getBool(options, "flipY"));
}

// Expects a Button, as chosen in widgetFromJsonNode; the cast is not checked.
void WidgetPropertiesReader0250::applyButtonJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* button = static_cast<e2d::ui::Button*>(widget);
    const bool scale9 = j->getBool(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    const Image normal = imageOf(options, "normal");
    const Image pressed = imageOf(options, "pressed");
    const Image disabled = imageOf(options, "disabled");
    // One type covers the three images, which holds because they come from the same options
    // object.
    button->loadTextures(normal.name, pressed.name, disabled.name, normal.type);
    // Insets and the stretched size mean something only in scale9 mode. The size needs both keys,
    // and it then replaces the width and height set by applyWidgetJson; with just one of them the
    // earlier size stays.
    if (scale9) {
        button->setCapInsets(e2d::Rect(j->getFloat(options, "capInsetsX"), j->getFloat(options, "capInsetsY"),
                                       j->getFloat(options, "capInsetsWidth"),
                                       j->getFloat(options, "capInsetsHeight")));
        if (j->hasMember(options, "scale9Width") && j->hasMember(options, "scale9Height"))
            button->setContentSize(
                e2d::Size(j->getFloat(options, "scale9Width"), j->getFloat(options, "scale9Height")));
    }
    // A missing text leaves the title untouched, unlike the label setters, which write an empty
    // string.
    if (const char* text = j->getString(options, "text"))
        button->setTitleText(text);
    button->setTitleColor(e2d::Color3B(widgetprops0250Byte(options, "textColorR", 255),
                                       widgetprops0250Byte(options, "textColorG", 255),
                                       widgetprops0250Byte(options, "textColorB", 255)));
    if (j->hasMember(options, "fontSize"))
        button->setTitleFontSize(static_cast<float>(j->getInt(options, "fontSize")));
    // Null means the key is absent and the font stays; an empty name is still handed on.
    if (const char* font = widgetprops0250FontName(options, "fontName"))
        button->setTitleFontName(font);
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyCheckBoxJson(Widget* widget, const rapidjson::Value& options)
{
    applyWidgetJson(widget, options);
    auto* box = static_cast<e2d::ui::CheckBox*>(widget);
    const Image background = imageOf(options, "backGroundBox");
    const Image selected = imageOf(options, "backGroundBoxSelected");
    const Image cross = imageOf(options, "frontCross");
    const Image backgroundDisabled = imageOf(options, "backGroundBoxDisabled");
    const Image crossDisabled = imageOf(options, "frontCrossDisabled");
    // The order of the arguments is fixed by position: box, selected box, cross, then the two
    // disabled images. Five names of the same string type would compile in any order.
    box->loadTextures(background.name, selected.name, cross.name, backgroundDisabled.name, crossDisabled.name,
                      background.type);
    // The state is set after the textures are loaded, and an absent key takes the helper's default
    // for a flag.
    box->setSelected(json()->getBool(options, "selectedState"));
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyImageViewJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* image = static_cast<e2d::ui::ImageView*>(widget);
    const bool scale9 = j->getBool(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    const Image file = imageOf(options, "fileName");
    image->loadTexture(file.name, file.type);
    // As with the button, a scale9 size counts only when both keys are present and overrides the
    // common width and height.
    if (scale9) {
        if (j->hasMember(options, "scale9Width") && j->hasMember(options, "scale9Height"))
            image->setContentSize(e2d::Size(j->getFloat(options, "scale9Width"), j->getFloat(options, "scale9Height")));
        image->setCapInsets(e2d::Rect(j->getFloat(options, "capInsetsX"), j->getFloat(options, "capInsetsY"),
                                      j->getFloat(options, "capInsetsWidth"), j->getFloat(options, "capInsetsHeight")));
    }
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyLabelJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* label = static_cast<e2d::ui::Text*>(widget);
    label->setTouchScaleChangeEnabled(j->getBool(options, "touchScaleEnable"));
    const char* text = j->getString(options, "text");
    // Written even when the key is missing, so the label ends up with an empty text instead of
    // whatever it was created with.
    label->setString(text ? text : "");
    if (j->hasMember(options, "fontSize"))
        label->setFontSize(static_cast<float>(j->getInt(options, "fontSize")));
    if (const char* font = widgetprops0250FontName(options, "fontName"))
        label->setFontName(font);
    // Half a size is ignored: both keys must be there before the text area is changed.
    if (j->hasMember(options, "areaWidth") && j->hasMember(options, "areaHeight"))
        label->setTextAreaSize(e2d::Size(j->getFloat(options, "areaWidth"), j->getFloat(options, "areaHeight")));
    // The presence test is needed because widgetprops0250Choice would turn an absent key into 0
    // and so overwrite the label's own alignment. A number outside 0 to 2 also leaves the
    // alignment alone, but with a log line.
    if (j->hasMember(options, "hAlignment")) {
        const int alignment = widgetprops0250Choice(options, "hAlignment", 0, 2);
        if (alignment >= 0)
            label->setTextHorizontalAlignment(static_cast<e2d::TextHAlignment>(alignment));
    }
    if (j->hasMember(options, "vAlignment")) {
        const int alignment = widgetprops0250Choice(options, "vAlignment", 0, 2);
        if (alignment >= 0)
            label->setTextVerticalAlignment(static_cast<e2d::TextVAlignment>(alignment));
    }
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyLabelAtlasJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* atlas = static_cast<e2d::ui::TextAtlas*>(widget);
    const char* keys[] = {"stringValue", "charMapFile", "itemWidth", "itemHeight", "startCharMap"};
    // The atlas is set up in a single call that needs all five values, so one missing key leaves
    // it without any of them. The common and colour keys are applied regardless.
    bool complete = true;
    for (const char* key : keys)
        complete = complete && j->hasMember(options, key);
    const char* charMap = j->getString(options, "charMapFile");
    if (complete && charMap && *charMap) {
        const float scale = e2d::Director::getInstance()->getContentScaleFactor();
        // A scale factor of zero or less would make the division meaningless, so the cell sizes
        // are then taken unscaled.
        const float divisor = scale > 0.0f ? scale : 1.0f;
        const char* text = j->getString(options, "stringValue");
        const char* start = j->getString(options, "startCharMap");
        // Cells in points; a cell that is no size at all is refused by the atlas.
        auto points = [&](const char* key) {
            // The file gives cells in pixels. At a scale factor of 2, a cell of 25 becomes 12.5
            // and is cut to 12, and a cell of 1 becomes 0.5 and is cut to 0. The upper bound keeps
            // the cast to int in range.
            const float cell = static_cast<float>(j->getInt(options, key)) / divisor;
            return cell > 0.0f && cell < 65536.0f ? static_cast<int>(cell) : 0;
        };
        const std::string file = folderFile(charMap);
        if (!file.empty())
            atlas->setProperty(text ? text : "", file, points("itemWidth"), points("itemHeight"), start ? start : "");
    }
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyLabelBMFontJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* font = static_cast<e2d::ui::TextBMFont*>(widget);
    const char* file = j->getString(options, "fileName");
    // A missing, empty or refused file name keeps the font as it is, but the text below is set in
    // each case.
    if (file && *file) {
        const std::string path = folderFile(file);
        if (!path.empty())
            font->setFntFile(path);
    }
    const char* text = j->getString(options, "text");
    font->setString(text ? text : "");
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyLoadingBarJson(Widget* widget, const rapidjson::Value& options)
{
    applyWidgetJson(widget, options);
    auto* bar = static_cast<e2d::ui::LoadingBar*>(widget);
    const Image texture = imageOf(options, "texture");
    bar->loadTexture(texture.name, texture.type);
    // No presence test here: an absent direction counts as 0 and is set, and a number other than 0
    // or 1 keeps the bar's own direction.
    const int direction = widgetprops0250Choice(options, "direction", 0, 1);
    if (direction >= 0)
        bar->setDirection(static_cast<e2d::ui::LoadingBar::Direction>(direction));
    bar->setPercent(static_cast<float>(json()->getInt(options, "percent")));
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applySliderJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* slider = static_cast<e2d::ui::Slider*>(widget);
    const bool scale9 = j->getBool(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    // The length is read only together with a bar image, so a file without barFileName keeps the
    // common size.
    if (j->hasMember(options, "barFileName")) {
        const Image bar = imageOf(options, "barFileName");
        slider->loadBarTexture(bar.name, bar.type);
        // Only the width comes from the file. The height is read back from the slider after the
        // bar is loaded, so it is whatever the slider has by then.
        if (scale9)
            slider->setContentSize(e2d::Size(j->getFloat(options, "length"), slider->getContentSize().height));
    }
    const Image normal = imageOf(options, "ballNormal");
    const Image pressed = imageOf(options, "ballPressed");
    const Image disabled = imageOf(options, "ballDisabled");
    slider->loadSlidBallTextures(normal.name, pressed.name, disabled.name, normal.type);
    slider->setPercent(j->getInt(options, "percent"));
    const Image progress = imageOf(options, "progressBarFileName");
    slider->loadProgressBarTexture(progress.name, progress.type);
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyTextFieldJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* field = static_cast<e2d::ui::TextField*>(widget);
    // A missing placeholder is left alone, while a missing text below is written as an empty
    // string.
    if (const char* placeholder = j->getString(options, "placeHolder"))
        field->setPlaceHolder(placeholder);
    const char* text = j->getString(options, "text");
    field->setString(text ? text : "");
    if (j->hasMember(options, "fontSize"))
        field->setFontSize(j->getInt(options, "fontSize"));
    if (const char* font = widgetprops0250FontName(options, "fontName"))
        field->setFontName(font);
    if (j->hasMember(options, "touchSizeWidth") && j->hasMember(options, "touchSizeHeight"))
        field->setTouchSize(e2d::Size(j->getFloat(options, "touchSizeWidth"), j->getFloat(options, "touchSizeHeight")));
    const bool maxLength = j->getBool(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLength);
    // The limit is read only when the switch is on, so a maxLength beside a switched-off flag has
    // no effect.
    if (maxLength)
        field->setMaxLength(j->getInt(options, "maxLength"));
    const bool password = j->getBool(options, "passwordEnable");
    field->setPasswordEnabled(password);
    // The mask text follows the same rule and is passed on only for password fields that have one.
    if (password) {
        const char* style = j->getString(options, "passwordStyleText");
        if (style)
            field->setPasswordStyleText(style);
    }
    applyColorJson(widget, options);
}

// Also the first half of applyScrollViewJson, so the widget may be a scroll view and not a plain
// panel.
void WidgetPropertiesReader0250::applyPanelJson(Widget* widget, const rapidjson::Value& options)
{
    using e2d::ui::Layout;
    JsonValueHelper* j = json();
    applyWidgetJson(widget, options);
    auto* panel = static_cast<Layout*>(widget);
    // The clipping key is for plain panels; a scroll view that comes through here keeps its own
    // clipping setting.
    if (!dynamic_cast<e2d::ui::ScrollView*>(widget) && !dynamic_cast<e2d::ui::ListView*>(widget))
        panel->setClippingEnabled(j->getBool(options, "clipAble"));
    const bool scale9 = j->getBool(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);
    const e2d::Color3B color(widgetprops0250Byte(options, "bgColorR", 0), widgetprops0250Byte(options, "bgColorG", 0),
                             widgetprops0250Byte(options, "bgColorB", 0));
    const e2d::Color3B start(widgetprops0250Byte(options, "bgStartColorR", 0),
                             widgetprops0250Byte(options, "bgStartColorG", 0),
                             widgetprops0250Byte(options, "bgStartColorB", 0));
    const e2d::Color3B end(widgetprops0250Byte(options, "bgEndColorR", 0),
                           widgetprops0250Byte(options, "bgEndColorG", 0),
                           widgetprops0250Byte(options, "bgEndColorB", 0));
    panel->setBackGroundColorVector(e2d::Vec2(j->getFloat(options, "vectorX"), j->getFloat(options, "vectorY")));
    const auto opacity = widgetprops0250Byte(options, "bgColorOpacity", 0);
    // An absent type counts as 0 and is set; a number above 2 or below 0 is logged and the panel
    // keeps its type.
    const int colorType = widgetprops0250Choice(options, "colorType", 0, 2);
    if (colorType >= 0)
        panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(colorType));
    // The gradient pair and the single colour are both stored whatever the type is. Absent
    // channels are 0 here, so the default is black and not the white of applyColorJson.
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(color);
    panel->setBackGroundColorOpacity(opacity);
    const Image background = imageOf(options, "backGroundImage");
    panel->setBackGroundImage(background.name, background.type);
    // Cap insets are read only for a stretched background, after the image itself has been set.
    if (scale9)
        panel->setBackGroundImageCapInsets(
            e2d::Rect(j->getFloat(options, "capInsetsX"), j->getFloat(options, "capInsetsY"),
                      j->getFloat(options, "capInsetsWidth"), j->getFloat(options, "capInsetsHeight")));
    applyColorJson(widget, options);
}

void WidgetPropertiesReader0250::applyScrollViewJson(Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* j = json();
    applyPanelJson(widget, options);
    auto* scroll = static_cast<e2d::ui::ScrollView*>(widget);
    scroll->setInnerContainerSize(e2d::Size(j->getFloat(options, "innerWidth"), j->getFloat(options, "innerHeight")));
    // The editor writes the direction as a decimal; its integer part counts.
    const float direction = j->getFloat(options, "direction");
    // The test is made on the float, before the cast: 2.7 is cut to 2 and 3.9 to 3, while 4.0 and
    // -0.5 are refused. A NaN fails both comparisons and is refused as well, so it never reaches
    // the cast.
    if (direction >= 0.0f && direction < 4.0f)
        scroll->setDirection(static_cast<e2d::ui::ScrollView::Direction>(static_cast<int>(direction)));
    else
        e2d::log("GUIReader: \"direction\" %g is not one of 0 to 3; left as it was", static_cast<double>(direction));
    scroll->setBounceEnabled(j->getBool(options, "bounceEnable"));
    applyColorJson(widget, options);
}

} // namespace studio
