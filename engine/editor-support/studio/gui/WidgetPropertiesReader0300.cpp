/*
 * Builds widget trees from two forms of a UI file, a JSON node or a binary document, by two
 * recursive walks that follow the same steps. Each node gets a widget by class name, then its
 * options through a reader object, then custom properties if its class has no reader of its own,
 * and last its children through attachChild. A document starts at buildFromDocument, which also
 * loads sprite sheets, records the design size and sets up animations. The walks share _depth as a
 * nesting count and _fileName for log lines, and custom callbacks come from the maps of GUIReader.
 */
#include "editor-support/studio/gui/WidgetPropertiesReader0300.h"

#include "2d/core/Director.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/action/ActionManagerEx.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/reader/WidgetReaderProtocol.h"
#include "platform/SafeName.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>

namespace studio {

// The flag custom is true whenever the class name itself led to no reader and there is a widget,
// even if the widget's own class has no reader either. A caller must therefore look at it apart
// from the returned pointer.
WidgetReaderProtocol* WidgetPropertiesReader0300::readerFor(const std::string& className, e2d::ui::Widget* widget,
                                                            bool* custom)
{
    *custom = false;
    if (WidgetReaderProtocol* reader = createReaderOfClass(readerNameForClass(widgetClassName(className))))
        return reader;
    // A custom class (its creator came from a custom reader): the reader of
    // the widget's own class, then its custom properties.
    *custom = widget != nullptr;
    return widget ? createReaderOfClass(readerNameForWidget(widget)) : nullptr;
}

// The child must already carry its own position, and the parent its anchor point, because the last
// case adds one to the other. The callers apply a node's options before attaching, which keeps
// that order.
void WidgetPropertiesReader0300::attachChild(e2d::ui::Widget* parent, e2d::ui::Widget* child)
{
    using namespace e2d::ui;
    // Page and list views are tested before Layout: one that is a Layout too would otherwise take
    // the plain addChild and miss its own way of adding items.
    if (auto* pages = dynamic_cast<PageView*>(parent)) {
        if (auto* page = dynamic_cast<Layout*>(child))
            pages->addPage(page);
        else
            e2d::log("GUIReader: a page view child of class '%s' is not a panel; skipped",
                     WidgetPropertiesReader::readerNameForWidget(child).c_str());
        return;
    }
    if (auto* list = dynamic_cast<ListView*>(parent)) {
        list->pushBackCustomItem(child);
        return;
    }
    if (dynamic_cast<Layout*>(parent)) {
        parent->addChild(child);
        return;
    }
    // Children of other widgets are placed from their parent's anchor point.
    if (child->getPositionType() == Widget::PositionType::PERCENT) {
        // With an anchor point of (0.5, 0.5), a child at (0.2, 0.1) moves to (0.7, 0.6). The
        // absolute position below is shifted as well.
        const e2d::Vec2 percent = child->getPositionPercent();
        child->setPositionPercent(percent + parent->getAnchorPoint());
    }
    // For a 100 by 40 parent anchored at its centre this is (50, 20), so a child at (10, 5) lands
    // at (60, 25), measured from the parent's lower left corner.
    const e2d::Vec2& anchor = parent->getAnchorPointInPoints();
    child->setPosition(e2d::Vec2(child->getPositionX() + anchor.x, child->getPositionY() + anchor.y));
    parent->addChild(child);
}

// A null result drops the node with all its children; the caller goes on with the next sibling.
e2d::ui::Widget* WidgetPropertiesReader0300::widgetFromJsonNode(const rapidjson::Value& node)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    if (!admitWidget(_depth))
        return nullptr;
    const char* classNameText = json->getString(node, "classname");
    const std::string className = classNameText ? classNameText : "";
    const rapidjson::Value& options = json->getMember(node, "options");
    e2d::ui::Widget* widget = className.empty() ? nullptr : createWidgetOfClass(className);
    if (!widget) {
        e2d::log("GUIReader: unknown widget class '%s' in '%s'; skipped", className.c_str(), _fileName.c_str());
        return nullptr;
    }
    bool custom = false;
    if (WidgetReaderProtocol* reader = readerFor(className, widget, &custom))
        applyReaderJson(reader, widget, options);
    // Called even when customProperty is absent, so a custom class gets its callback in that case
    // too.
    if (custom)
        applyCustomText(className, widget, json->getString(options, "customProperty"));

    const int count = json->getArraySize(node, "children");
    // Must be paired with the decrement after the loop, since admitWidget judges the following
    // nodes by this count.
    ++_depth;
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& childNode = json->getObjectAt(node, "children", i);
        if (!childNode.IsObject())
            continue;
        if (e2d::ui::Widget* child = widgetFromJsonNode(childNode))
            attachChild(widget, child);
    }
    --_depth;
    return widget;
}

void WidgetPropertiesReader0300::applyReaderJson(WidgetReaderProtocol* reader, e2d::ui::Widget* widget,
                                                 const rapidjson::Value& options)
{
    if (reader && widget)
        reader->applyJsonProperties(widget, options);
}

void WidgetPropertiesReader0300::applyCustomText(const std::string& className, e2d::ui::Widget* widget,
                                                 const char* text)
{
    // A new document holds a null value, and that is what the callback receives when the text is
    // missing or empty. Text that does not parse is logged, and the callback still runs, so it
    // must not take for granted that it gets an object.
    rapidjson::Document custom;
    if (text && *text) {
        if (const char* refusal = parseJsonText(custom, text, std::strlen(text))) {
            e2d::log("GUIReader: the custom properties of a '%s' widget are %s", className.c_str(), refusal);
        }
    }
    applyCustomJson(className, widget, custom);
}

void WidgetPropertiesReader0300::applyCustomJson(const std::string& className, e2d::ui::Widget* widget,
                                                 const rapidjson::Value& custom)
{
    // Lookups leave the maps as they are: a class without entries stays without.
    GUIReader* reader = GUIReader::getInstance();
    auto object = reader->getParseObjectMap().find(className);
    auto callback = reader->getParseCallBackMap().find(className);
    // The object and its callback are registered in two maps, and the call needs both entries,
    // each of them not null. A class with only one of them is passed over silently.
    if (object == reader->getParseObjectMap().end() || callback == reader->getParseCallBackMap().end())
        return;
    if (object->second && callback->second)
        (object->second->*(callback->second))(className, widget, custom);
}

e2d::ui::Widget* WidgetPropertiesReader0300::buildFromDocument(BinDocLoader* loader, stExpBinNode* root,
                                                               const std::string& fileName)
{
    // Stored first, because the log lines of the recursive walk name the file.
    _fileName = fileName;
    float designWidth = 0.0f;
    float designHeight = 0.0f;
    e2d::ui::Widget* widget = nullptr;
    const int count = root->getChildCount(loader);
    stExpBinNode* children = root->getChildren(loader);
    // Keys act in the order they stand in the document. Sheets and design size count for the tree
    // only if they come before widgetTree.
    for (int i = 0; i < count; ++i) {
        stExpBinNode* child = children + i;
        const std::string key = child->getName(loader);
        if (key == "textures") {
            const int sheets = child->getChildCount(loader);
            stExpBinNode* names = child->getChildren(loader);
            for (int j = 0; j < sheets; ++j) {
                const std::string sheet = names[j].getValue(loader);
                if (!sheet.empty() && e2d::isSafeRelativeName(sheet))
                    e2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
            }
        } else if (key == "designWidth") {
            // atof gives 0 for text that is not a number, which the test below treats like a
            // missing size.
            designWidth = static_cast<float>(std::atof(child->getValue(loader)));
        } else if (key == "designHeight") {
            designHeight = static_cast<float>(std::atof(child->getValue(loader)));
        } else if (key == "widgetTree") {
            GUIReader* reader = GUIReader::getInstance();
            // Both sides must be positive: 960 by 0 records the window size instead, not a mix of
            // the two.
            if (designWidth <= 0.0f || designHeight <= 0.0f)
                reader->recordDesignSize(fileName, e2d::Director::getInstance()->getWinSize());
            else
                reader->recordDesignSize(fileName, e2d::Size(designWidth, designHeight));
            widget = child->getKind(loader) == 3 ? widgetFromDocumentNode(loader, child) : nullptr;
            // A root panel that was given no size of its own takes the design size read so far.
            if (widget && widget->getContentSize().equals(e2d::Size::ZERO) && dynamic_cast<e2d::ui::Layout*>(widget))
                widget->setContentSize(e2d::Size(designWidth, designHeight));
        }
    }
    if (!widget)
        return nullptr;
    // A second pass, because the animation needs the finished widget and may stand before
    // widgetTree in the document. Only the first such entry is used.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(children[i].getName(loader), "animation") == 0) {
            if (ActionManagerEx* actions = ActionManagerEx::getInstance())
                actions->initWithBinary(fileName, widget, loader, children + i);
            break;
        }
    return widget;
}

e2d::ui::Widget* WidgetPropertiesReader0300::widgetFromDocumentNode(BinDocLoader* loader, stExpBinNode* node)
{
    if (!admitWidget(_depth))
        return nullptr;
    std::string className;
    e2d::ui::Widget* widget = nullptr;
    stExpBinNode* options = nullptr;
    stExpBinNode* childArray = nullptr;
    const int count = node->getChildCount(loader);
    stExpBinNode* children = node->getChildren(loader);
    // The keys may come in any order, so this loop only creates the widget and remembers where the
    // rest is; options and children are handled afterwards. The first class name that yields a
    // widget wins, while a repeated options or children key replaces the earlier one.
    for (int i = 0; i < count; ++i) {
        stExpBinNode* child = children + i;
        const char* key = child->getName(loader);
        if (std::strcmp(key, "classname") == 0) {
            const char* value = child->getValue(loader);
            if (*value && !widget) {
                className = value;
                widget = createWidgetOfClass(className);
            }
        } else if (std::strcmp(key, "children") == 0) {
            childArray = child;
        } else if (std::strcmp(key, "options") == 0) {
            options = child;
        }
    }
    if (!widget) {
        e2d::log("GUIReader: unknown widget class '%s' in '%s'; skipped", className.c_str(), _fileName.c_str());
        return nullptr;
    }
    bool custom = false;
    // The options are applied before any child is attached, since attachChild reads the parent's
    // anchor point.
    WidgetReaderProtocol* reader = readerFor(className, widget, &custom);
    if (reader && options)
        applyReaderDocument(reader, widget, loader, options);
    // Here the callback runs only if the options hold a customProperty key, and only the first one
    // counts.
    if (custom && options) {
        const int optionCount = options->getChildCount(loader);
        stExpBinNode* keys = options->getChildren(loader);
        for (int i = 0; i < optionCount; ++i)
            if (std::strcmp(keys[i].getName(loader), "customProperty") == 0) {
                applyCustomText(className, widget, keys[i].getValue(loader));
                break;
            }
    }

    if (childArray && childArray->getKind(loader) == 4) {
        const int childCount = childArray->getChildCount(loader);
        stExpBinNode* elements = childArray->getChildren(loader);
        ++_depth;
        for (int i = 0; i < childCount; ++i) {
            // Elements of another kind are skipped without a log line; buildFromDocument asks the
            // same kind of the tree's root.
            if (elements[i].getKind(loader) != 3)
                continue;
            if (e2d::ui::Widget* child = widgetFromDocumentNode(loader, elements + i))
                attachChild(widget, child);
        }
        --_depth;
    }
    return widget;
}

void WidgetPropertiesReader0300::applyReaderDocument(WidgetReaderProtocol* reader, e2d::ui::Widget* widget,
                                                     BinDocLoader* loader, stExpBinNode* options)
{
    if (reader && widget)
        reader->applyDocumentProperties(widget, loader, options);
}

// Left empty because custom properties in a document are JSON text, which widgetFromDocumentNode
// hands to applyCustomText.
void WidgetPropertiesReader0300::applyCustomDocument(const std::string&, e2d::ui::Widget*, BinDocLoader*, stExpBinNode*)
{
}

} // namespace studio
