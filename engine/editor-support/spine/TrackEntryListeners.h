#pragma once
// Listener functions a track entry may carry as its renderer object; the
// skeleton animation's dispatchTrackEntryEvent calls them.

#include <functional>

namespace spine {

struct spEvent;
struct spTrackEntry;

struct TrackEntryListeners {
    std::function<void(spTrackEntry*)> startListener;
    std::function<void(spTrackEntry*)> interruptListener;
    std::function<void(spTrackEntry*)> endListener;
    std::function<void(spTrackEntry*)> disposeListener;
    std::function<void(spTrackEntry*)> completeListener;
    std::function<void(spTrackEntry*, spEvent*)> eventListener;
};

} // namespace spine
