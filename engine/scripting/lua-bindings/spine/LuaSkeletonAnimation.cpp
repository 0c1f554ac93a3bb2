/*
 * Builds the node from its two files, deleting it at the first step that fails and autoreleasing
 * it once all have passed. Its destructor clears the handlers that scripts registered on it.
 */
#include "scripting/lua-bindings/spine/LuaSkeletonAnimation.h"

#include "editor-support/spine/runtime/data/Atlas.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"

#include <new>

namespace e2d {

LuaSkeletonAnimation* LuaSkeletonAnimation::createWithFile(const std::string& skeletonDataFile,
                                                           const std::string& atlasFile, float scale)
{
    auto* node = new (std::nothrow) LuaSkeletonAnimation();
    if (!node)
        return nullptr;
    spine::Atlas* atlas = spine::Atlas::createFromFile(atlasFile);
    if (!atlas) {
        delete node;
        return nullptr;
    }
    // The node owns the atlas from here on, whatever the skeleton file holds.
    if (!node->init() || !node->initWithJsonFile(skeletonDataFile, atlas, scale)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

LuaSkeletonAnimation::~LuaSkeletonAnimation()
{
    // The same Ref pointer that registration used as the key; left behind, the entries would name
    // a dead node.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(static_cast<Ref*>(this));
}

} // namespace e2d
