/*
 * Keeps lists of animations in a map keyed by bare file name and forwards play and stop requests
 * to them. Both loaders build a complete new list from the file's "actionlist" and then swap it in
 * for whatever the key held before. Lookups go through the same key function, so callers may pass
 * a name with or without its folders. The JSON loader also records the editor version, which the
 * tracks read back from this singleton while they are being loaded.
 */
#include "editor-support/studio/action/ActionManagerEx.h"

#include "base/Log.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"

#include <rapidjson/document.h>

#include <cstring>
#include <new>
#include <utility>

namespace studio {

namespace {

// Created on the first getInstance call and null again after destroyInstance; a later getInstance
// then starts with an empty store and version 0.
ActionManagerEx* managerInstance = nullptr;

} // namespace

ActionManagerEx* ActionManagerEx::getInstance()
{
    if (!managerInstance)
        managerInstance = new (std::nothrow) ActionManagerEx();
    return managerInstance;
}

void ActionManagerEx::destroyInstance()
{
    if (!managerInstance)
        return;
    // The animations are stopped while the instance can still be reached. The pointer is cleared
    // before the delete, so getInstance cannot return an object that is being destroyed.
    managerInstance->releaseActions();
    ActionManagerEx* manager = managerInstance;
    managerInstance = nullptr;
    delete manager;
}

ActionManagerEx::~ActionManagerEx() = default;

std::string ActionManagerEx::keyOf(const std::string& fileName)
{
    // "ui/menu/Main.json" becomes "Main.json", so files of the same name in different folders
    // share one entry and the later load replaces the earlier.
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

void ActionManagerEx::initWithDictionary(const std::string& jsonName, const rapidjson::Value& dic, e2d::Ref* root,
                                         int version)
{
    // Has to come before the elements are read: ActionNode::initWithDictionary asks the singleton
    // for this version to decide whether positions are shifted.
    _studioVersionNumber = version;
    JsonValueHelper* json = JsonValueHelper::getInstance();
    // A null value is a file without animations and is not worth a log line.
    if (!dic.IsNull() && !dic.IsObject())
        e2d::log("ActionManagerEx: the animation of '%s' is not an object; no animations", jsonName.c_str());
    const rapidjson::Value& list = json->getMember(dic, "actionlist");
    if (!list.IsNull() && !list.IsArray())
        e2d::log("ActionManagerEx: \"actionlist\" of '%s' is not an array; no animations", jsonName.c_str());

    e2d::Vector<ActionObject*> actions;
    int refused = 0;
    const int count = json->getArraySize(dic, "actionlist");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& element = json->getMemberElement(dic, "actionlist", i);
        if (!element.IsObject()) {
            ++refused;
            continue;
        }
        ActionObject* action = new (std::nothrow) ActionObject();
        if (!action)
            continue;
        action->initWithDictionary(element, root);
        actions.pushBack(action);
        // The list holds its own reference, so giving up the one from new leaves the list as
        // owner.
        action->release();
    }
    if (refused > 0)
        e2d::log("ActionManagerEx: %d animations of '%s' are not objects; skipped", refused, jsonName.c_str());
    // The old list goes after the new one is in place: releasing it may
    // run destructors that look at the store.
    e2d::Vector<ActionObject*> old = std::move(_actionDic[keyOf(jsonName)]);
    // An empty result is stored too, so reloading a file that no longer has animations clears its
    // old ones.
    _actionDic[keyOf(jsonName)] = std::move(actions);
}

void ActionManagerEx::initWithBinary(const std::string& fileName, e2d::Ref* root, BinDocLoader* loader,
                                     stExpBinNode* node)
{
    e2d::Vector<ActionObject*> actions;
    stExpBinNode* list = nullptr;
    const int count = node ? node->getChildCount(loader) : 0;
    stExpBinNode* children = node ? node->getChildren(loader) : nullptr;
    // The first child of that name wins. With a null node or no such child, the file ends up with
    // an empty list.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(children[i].getName(loader), "actionlist") == 0) {
            list = children + i;
            break;
        }
    if (list) {
        const int animations = list->getChildCount(loader);
        stExpBinNode* element = list->getChildren(loader);
        for (int i = 0; i < animations; ++i, ++element) {
            ActionObject* action = new (std::nothrow) ActionObject();
            if (!action)
                continue;
            action->initWithBinary(loader, element, root);
            actions.pushBack(action);
            action->release();
        }
    }
    e2d::Vector<ActionObject*> old = std::move(_actionDic[keyOf(fileName)]);
    _actionDic[keyOf(fileName)] = std::move(actions);
}

ActionObject* ActionManagerEx::getActionByName(const std::string& jsonName, const std::string& actionName)
{
    // Uses find because operator[] would add an empty entry for every unknown file asked for.
    auto entry = _actionDic.find(keyOf(jsonName));
    if (entry == _actionDic.end())
        return nullptr;
    for (ActionObject* action : entry->second)
        if (action->getName() == actionName)
            return action;
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const std::string& jsonName, const std::string& actionName)
{
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action)
        action->play();
    return action;
}

ActionObject* ActionManagerEx::playActionByName(const std::string& jsonName, const std::string& actionName,
                                                e2d::CallFunc* func)
{
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action)
        action->play(func);
    return action;
}

ActionObject* ActionManagerEx::stopActionByName(const std::string& jsonName, const std::string& actionName)
{
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action)
        action->stop();
    return action;
}

void ActionManagerEx::releaseActions()
{
    for (auto& entry : _actionDic)
        for (ActionObject* action : entry.second)
            action->stop();
    // Swapping the map out first means that destructors run by the release see an empty store and
    // not one half torn down.
    std::unordered_map<std::string, e2d::Vector<ActionObject*>> old;
    old.swap(_actionDic);
}

} // namespace studio
