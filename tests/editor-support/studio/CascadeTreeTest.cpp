// Colour and opacity in random trees of every node family (plain nodes,
// sprites, labels with letters, protected nodes, layouts, list views,
// buttons of both kinds, bones) under random adds, removals, moves, tints,
// opacities, cascade switches, values given directly, list items and control
// button parts, some of them in other trees than their button's. Two trees built alike take the same operations: one as
// the engine runs, one whose every attach cascades the parent whole. After every operation each node of the one shows
// what the same node of the other shows. This suite links every node family, bones included, hence its place.

#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "2d/core/ProtectedNode.h"
#include "2d/sprites/Sprite.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/Label.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "extensions/ControlButton.h"
#include "support/LogCapture.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/core/Widget.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/widgets/Button.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace e2d {
namespace cascade_tree_test {

using ::studio::timeline::BoneNode;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The engine's switch between the attach shortcut and the whole cascade.
struct AttachCascade : Node {
    using Node::setAttachCascadesWholeForTesting;
};

class WholeCascadeSwitch {
public:
    static void set(bool whole) { AttachCascade::setAttachCascadesWholeForTesting(whole); }
    ~WholeCascadeSwitch() { set(false); }
};

enum class Kind { NODE, SPRITE, LABEL, PROTECTED, LAYOUT, LIST, BUTTON, WIDGET, BONE, CONTROL_BUTTON, COUNT };

const char* nameOf(Kind kind)
{
    static const char* const names[] = {"node", "sprite", "label",  "protected node", "layout",
                                        "list", "button", "widget", "bone",           "control button"};
    return names[static_cast<int>(kind)];
}

Node* make(Kind kind)
{
    switch (kind) {
    case Kind::NODE:
        return Node::create();
    case Kind::SPRITE:
        return Sprite::create();
    case Kind::LABEL: {
        Label* label = Label::createWithTTF("ab", kFont, 12);
        if (label)
            label->getLetter(0); // a letter child, which the label tints itself
        return label;
    }
    case Kind::PROTECTED: {
        ProtectedNode* node = ProtectedNode::create();
        node->addProtectedChild(Node::create());
        return node;
    }
    case Kind::LAYOUT:
        return ui::Layout::create();
    case Kind::LIST: {
        ui::ListView* list = ui::ListView::create();
        if (list)
            list->setContentSize(Size(100, 100));
        return list;
    }
    case Kind::BUTTON:
        return ui::Button::create();
    case Kind::WIDGET:
        return ui::Widget::create();
    case Kind::BONE:
        return BoneNode::create();
    case Kind::CONTROL_BUTTON:
        return extension::ControlButton::create(Label::createWithTTF("ok", kFont, 12), ui::Scale9Sprite::create());
    case Kind::COUNT:
        break;
    }
    return nullptr;
}

const Color3B kColours[] = {Color3B::WHITE, Color3B(255, 0, 0), Color3B(128, 128, 128), Color3B(200, 100, 50),
                            Color3B(0, 0, 255)};
const std::uint8_t kOpacities[] = {255, 200, 128, 100, 0};

// One tree's nodes, in the order made; the same index names the same node
// in both trees.
struct Forest {
    std::vector<Node*> nodes;
    std::vector<Kind> kinds;
    ~Forest()
    {
        for (Node* node : nodes)
            node->release();
    }
};

bool isAncestorOrSelf(const Node* candidate, const Node* node)
{
    for (const Node* n = node; n; n = n->getParent())
        if (n == candidate)
            return true;
    return false;
}

// The list whose item node is, or null.
ui::ListView* listHolding(Node* node)
{
    Node* container = node->getParent();
    auto* list = container ? dynamic_cast<ui::ListView*>(container->getParent()) : nullptr;
    auto* widget = dynamic_cast<ui::Widget*>(node);
    return list && widget && list->getIndex(widget) >= 0 ? list : nullptr;
}

void detach(Node* node)
{
    Node* parent = node->getParent();
    if (ui::ListView* list = listHolding(node)) {
        list->removeItem(list->getIndex(static_cast<ui::Widget*>(node)));
    } else if (auto* protectedParent = dynamic_cast<ProtectedNode*>(parent);
               protectedParent && protectedParent->getProtectedChildren().contains(node)) {
        protectedParent->removeProtectedChild(node, false);
    } else {
        parent->removeChild(node, false);
    }
}

// How a node is attached: 0 addChild, 1 addProtectedChild, 2 a list item.
void attach(Node* parent, Node* child, unsigned how)
{
    auto* list = dynamic_cast<ui::ListView*>(parent);
    auto* widget = dynamic_cast<ui::Widget*>(child);
    auto* protectedParent = dynamic_cast<ProtectedNode*>(parent);
    if (how == 2 && list && widget)
        list->pushBackCustomItem(widget);
    else if (how == 1 && protectedParent)
        protectedParent->addProtectedChild(child);
    else
        parent->addChild(child);
}

// A protected node's own list, where getProtectedChildren gives a copy: the
// walk below runs after every operation.
struct ProtectedList : ProtectedNode {
    static const Vector<Node*>& of(const ProtectedNode* node) { return node->*(&ProtectedList::_protectedChildren); }
};

// Whether a node below a and the same node below b show different values;
// where then names the first (its path of child indices, "p" marking a
// protected child) and both values.
bool differs(Node* a, Node* b, std::string& where)
{
    if (a->getDisplayedColor() != b->getDisplayedColor() || a->getDisplayedOpacity() != b->getDisplayedOpacity()) {
        const Color3B ca = a->getDisplayedColor();
        const Color3B cb = b->getDisplayedColor();
        std::ostringstream out;
        out << ": (" << int(ca.r) << "," << int(ca.g) << "," << int(ca.b) << ")/" << int(a->getDisplayedOpacity())
            << " where the whole cascade gives (" << int(cb.r) << "," << int(cb.g) << "," << int(cb.b) << ")/"
            << int(b->getDisplayedOpacity());
        where = out.str();
        return true;
    }
    const auto walk = [&where](const Vector<Node*>& la, const Vector<Node*>& lb, const char* mark) {
        if (la.size() != lb.size()) {
            where = ": the trees' shapes differ";
            return true;
        }
        for (std::size_t i = 0; i < la.size(); ++i) {
            if (differs(la.at(i), lb.at(i), where)) {
                where = "/" + std::string(mark) + std::to_string(i) + where;
                return true;
            }
        }
        return false;
    };
    if (walk(a->getChildren(), b->getChildren(), ""))
        return true;
    auto* pa = dynamic_cast<ProtectedNode*>(a);
    auto* pb = dynamic_cast<ProtectedNode*>(b);
    return pa && pb && walk(ProtectedList::of(pa), ProtectedList::of(pb), "p");
}

class CascadeTreeTest : public test::StudioFixture {
protected:
    void TearDown() override
    {
        FontAtlasCache::purgeCachedData();
        test::StudioFixture::TearDown();
    }

    static constexpr int kNodes = 36;
    static constexpr int kOperations = 2000;

    // Runs one seed; the first difference found, or empty.
    std::string run(unsigned seed)
    {
        std::mt19937 rng(seed);
        const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
        std::array<Forest, 2> trees;
        for (int i = 0; i < kNodes; ++i) {
            const auto kind = static_cast<Kind>(pick(static_cast<std::size_t>(Kind::COUNT)));
            for (Forest& tree : trees) {
                Node* node = make(kind);
                if (!node)
                    return std::string("could not make a ") + nameOf(kind);
                node->retain();
                tree.nodes.push_back(node);
                tree.kinds.push_back(kind);
            }
        }
        const std::vector<Node*>& first = trees[0].nodes;
        for (int step = 0; step < kOperations; ++step) {
            // Chosen from the first tree; the second has the same shape.
            const std::size_t x = pick(first.size());
            const std::size_t t = pick(first.size());
            const unsigned op = static_cast<unsigned>(pick(100));
            const unsigned how = static_cast<unsigned>(pick(3));
            const std::size_t value = pick(5);
            const bool attached = first[x]->getParent() != nullptr;
            const bool targetFits = !isAncestorOrSelf(first[x], first[t]);
            std::ostringstream what;
            what << "operation " << step << ", ";
            for (std::size_t side = 0; side < trees.size(); ++side) {
                WholeCascadeSwitch::set(side == 1);
                Node* node = trees[side].nodes[x];
                Node* target = trees[side].nodes[t];
                if (op < 35) { // add, or move when attached
                    if (!targetFits)
                        continue;
                    if (attached)
                        detach(node);
                    attach(target, node, how);
                    if (side == 0)
                        what << (attached ? "move " : "add ") << x << " to " << t << " (" << how << ")";
                } else if (op < 48) {
                    if (attached)
                        detach(node);
                    if (side == 0)
                        what << "remove " << x;
                } else if (op < 60) {
                    node->setColor(kColours[value]);
                    if (side == 0)
                        what << "colour of " << x;
                } else if (op < 72) {
                    node->setOpacity(kOpacities[value]);
                    if (side == 0)
                        what << "opacity of " << x;
                } else if (op < 80) {
                    node->setCascadeColorEnabled(!node->isCascadeColorEnabled());
                    if (side == 0)
                        what << "colour cascade of " << x;
                } else if (op < 88) {
                    node->setCascadeOpacityEnabled(!node->isCascadeOpacityEnabled());
                    if (side == 0)
                        what << "opacity cascade of " << x;
                } else if (op < 92) { // as a script may
                    node->updateDisplayedColor(kColours[value]);
                    node->updateDisplayedOpacity(kOpacities[value]);
                    if (side == 0)
                        what << "values given to " << x;
                } else if (auto* button = dynamic_cast<extension::ControlButton*>(target)) {
                    static const extension::Control::State states[] = {extension::Control::State::NORMAL,
                                                                       extension::Control::State::HIGHLIGHTED,
                                                                       extension::Control::State::DISABLED};
                    const extension::Control::State state = states[value % 3];
                    if (how == 0) {
                        // A new part, which the button tints with its parent's values.
                        button->setBackgroundSpriteForState(ui::Scale9Sprite::create(), state);
                        if (side == 0)
                            what << "control button " << t << " takes a new background";
                    } else if (how == 1) {
                        // The button's table keeps the part, and goes on
                        // tinting it in the other tree.
                        Node* part = value < 3 ? static_cast<Node*>(button->getBackgroundSpriteForState(state))
                                               : button->getTitleLabelForState(state);
                        part->retain();
                        part->removeFromParent();
                        node->addChild(part);
                        part->release();
                        if (side == 0)
                            what << "a part of control button " << t << " moves to " << x;
                    } else {
                        // Refused as a child, the node is still a part.
                        ui::Scale9Sprite* part = ui::Scale9Sprite::create();
                        node->addChild(part);
                        button->setBackgroundSpriteForState(part, state);
                        if (side == 0)
                            what << "control button " << t << " takes a background held by " << x;
                    }
                } else if (auto* list = dynamic_cast<ui::ListView*>(target)) {
                    if (!list->getItems().empty() && how != 2) {
                        list->removeItem(static_cast<std::int64_t>(value % list->getItems().size()));
                        if (side == 0)
                            what << "list " << t << " drops an item";
                    } else if (dynamic_cast<ui::Widget*>(node) && targetFits) {
                        if (attached)
                            detach(node);
                        list->pushBackCustomItem(static_cast<ui::Widget*>(node));
                        if (side == 0)
                            what << "list " << t << " takes " << x;
                    }
                }
            }
            WholeCascadeSwitch::set(false);
            for (std::size_t i = 0; i < first.size(); ++i) {
                if (first[i]->getParent())
                    continue;
                std::string where;
                if (differs(first[i], trees[1].nodes[i], where))
                    return what.str() + ": " + std::to_string(i) + " (" + nameOf(trees[0].kinds[i]) + ")" + where;
            }
        }
        return {};
    }
};

TEST_F(CascadeTreeTest, RandomTreesShowWhatAWholeCascadeOnEveryAttachShows)
{
    const WholeCascadeSwitch restore;
    // Each refused add of a part that has a parent logs a line.
    const test::LogCapture quiet([](const std::string&) {});
    constexpr unsigned kSeeds = 40;
    std::vector<std::string> differences;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const std::string found = run(seed);
        if (!found.empty())
            differences.push_back("seed " + std::to_string(seed) + ", " + found);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_TRUE(differences.empty()) << differences.size() << " of " << kSeeds
                                     << " seeds differ; the first: " << differences.front();
}

} // namespace cascade_tree_test
} // namespace e2d
