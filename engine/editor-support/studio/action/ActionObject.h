#pragma once
// One named animation of an older UI file: one track (ActionNode) per
// animated widget, played together from time 0, optionally looping, with a
// callback at the end of every pass. While playing, an end check runs every
// frame on the director's scheduler until every track is done. Main thread
// only.

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/action/ActionNode.h"

#include <rapidjson/fwd.h>

#include <string>

namespace e2d {
class CallFunc;
class Scheduler;
} // namespace e2d

namespace studio {

class BinDocLoader;
struct stExpBinNode;

class ActionObject : public e2d::Ref {
public:
    // Takes the director's scheduler.
    ActionObject();
    ~ActionObject() override;

    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }
    // Seconds per frame index, handed to every track (which rebuilds its
    // actions); the total time stays as it was computed when read.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    void setCurrentTime(float time) { _currentTime = time; }
    float getCurrentTime() const { return _currentTime; }
    float getTotalTime() const { return _totalTime; }
    bool isPlaying() const { return _playing; }

    // A null node is ignored; an added node takes the unit time.
    void addActionNode(ActionNode* node);
    void removeActionNode(ActionNode* node);

    // Restarts from time 0: every widget shows its first state, every track
    // starts, and the end check is scheduled.
    void play();
    // The same; `func` becomes the end callback, which stays until replaced.
    void play(e2d::CallFunc* func);
    // Only clears the playing flag: the widgets keep animating.
    void pause();
    void stop();
    // Shows every widget as it is `time` seconds into the animation.
    void updateToFrameByTime(float time);
    // The end check: when every track is done the end callback runs, then a
    // looping animation starts again and any other stops checking.
    void simulationActionUpdate(float dt);

    // Reads an animation object ("name", "loop", "unittime",
    // "actionnodelist") against the widget tree under `root`.
    void initWithDictionary(const rapidjson::Value& dic, e2d::Ref* root);
    void initWithBinary(BinDocLoader* loader, stExpBinNode* node, e2d::Ref* root);

    const e2d::Vector<ActionNode*>& getActionNodes() const { return _actionNodes; }

private:
    void computeTotalTime();
    void readUnitTime(float unitTime);

    e2d::Vector<ActionNode*> _actionNodes;
    std::string _name;
    bool _loop = false;
    bool _playing = false;
    float _unitTime = 0.1f;
    float _currentTime = 0.0f;
    e2d::Scheduler* _scheduler = nullptr;
    e2d::CallFunc* _callback = nullptr;
    float _totalTime = 0.0f;
};

} // namespace studio
