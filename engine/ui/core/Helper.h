#pragma once
// Static helpers for widget trees: look-ups by tag, name or action tag,
// UTF-8-aware substrings, the process-wide switch and the pass that apply
// layout components, clamping of nine-slice cap insets, and a node's
// rectangle in screen coordinates for platform views. Main thread only.

#include "math/Rect.h"
#include "math/Size.h"

#include <string>

namespace e2d {

class Node;

namespace ui {

class Widget;

class Helper {
public:
    // Depth first, pre-order: the root itself first, then the widget
    // children (other nodes are not searched). Null when nothing matches.
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

    // Up to length code points from the start'th; empty when the text is
    // not valid UTF-8 or start lies past its end.
    static std::string getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                                std::string::size_type length);

    // The layout components' global switch, on at start.
    static void changeLayoutSystemActiveState(bool active);
    static bool isLayoutSystemActive();
    // Refreshes the layout component of every direct child of the node.
    static void doLayout(Node* rootNode);

    // Cap insets that fit the texture: an inset rectangle wider (taller)
    // than the texture becomes a 1-point-wide (-tall) strip at its middle,
    // or 0 for an empty texture.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

    // The node's content rectangle in the GL view's frame, origin top left.
    static Rect convertBoundingBoxToScreen(Node* node);
};

// Whether every coordinate of the rectangle is a finite number: the widgets
// refuse cap insets that are not.
bool isFiniteRect(const Rect& rect);

} // namespace ui
} // namespace e2d
