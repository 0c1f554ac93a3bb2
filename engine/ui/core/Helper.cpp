/*
 * Searches widget trees, cuts UTF-8 text, starts layout passes and converts rectangles. The three
 * look-ups share one recursive search and differ just in the test they hand it. doLayout and
 * LayoutComponent::refreshLayout call each other, which carries a size change down the tree for as
 * long as the switch held here is on.
 */
#include "ui/core/Helper.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "base/StringUtils.h"
#include "platform/GLView.h"
#include "ui/core/Widget.h"
#include "ui/layout/LayoutComponent.h"

#include <cmath>

namespace e2d {
namespace ui {

namespace {

bool s_layoutSystemActive = true;

// A child that is not a widget becomes null in the cast and ends the search there, so widgets
// nested below a plain node are not found.
template <typename Matches> Widget* seekWidget(Widget* root, const Matches& matches)
{
    if (!root)
        return nullptr;
    if (matches(root))
        return root;
    for (Node* child : root->getChildren()) {
        if (Widget* found = seekWidget(dynamic_cast<Widget*>(child), matches))
            return found;
    }
    return nullptr;
}

} // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag)
{
    return seekWidget(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name)
{
    return seekWidget(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag)
{
    return seekWidget(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

std::string Helper::getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                             std::string::size_type length)
{
    // Going through UTF-32 makes start and length count code points, so a two-byte letter counts
    // as one and is not cut in half.
    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(str, utf32))
        return std::string();
    // substr throws when start lies beyond the end, hence the test; start equal to the size is
    // allowed and gives an empty string.
    if (start > utf32.size())
        return std::string();
    std::string out;
    if (!StringUtils::UTF32ToUTF8(utf32.substr(start, length), out))
        return std::string();
    return out;
}

void Helper::changeLayoutSystemActiveState(bool active)
{
    s_layoutSystemActive = active;
}

bool Helper::isLayoutSystemActive()
{
    return s_layoutSystemActive;
}

void Helper::doLayout(Node* rootNode)
{
    if (!s_layoutSystemActive || !rootNode)
        return;
    // A refresh may rearrange the children; walk a copy.
    const Vector<Node*> children(rootNode->getChildren());
    for (Node* child : children) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        // A child removed by an earlier sibling's refresh is still in the copy, but has no parent
        // to be laid out in.
        if (component && child->getParent())
            component->refreshLayout();
    }
}

bool isFiniteRect(const Rect& rect)
{
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height);
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize)
{
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    // Each axis is treated alone, and its origin is replaced along with its size. An inset 30 wide
    // on a texture 10 wide becomes x 5, width 1.
    if (textureSize.width < width) {
        x = textureSize.width * 0.5f;
        width = textureSize.width > 0.0f ? 1.0f : 0.0f;
    }
    if (textureSize.height < height) {
        y = textureSize.height * 0.5f;
        height = textureSize.height > 0.0f ? 1.0f : 0.0f;
    }
    return Rect(x, y, width, height);
}

Rect Helper::convertBoundingBoxToScreen(Node* node)
{
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!node || !view)
        return Rect::ZERO;
    const Size frame = view->getFrameSize();
    const Size win = director->getWinSize();
    const float scaleX = view->getScaleX();
    const float scaleY = view->getScaleY();
    const Size& size = node->getContentSize();
    const Vec2 leftBottom = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 rightTop = node->convertToWorldSpace(Vec2(size.width, size.height));
    // Both spaces are matched at their centres, and y is flipped, so the top edge gives the
    // origin. With a frame 600 high, a window 300 high and scale 2, a top edge at 250 lands at 300
    // - 2 * 100 = 100 from the top.
    return Rect(frame.width * 0.5f + scaleX * (leftBottom.x - win.width * 0.5f),
                frame.height * 0.5f - scaleY * (rightTop.y - win.height * 0.5f), (rightTop.x - leftBottom.x) * scaleX,
                (rightTop.y - leftBottom.y) * scaleY);
}

} // namespace ui
} // namespace e2d
