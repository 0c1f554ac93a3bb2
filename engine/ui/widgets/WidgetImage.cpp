/*
 * Checks and loads a named image, with the texture type choosing between a file and a cached
 * sprite frame. The two steps are separate so that a setter can refuse a bad name before it
 * changes anything.
 */
#include "ui/widgets/WidgetImage.h"

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace e2d {
namespace ui {

bool widgetImageExists(const std::string& name, Widget::TextureType texType, const char* owner, const char* setter)
{
    if (name.empty())
        return true;
    if (texType == Widget::TextureType::LOCAL && !FileUtils::getInstance()->isFileExist(name)) {
        log("%s::%s refused: no image \"%s\"", owner, setter, name.c_str());
        return false;
    }
    if (texType == Widget::TextureType::PLIST && !SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        log("%s::%s refused: no sprite frame \"%s\"", owner, setter, name.c_str());
        return false;
    }
    return true;
}

void loadWidgetImage(Sprite* sprite, const std::string& name, Widget::TextureType texType)
{
    // Existence is not tested here, so call widgetImageExists first to get the refusal and its log
    // line.
    if (texType == Widget::TextureType::LOCAL)
        sprite->setTexture(name);
    else if (texType == Widget::TextureType::PLIST)
        sprite->setSpriteFrame(name);
}

} // namespace ui
} // namespace e2d
