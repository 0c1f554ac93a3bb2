#pragma once
// Free functions over the running engine: capturing the screen into an image
// file after the next frame is drawn, and finding nodes by name. Main thread
// only.

#include <functional>
#include <string>
#include <vector>

namespace e2d {

class Node;

namespace utils {

// Reads the frame buffer once the next frame is drawn and writes it to the
// file (a relative name goes under the writable path; ".png" gives PNG,
// anything else JPEG) on the IO worker; then, on the main thread, calls
// afterCaptured(succeeded, output file). At most one capture is in flight:
// a call while one waits for its frame is dropped (its function is never
// called); one that arrives while the file is being written is answered
// (false, file name) at once.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

// Every node Node::enumerateChildren reports for the name pattern under the
// node, in its order; not retained.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

// The first node of that name below the node, depth first in child order
// (direct children before their own children); null for a null node, an
// empty name or no match.
Node* findChild(Node* node, const std::string& name);

} // namespace utils
} // namespace e2d
