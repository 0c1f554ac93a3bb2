/*
 * Holds the state and activation shared by the menu item kinds. initItem() enables the item and
 * stores the callback; after that activate() runs the callback first and the Lua event second,
 * while selected() and unselected() only record the highlight.
 */
#include "2d/menus/MenuItem.h"

#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/StringUtils.h"

namespace e2d {

MenuItem::~MenuItem() = default;

std::string MenuItem::getDescription() const
{
    return StringUtils::format("<MenuItem | tag = %d>", _tag);
}

void MenuItem::initItem(const ccMenuCallback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _selected = false;
    _enabled = true;
}

void MenuItem::activate()
{
    if (!_enabled)
        return;
    // The callback may drop the last other reference to the item.
    retain();
    if (_callback)
        _callback(this);
    if (_scriptType == ScriptEngineProtocol::kScriptTypeLua) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            // The event is sent after the callback and still refers to the item, so the reference
            // taken above has to last until here.
            BasicScriptEventData data(this, nullptr);
            ScriptEvent event(ScriptEventKind::MENU_CLICKED, &data);
            engine->sendEvent(&event);
        }
    }
    release();
}

void MenuItem::selected()
{
    _selected = true;
}

void MenuItem::unselected()
{
    _selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    _enabled = enabled;
}

// Position (100, 50), size 40 x 20 and a centred anchor give an origin of (80, 40); scale and
// rotation are not applied.
Rect MenuItem::rect() const
{
    return Rect(_position.x - _contentSize.width * _anchorPoint.x, _position.y - _contentSize.height * _anchorPoint.y,
                _contentSize.width, _contentSize.height);
}

} // namespace e2d
