#pragma once
// The script module "sp": the generated skeleton classes plus the
// hand-written functions of "sp.SkeletonAnimation" (create, the animation
// event handlers, setBlendFunc with two factors, setAnimation and
// addAnimation returning the node).

struct lua_State;

namespace spine {
struct spEvent;
struct spTrackEntry;
enum class EventType : int;
} // namespace spine

namespace e2d {

class Ref;

// Registers the module (needs "_G" to be a table); restores the stack and
// returns 1.
int register_spine_module(lua_State* L);

// Calls the script handler with one table describing the event: "type"
// ("start", "interrupt", "end", "complete", "dispose", "event"),
// "trackIndex", "animation" (the entry's animation name), "loopCount" and,
// for events, "eventData" {name, intValue, floatValue, stringValue}.
// Nothing happens (0) for a null node, handler 0 or no script state.
int executeSpineEvent(Ref* node, int handler, spine::EventType type, spine::spTrackEntry* entry, spine::spEvent* event);

} // namespace e2d
