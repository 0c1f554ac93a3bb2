// Colour and opacity in random trees of every node family (plain nodes,
// sprites, labels with letters, protected nodes, layouts, list views,
// buttons of both kinds, bones) under random adds, removals, moves, tints,
// opacities, cascade switches, values given directly, list items and control
// button parts: parts in other trees than their button's, taken from the
// button's ancestors, holding other buttons, shown for two states, and
// removals between a part and the button it holds. Two trees built alike
// take the same operations: one as the engine runs, one whose every attach
// cascades the parent whole. After every operation each node of the one
// shows what the same node of the other shows. E2D_CASCADE_SEEDS sets the
// number of seeds (default 40). This suite links every node family, bones
// included, hence its place.

#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "2d/core/ProtectedNode.h"
#include "2d/sprites/Sprite.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/Label.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "extensions/ControlButton.h"
#include "support/LogCapture.h"
#include "support/UpdateCountingNode.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/core/Widget.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/widgets/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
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

using extension::Control;
using extension::ControlButton;

const Control::State kStates[] = {Control::State::NORMAL, Control::State::HIGHLIGHTED, Control::State::DISABLED};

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
        // A part that holds its button holds the button's table too: the
        // tables let go first.
        for (Node* node : nodes) {
            if (auto* button = dynamic_cast<ControlButton*>(node)) {
                for (Control::State state : kStates) {
                    button->setTitleLabelForState(nullptr, state);
                    button->setBackgroundSpriteForState(nullptr, state);
                }
            }
        }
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

// The first control button of the forest from index on, or null.
ControlButton* buttonFrom(const Forest& forest, std::size_t index)
{
    for (std::size_t i = 0; i < forest.nodes.size(); ++i) {
        if (auto* button = dynamic_cast<ControlButton*>(forest.nodes[(index + i) % forest.nodes.size()]))
            return button;
    }
    return nullptr;
}

// A node of the forest on the way from the button up to (not including) a
// part of it that holds it, the choice made by value; null when no part
// holds the button or no node of the forest lies between.
Node* betweenHoldingPartAndButton(const Forest& forest, ControlButton* button, std::size_t value)
{
    for (Control::State state : kStates) {
        for (Node* part :
             {static_cast<Node*>(button->getBackgroundSpriteForState(state)), button->getTitleLabelForState(state)}) {
            if (!part || part == button || !isAncestorOrSelf(part, button))
                continue;
            std::vector<Node*> between;
            for (Node* n = button; n != part; n = n->getParent())
                if (std::find(forest.nodes.begin(), forest.nodes.end(), n) != forest.nodes.end())
                    between.push_back(n);
            if (!between.empty())
                return between[value % between.size()];
        }
    }
    return nullptr;
}

// One change of a control button's parts, which picks; node is the forest's
// node of the operation. What it did, for the report.
std::string changeParts(const Forest& forest, ControlButton* button, Node* node, unsigned which, std::size_t value)
{
    const Control::State state = kStates[value % 3];
    switch (which) {
    case 0:
        // A new part, which the button tints with its parent's values.
        button->setBackgroundSpriteForState(ui::Scale9Sprite::create(), state);
        return "takes a new background";
    case 1: {
        // The button's table keeps the part, and goes on tinting it in the
        // other tree.
        Node* part = value < 3 ? static_cast<Node*>(button->getBackgroundSpriteForState(state))
                               : button->getTitleLabelForState(state);
        if (!part || isAncestorOrSelf(part, button))
            return "keeps its parts";
        part->retain();
        part->removeFromParent();
        node->addChild(part);
        part->release();
        return "gives a part to the node";
    }
    case 2: {
        // Refused as a child, the node is still a part.
        ui::Scale9Sprite* part = ui::Scale9Sprite::create();
        node->addChild(part);
        button->setBackgroundSpriteForState(part, state);
        return "takes a background the node holds";
    }
    case 3:
        // Any node: in another tree, holding other buttons, above or below
        // the button, the button itself.
        button->setTitleLabelForState(node, state);
        return "takes the node as a title";
    case 4: {
        Node* above = button;
        for (std::size_t up = 0; up <= value && above->getParent(); ++up)
            above = above->getParent();
        button->setTitleLabelForState(above, state);
        return "takes an ancestor as a title";
    }
    case 5: {
        const Control::State other = kStates[(value + 1) % 3];
        if (value < 3)
            button->setBackgroundSpriteForState(button->getBackgroundSpriteForState(state), other);
        else
            button->setTitleLabelForState(button->getTitleLabelForState(state), other);
        return "shows a part for a second state";
    }
    default:
        if (Node* between = betweenHoldingPartAndButton(forest, button, value)) {
            detach(between);
            return "loses a node between it and a part that holds it";
        }
        return "has no part that holds it";
    }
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
            const unsigned which = static_cast<unsigned>(pick(7));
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
                } else if (ControlButton* button = buttonFrom(trees[side], t)) {
                    const std::string done = changeParts(trees[side], button, node, which, value);
                    if (side == 0)
                        what << "a control button (from " << t << ") " << done << " (node " << x << ")";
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

// E2D_CASCADE_SEEDS, from 1 to 100,000; 40 without it or out of range.
unsigned seedCount()
{
    const char* env = std::getenv("E2D_CASCADE_SEEDS");
    const unsigned long seeds = env ? std::strtoul(env, nullptr, 10) : 0;
    return seeds >= 1 && seeds <= 100000 ? static_cast<unsigned>(seeds) : 40;
}

TEST_F(CascadeTreeTest, RandomTreesShowWhatAWholeCascadeOnEveryAttachShows)
{
    const WholeCascadeSwitch restore;
    // Each refused add of a part that has a parent logs a line.
    const test::LogCapture quiet([](const std::string&) {});
    const unsigned kSeeds = seedCount();
    std::vector<std::string> differences;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const std::string found = run(seed);
        if (!found.empty())
            differences.push_back("seed " + std::to_string(seed) + ", " + found);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    RecordProperty("seeds", static_cast<int>(kSeeds));
    EXPECT_TRUE(differences.empty()) << differences.size() << " of " << kSeeds
                                     << " seeds differ; the first: " << differences.front();
}

using CountingNode = test::UpdateCountingNode;

// The reference the random trees are held to: with the switch on, an attach
// to a settled cascading node updates every child the node holds; off, the
// new child alone.
TEST_F(CascadeTreeTest, TheSwitchCascadesTheParentWholeOnEveryAttach)
{
    const WholeCascadeSwitch restore;
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "switch on" : "switch off");
        WholeCascadeSwitch::set(whole);
        Node* parent = Node::create();
        parent->setCascadeColorEnabled(true);
        parent->setCascadeOpacityEnabled(true);
        parent->setColor(kColours[1]);
        parent->setOpacity(kOpacities[2]);
        CountingNode* child = CountingNode::create();
        parent->addChild(child);
        child->colourUpdates = 0;
        child->opacityUpdates = 0;
        Node* added = Node::create();
        parent->addChild(added);
        EXPECT_EQ(child->colourUpdates, whole ? 1 : 0);
        EXPECT_EQ(child->opacityUpdates, whole ? 1 : 0);
        EXPECT_EQ(added->getDisplayedColor(), kColours[1]);
        EXPECT_EQ(added->getDisplayedOpacity(), kOpacities[2]);
    }
}

} // namespace cascade_tree_test
} // namespace e2d
