/*
 * Combines the images of a check button with one title label and turns a finished touch into a tab
 * selection. Title changes that can alter the label's size go to the label first, then put the
 * widget's size back to _customSize and run onContentSizeChanged(), which centres the title again.
 * A release selects the header and reports through sendSelectionEvent(), first to the tab callback
 * and then to the general widget listener. The label may be missing, so the title methods check
 * for it.
 */
#include "ui/widgets/TabHeader.h"

#include "2d/sprites/Sprite.h"
#include "2d/text/Label.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "ui/core/ScopedRetain.h"
#include "ui/widgets/TabControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace e2d {
namespace ui {

TabHeader::TabHeader() = default;

TabHeader::~TabHeader() = default;

TabHeader* TabHeader::create()
{
    return create("", "", "", "", "", "", TextureType::LOCAL);
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureType texType)
{
    // The two names go to the normal background and the cross; the selected background and both
    // disabled images get empty names.
    return create(titleStr, backGround, "", cross, "", "", texType);
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureType texType)
{
    auto* header = new (std::nothrow) TabHeader();
    if (!header)
        return nullptr;
    if (!header->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType)) {
        // The header is not autoreleased yet at this point, so a failed init has to delete it
        // directly.
        delete header;
        return nullptr;
    }
    if (header->_frontCrossRenderer)
        header->_frontCrossRenderer->setVisible(false);
    if (!titleStr.empty())
        header->setTitleText(titleStr);
    // Stored as it is: the size given by the tab control places it.
    header->_anchorPoint = Vec2(0.5f, 0.0f);
    header->autorelease();
    return header;
}

void TabHeader::createRenderers()
{
    createBoxRenderers(-2);
    _tabLabelRender = Label::create();
    // The label goes in at -1, above the -2 handed to the image renderers, so the title is drawn
    // over them.
    if (_tabLabelRender)
        addProtectedChild(_tabLabelRender, -1, -1);
}

void TabHeader::centreTitle()
{
    if (_tabLabelRender)
        _tabLabelRender->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
}

void TabHeader::onContentSizeChanged()
{
    AbstractCheckButton::onContentSizeChanged();
    centreTitle();
}

// Scales the images now instead of waiting for the next adaptation. The dirty flags are cleared
// afterwards, so that pass does not repeat the work.
void TabHeader::refreshRendererScales()
{
    backGroundTextureScaleChangedWithSize();
    for (Sprite* renderer : {_backGroundSelectedBoxRenderer, _frontCrossRenderer, _backGroundBoxDisabledRenderer,
                             _frontCrossDisabledRenderer})
        scaleToContent(renderer);
    _backGroundBoxRendererAdaptDirty = false;
    _backGroundSelectedBoxRendererAdaptDirty = false;
    _frontCrossRendererAdaptDirty = false;
    _backGroundBoxDisabledRendererAdaptDirty = false;
    _frontCrossDisabledRendererAdaptDirty = false;
}

// ---- title -----------------------------------------------------------------------------------

void TabHeader::setTitleText(const std::string& text)
{
    // Setting the same text again returns here and costs no new layout.
    if (!_tabLabelRender || _tabLabelRender->getString() == text)
        return;
    _tabLabelRender->setString(text);
    // The qualified call runs the ProtectedNode version alone, passing by any override further
    // down, so the size hook is called by hand on the next line.
    ProtectedNode::setContentSize(_customSize);
    onContentSizeChanged();
}

std::string TabHeader::getTitleText() const
{
    return _tabLabelRender ? _tabLabelRender->getString() : std::string();
}

void TabHeader::setTitleColor(const Color4B& color)
{
    if (_tabLabelRender)
        _tabLabelRender->setTextColor(color);
}

Color4B TabHeader::getTitleColor() const
{
    return _tabLabelRender ? _tabLabelRender->getTextColor() : Color4B(255, 255, 255, 255);
}

void TabHeader::setTitleFontSize(float size)
{
    // NaN, infinite and negative sizes are refused and leave the old size in place; zero is
    // accepted.
    if (!std::isfinite(size) || size < 0.0f) {
        log("TabHeader::setTitleFontSize refused: size %g", static_cast<double>(size));
        return;
    }
    // Stored before the label and font type are looked at, because setTitleFontName() reads it
    // later. With a bitmap font, a change from 12 to 20 is only remembered here and takes effect
    // once a TrueType or platform font is set.
    _tabLabelFontSize = size;
    if (!_tabLabelRender)
        return;
    if (_fontType == FontType::SYSTEM) {
        _tabLabelRender->setSystemFontSize(size);
    } else if (_fontType == FontType::TTF) {
        // The config is read, changed in one field and written back, so its other settings
        // survive.
        TTFConfig config = _tabLabelRender->getTTFConfig();
        config.fontSize = size;
        _tabLabelRender->setTTFConfig(config);
    } else {
        return;
    }
    ProtectedNode::setContentSize(_customSize);
    onContentSizeChanged();
}

void TabHeader::setTitleFontName(const std::string& fontName)
{
    if (!_tabLabelRender)
        return;
    // Whether the file exists decides the kind of font. An empty name or one that matches no file
    // falls through to the platform font branch.
    if (!fontName.empty() && FileUtils::getInstance()->isFileExist(fontName)) {
        std::string lower = fontName;
        // Only the copy is lowered, for the test: "Title.FNT" counts as a bitmap font, yet the
        // label gets the name as written. The unsigned char parameter matters because std::tolower
        // is undefined for negative values.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find(".fnt") != std::string::npos) {
            _tabLabelRender->setBMFontFilePath(fontName);
            _fontType = FontType::BMF;
        } else {
            TTFConfig config = _tabLabelRender->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = _tabLabelFontSize;
            _tabLabelRender->setTTFConfig(config);
            _fontType = FontType::TTF;
        }
    } else {
        _tabLabelRender->setSystemFontName(fontName);
        // Must be tested before _fontType is overwritten below, as it tells whether the label is
        // just leaving a TrueType font.
        if (_fontType == FontType::TTF)
            _tabLabelRender->requestSystemFontRefresh();
        _tabLabelRender->setSystemFontSize(_tabLabelFontSize);
        _fontType = FontType::SYSTEM;
    }
    ProtectedNode::setContentSize(_customSize);
    onContentSizeChanged();
}

std::string TabHeader::getTitleFontName() const
{
    if (!_tabLabelRender)
        return std::string();
    switch (_fontType) {
    case FontType::TTF:
        return _tabLabelRender->getTTFConfig().fontFilePath;
    case FontType::BMF:
        return _tabLabelRender->getBMFontFilePath();
    case FontType::SYSTEM:
        // Platform fonts leave the switch and use the return after it, which also gives the
        // function a result on every path.
        break;
    }
    return _tabLabelRender->getSystemFontName();
}

// ---- selection ----------------------------------------------------------------------------------

int TabHeader::getIndexInTabControl() const
{
    return _tabView ? _tabView->indexOfTabHeader(this) : -1;
}

void TabHeader::fireReleaseUp()
{
    AbstractCheckButton::fireReleaseUp();
    // A release on the selected header changes nothing, so a touch can select a tab but not
    // unselect it. The state is set before the event goes out, so listeners already see the header
    // as selected.
    if (!_isSelected) {
        setSelected(true);
        sendSelectionEvent(true);
    }
}

void TabHeader::sendSelectionEvent(bool selected)
{
    if (!_tabView)
        return;
    // A callback may remove this tab and drop the last reference; the retain keeps the header
    // alive until both callbacks have run.
    ScopedRetain keep(this);
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // Looked up once before any callback runs, since a callback may reorder or remove tabs. At -1
    // the tab callback is skipped, but the general listener below is still told.
    const int index = getIndexInTabControl();
    // Copies: a callback may replace itself.
    if (std::function<void(int, EventType)> callback = _tabSelectedEvent; callback && index != -1)
        callback(index, type);
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, static_cast<int>(type));
}

void TabHeader::copyClassProperties(Widget* source)
{
    auto* header = dynamic_cast<TabHeader*>(source);
    if (!header)
        return;
    AbstractCheckButton::copyClassProperties(source);
    // The size comes first because setTitleFontName() applies _tabLabelFontSize along with the
    // font. _tabView and _tabSelectedEvent are not copied, so the target keeps its own link to a
    // control.
    _tabLabelFontSize = header->_tabLabelFontSize;
    setTitleFontName(header->getTitleFontName());
    setTitleText(header->getTitleText());
    setTitleColor(header->getTitleColor());
}

} // namespace ui
} // namespace e2d
