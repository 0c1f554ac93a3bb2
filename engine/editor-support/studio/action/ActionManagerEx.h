#pragma once
// The process-wide store of the older UI files' animations, kept per UI
// file: the name after its last "/", so a name with folders and the same
// name without them select the same file. Loading a file again replaces its
// animations. Scripts play and stop animations by file and animation name.
//
// Animation data of the wrong shape ("animation" not an object,
// "actionlist" not an array, elements not objects) is skipped with one log
// line. Main thread only.

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/action/ActionObject.h"

#include <rapidjson/fwd.h>

#include <string>
#include <unordered_map>

namespace e2d {
class CallFunc;
}

namespace studio {

class BinDocLoader;
struct stExpBinNode;

class ActionManagerEx : public e2d::Ref {
public:
    static ActionManagerEx* getInstance();
    // Stops and releases every animation, then forgets the store.
    static void destroyInstance();

    ~ActionManagerEx() override;

    // Records the editor version and reads the file's animations from its
    // "animation" object (a null value gives none) against the widget tree
    // under `root`.
    void initWithDictionary(const std::string& jsonName, const rapidjson::Value& dic, e2d::Ref* root,
                            int version = 1600);
    // The same from a binary document's "animation" node; the version stays.
    void initWithBinary(const std::string& fileName, e2d::Ref* root, BinDocLoader* loader, stExpBinNode* node);

    // The file's first animation of that name, or null.
    ActionObject* getActionByName(const std::string& jsonName, const std::string& actionName);
    // That animation after play (with `func` as its end callback), or null.
    ActionObject* playActionByName(const std::string& jsonName, const std::string& actionName);
    ActionObject* playActionByName(const std::string& jsonName, const std::string& actionName, e2d::CallFunc* func);
    ActionObject* stopActionByName(const std::string& jsonName, const std::string& actionName);
    // Stops every animation of every file and empties the store.
    void releaseActions();

    // 0 until the first JSON file is read.
    int getStudioVersionNumber() const { return _studioVersionNumber; }

private:
    ActionManagerEx() = default;

    static std::string keyOf(const std::string& fileName);

    std::unordered_map<std::string, e2d::Vector<ActionObject*>> _actionDic;
    int _studioVersionNumber = 0;
};

} // namespace studio
