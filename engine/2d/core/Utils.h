#pragma once
// Scene-graph helpers of the utils namespace: capturing the screen into an
// image file, finding nodes by name, and sprites made from Base64-encoded
// images. The foundation's helpers (decimal reader, wall clock) come with
// "base/Utils.h", included here.

#include "base/Utils.h"

#include <functional>
#include <string>
#include <vector>

namespace e2d {

class EventDispatcher;
class Node;
class Sprite;

namespace utils {

// Saves what the next frame draws into an image file and reports
// (succeeded, output file) on the main thread, in the update of the first
// frame after the file is written. A relative name is placed under the
// writable path (names that would leave it are refused); ".png" anywhere in
// the name gives a PNG, anything else a JPEG. The pixels are read after the
// whole frame has been drawn, before the buffers swap; the file is written
// on the task pool's IO worker, or on a thread of its own when that worker
// has not begun it by the next frame's update, so the answer never waits on
// other IO work, and no frame waits for the write, however slow the disk.
//
// The frame is the one the request was made in, or the next when it was
// made after that frame's drawing (in its "director_after_draw"); a running
// transition, which switches the event dispatcher off and so silences that
// event, changes nothing of it.
//
// One capture at a time: a request made while another waits for its frame
// is refused with a log line (its callback never runs); one made while a
// file is still being written reports (false, file name) when its frame
// comes.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

// The director calls this once a frame is drawn when its event dispatcher
// is switched off, so did not send that frame's "director_after_draw": a
// capture waiting on that dispatcher is taken of this frame all the same.
void captureFrameDrawnWithEventsOff(EventDispatcher* dispatcher);

// The director calls this as it ends: a capture still waiting for its
// frame is not written, one whose frame was read is written now; either is
// told in one log line naming the file, and no callback runs.
void settleCaptureAtDirectorEnd();

// The capture command's body: reads the frame buffer of the Director's GL
// view, flips it upright and hands it to the IO worker.
void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

// Every node Node::enumerateChildren(name) reports under the node, in the
// order reported (not retained).
std::vector<Node*> findChildren(const Node& node, const std::string& name);

// The node's direct child of that name, else the first hit of a depth-first
// search through the children in order; null for a null node or an empty
// name.
Node* findChild(Node* node, const std::string& name);

// A sprite over the texture cached under key; on the first call for a key
// the Base64 text is decoded into an image and cached. Later calls reuse
// the cached texture whatever text they pass. Null when the text does not
// decode to an image.
Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key);

// A sprite over a new, uncached texture decoded from the Base64 text, with
// nearest-neighbour filtering. Null when the text does not decode.
Sprite* createSpriteFromBase64(const char* base64String);

} // namespace utils
} // namespace e2d
