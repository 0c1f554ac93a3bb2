/*
 * Holds what the versioned builders share: the JSON load around the tree, the limits on its size,
 * and the lookup of widgets and readers by class name. buildFromJson loads the sprite sheets,
 * records the design size, has the derived class build the tree through widgetFromJsonNode, and
 * binds the animations last. Class names from the file are first turned into widget class names,
 * from which the reader names are made. The counters behind admitWidget are never reset, so a
 * builder serves one load.
 */
#include "editor-support/studio/gui/WidgetPropertiesReader.h"

#include "2d/core/Director.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/action/ActionManagerEx.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/reader/WidgetReaderProtocol.h"
#include "platform/SafeName.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"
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

namespace studio {

bool WidgetPropertiesReader::admitWidget(int depth)
{
    // Depth counts from 0, so levels 0 to 63 are admitted. The widget count only grows and covers
    // the whole tree, not one branch: the 20000th widget still passes and the next does not.
    if (depth < kMaxDepth && _widgets < kMaxWidgets) {
        ++_widgets;
        return true;
    }
    // Every further node of an oversized tree ends up here, so the flag keeps the log to one line
    // per load.
    if (!_boundLogged) {
        _boundLogged = true;
        e2d::log("GUIReader: '%s' holds more than %d levels or %d widgets; the rest is skipped", _fileName.c_str(),
                 kMaxDepth, kMaxWidgets);
    }
    return false;
}

e2d::ui::Widget* WidgetPropertiesReader::buildFromJson(const rapidjson::Value& root, const std::string& folder,
                                                       const std::string& fileName)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    _filePath = folder;
    _fileName = fileName;
    // The sheets come before the tree, so that their frames are in the cache when the widgets look
    // for them by name.
    const int textures = json->getArraySize(root, "textures");
    for (int i = 0; i < textures; ++i) {
        const char* sheet = json->getStringAt(root, "textures", i);
        // The name comes from the file, so it is checked before the folder is put in front of it.
        // A missing, empty or refused name is skipped without a log line, and the load goes on.
        if (sheet && *sheet && e2d::isSafeRelativeName(sheet))
            e2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder + sheet);
    }
    const float designWidth = json->getFloat(root, "designWidth");
    const float designHeight = json->getFloat(root, "designHeight");
    GUIReader* reader = GUIReader::getInstance();
    // One dimension that is not above 0 is enough to drop both: a file with 960 by 0 is recorded
    // with the window's size, not with a mix of the two.
    if (designWidth <= 0.0f || designHeight <= 0.0f)
        reader->recordDesignSize(fileName, e2d::Director::getInstance()->getWinSize());
    else
        reader->recordDesignSize(fileName, e2d::Size(designWidth, designHeight));

    const rapidjson::Value& tree = json->getMember(root, "widgetTree");
    e2d::ui::Widget* widget = tree.IsObject() ? widgetFromJsonNode(tree) : nullptr;
    // Leaves before the animations are registered, since they need a tree to bind to. The sheets
    // and the design size of the file stay recorded.
    if (!widget)
        return nullptr;
    // Only a root that is a layout and has no size at all takes the file's design size; another
    // widget class keeps its zero size.
    if (widget->getContentSize().equals(e2d::Size::ZERO) && dynamic_cast<e2d::ui::Layout*>(widget))
        widget->setContentSize(e2d::Size(designWidth, designHeight));
    // The file's animations, read against the finished tree; the editor
    // versions that read these files place track positions as they are.
    if (ActionManagerEx* actions = ActionManagerEx::getInstance())
        actions->initWithDictionary(fileName, json->getMember(root, "animation"), widget, 1600);
    return widget;
}

// Does nothing here: a derived builder overrides the hooks its file version needs, and the others
// stay without effect.
void WidgetPropertiesReader::applyReaderJson(WidgetReaderProtocol*, e2d::ui::Widget*, const rapidjson::Value&) {}

void WidgetPropertiesReader::applyCustomJson(const std::string&, e2d::ui::Widget*, const rapidjson::Value&) {}

e2d::ui::Widget* WidgetPropertiesReader::buildFromDocument(BinDocLoader*, stExpBinNode*, const std::string&)
{
    // A builder that does not override this reads no binary documents; GUIReader logs the null as
    // a file without a widget tree.
    return nullptr;
}

e2d::ui::Widget* WidgetPropertiesReader::widgetFromDocumentNode(BinDocLoader*, stExpBinNode*)
{
    return nullptr;
}

void WidgetPropertiesReader::applyReaderDocument(WidgetReaderProtocol*, e2d::ui::Widget*, BinDocLoader*, stExpBinNode*)
{
}

// The comparison is exact, including case. A name not listed, such as a custom class, comes back
// unchanged and is looked up in the factory under that name.
std::string WidgetPropertiesReader::widgetClassName(const std::string& fileClassName)
{
    if (fileClassName == "Panel")
        return "Layout";
    if (fileClassName == "TextArea" || fileClassName == "Label")
        return "Text";
    if (fileClassName == "TextButton")
        return "Button";
    if (fileClassName == "LabelAtlas")
        return "TextAtlas";
    if (fileClassName == "LabelBMFont")
        return "TextBMFont";
    return fileClassName;
}

std::string WidgetPropertiesReader::readerNameForClass(const std::string& widgetClass)
{
    // Expects the name after widgetClassName: "Label" has to become "Text" first, because
    // "LabelReader" is not among the names GUIReader registers.
    return widgetClass + "Reader";
}

// Goes by the object's type and not by a name, so a custom class derived from Button gives
// "ButtonReader". A new widget class has to be tested above any class it derives from.
std::string WidgetPropertiesReader::readerNameForWidget(e2d::ui::Widget* widget)
{
    using namespace e2d::ui;
    if (!widget)
        return std::string();
    // Subclasses before their bases: a list view is a scroll view is a layout.
    if (dynamic_cast<Button*>(widget))
        return "ButtonReader";
    if (dynamic_cast<CheckBox*>(widget))
        return "CheckBoxReader";
    if (dynamic_cast<ImageView*>(widget))
        return "ImageViewReader";
    if (dynamic_cast<TextAtlas*>(widget))
        return "TextAtlasReader";
    if (dynamic_cast<TextBMFont*>(widget))
        return "TextBMFontReader";
    if (dynamic_cast<Text*>(widget))
        return "TextReader";
    if (dynamic_cast<LoadingBar*>(widget))
        return "LoadingBarReader";
    if (dynamic_cast<Slider*>(widget))
        return "SliderReader";
    if (dynamic_cast<TextField*>(widget))
        return "TextFieldReader";
    if (dynamic_cast<ListView*>(widget))
        return "ListViewReader";
    if (dynamic_cast<PageView*>(widget))
        return "PageViewReader";
    if (dynamic_cast<ScrollView*>(widget))
        return "ScrollViewReader";
    if (dynamic_cast<Layout*>(widget))
        return "LayoutReader";
    return "WidgetReader";
}

e2d::ui::Widget* WidgetPropertiesReader::createWidgetOfClass(const std::string& fileClassName)
{
    // The factory can hold classes that are not widgets, readers among them; the cast turns such
    // an object into null.
    e2d::Ref* object = e2d::ObjectFactory::getInstance()->createObject(widgetClassName(fileClassName));
    return dynamic_cast<e2d::ui::Widget*>(object);
}

WidgetReaderProtocol* WidgetPropertiesReader::createReaderOfClass(const std::string& readerName)
{
    // A class without a reader of its own is usual (custom classes): no
    // lookup of an unregistered name.
    e2d::ObjectFactory* factory = e2d::ObjectFactory::getInstance();
    if (!factory->isRegistered(readerName))
        return nullptr;
    e2d::Ref* object = factory->createObject(readerName);
    // Null as well when the name is registered for an object that does not implement the reader
    // protocol, so callers need one null check for both cases.
    return dynamic_cast<WidgetReaderProtocol*>(object);
}

void WidgetPropertiesReader::anchorPointFromJson(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const bool hasX = json->hasMember(options, "anchorPointX");
    const bool hasY = json->hasMember(options, "anchorPointY");
    if (!hasX && !hasY)
        return;
    // Starts from the current anchor so that a single key changes one coordinate: with an anchor
    // of (0.5, 0.5) and only "anchorPointX" at 0, the result is (0, 0.5).
    e2d::Vec2 anchor = widget->getAnchorPoint();
    if (hasX)
        anchor.x = json->getFloat(options, "anchorPointX");
    if (hasY)
        anchor.y = json->getFloat(options, "anchorPointY");
    widget->setAnchorPoint(anchor);
}

} // namespace studio
