#pragma once
// Loads the action timelines stored with layouts, from .csb buffers or JSON
// files, and keeps one prototype per file name exactly as the caller gave it.
// The load operations return the cached prototype (owned by the cache, never
// to be run); the create operations return an autoreleased clone ready to
// run. A file that cannot be read or is not a valid timeline gives null with
// one log line and is not cached. Main thread only.

#include "base/Map.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace e2d {
class Data;
}

namespace studio {
namespace csb {
struct CsbTimeline;
}

namespace timeline {

class ActionTimeline;
class Frame;
class Timeline;

class ActionTimelineCache {
public:
    // Makes the JSON road's frame of one frame object (null to refuse it).
    // Every frame kind has one under its class name ("PositionFrame",
    // "EventFrame", ...); a timeline of another "frameType" is left out.
    using FrameCreator = std::function<Frame*(const void* jsonFrameObject)>;

    static ActionTimelineCache* getInstance();
    // Releases every prototype and forgets the cache.
    static void destroyInstance();

    void init() {}
    // Releases and forgets every prototype.
    void purge();
    void removeAction(const std::string& fileName);

    // By suffix: "csb", "json" or "ExportJson" (exact case); else null.
    static ActionTimeline* createAction(const std::string& fileName);

    ActionTimeline* createActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* createActionFromCsbData(const e2d::Data& data, const std::string& fileName);
    ActionTimeline* loadActionFromCsbData(const e2d::Data& data, const std::string& fileName);

    ActionTimeline* createActionFromJson(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    ActionTimeline* createActionFromContent(const std::string& fileName, const std::string& content);
    ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);

    // The timeline of an editor XML layout, converted in memory: a new
    // autoreleased action each call, never cached; null when the file
    // gives no layout.
    ActionTimeline* createActionWithFlatBuffersForSimulator(const std::string& fileName);

    // A new autoreleased action from a .csb buffer, not cached; null when the
    // buffer is not a valid layout. `what` names the buffer in the log.
    ActionTimeline* buildActionFromCsbData(const e2d::Data& data, const std::string& what = "buffer");

    // The frame creator for a JSON "frameType"; replaces an earlier one.
    void setFrameCreator(const std::string& frameType, FrameCreator creator);

private:
    // Installs the frame creators of the frame kinds.
    ActionTimelineCache();
    ~ActionTimelineCache() = default;

    Timeline* loadCsbTimeline(const csb::CsbTimeline* timeline);
    Timeline* loadJsonTimeline(const void* json);
    ActionTimeline* cloneOf(ActionTimeline* prototype) const;

    std::unordered_map<std::string, FrameCreator> _frameCreators;
    e2d::Map<std::string, ActionTimeline*> _animationActions;
};

} // namespace timeline
} // namespace studio
