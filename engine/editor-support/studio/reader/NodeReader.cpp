/*
 * Compiles the properties common to nodes from the editor's XML into an options table and applies
 * such a table to a node. The build side first gathers attributes and child elements into locals
 * holding starting values, then writes the layout table, the strings and finally the options table
 * that refers to them. The apply side sets the node's own properties, attaches the extension data
 * and ends with the layout component, which is bound once position and size are in place. Several
 * values are applied only if they differ from a usual default, so applying a table does not fully
 * reset a node that was changed before.
 */
#include "editor-support/studio/reader/NodeReader.h"

#include "2d/core/Node.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "ui/layout/LayoutComponent.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace studio {

namespace {

// Matches the exact spelling only: "true" and "1" count as false.
bool isTrue(const char* text)
{
    return std::strcmp(text, "True") == 0;
}

// Keeps the low eight bits of the number, so "300" becomes 44 and "-1" becomes 255. Text that does
// not start with a number gives 0.
std::uint8_t byteOf(const char* text)
{
    return static_cast<std::uint8_t>(std::atoi(text));
}

// Two float attributes of a child element, by name.
void readPair(const tinyxml2::XMLElement* element, const char* xName, const char* yName, float* x, float* y)
{
    // An output whose attribute is missing is not touched, so the caller's starting value
    // survives: a Scale element with only ScaleX="2" yields a scale of (2, 1).
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), xName) == 0) {
            *x = static_cast<float>(std::atof(a->Value()));
        } else if (std::strcmp(a->Name(), yName) == 0) {
            *y = static_cast<float>(std::atof(a->Value()));
        }
    }
}

// Unknown or empty text means no edge, and "BothEdge" maps to Center. The match is exact, so a new
// editor word has to be added here or it silently becomes None.
e2d::ui::LayoutComponent::HorizontalEdge horizontalEdgeOf(const std::string& text)
{
    using Edge = e2d::ui::LayoutComponent::HorizontalEdge;
    if (text == "LeftEdge") {
        return Edge::Left;
    }
    if (text == "RightEdge") {
        return Edge::Right;
    }
    return text == "BothEdge" ? Edge::Center : Edge::None;
}

// Same rule as for the horizontal edges: "BothEdge" is Center and unmatched text is None.
e2d::ui::LayoutComponent::VerticalEdge verticalEdgeOf(const std::string& text)
{
    using Edge = e2d::ui::LayoutComponent::VerticalEdge;
    if (text == "BottomEdge") {
        return Edge::Bottom;
    }
    if (text == "TopEdge") {
        return Edge::Top;
    }
    return text == "BothEdge" ? Edge::Center : Edge::None;
}

} // namespace

STUDIO_READER_REGISTERED(NodeReader)

flatbuffers::Offset<flatbuffers::Table> NodeReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                      flatbuffers::FlatBufferBuilder* builder)
{
    // Every local starts with the value the table gets if the XML does not mention it, and the
    // loops below only overwrite. Changing a starting value therefore changes all objects that
    // omit the attribute.
    std::string name, customProperty, frameEvent, horizontalEdge, verticalEdge;
    int actionTag = 0, zOrder = 0, tag = 0;
    float rotationSkewX = 0, rotationSkewY = 0;
    bool flipX = false, flipY = false, visible = true, touchEnabled = false;
    std::uint8_t alpha = 255;
    bool positionXPercent = false, positionYPercent = false, widthPercent = false, heightPercent = false;
    bool stretchWidth = false, stretchHeight = false;
    float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;

    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string attribute = a->Name();
        const char* value = a->Value();
        if (attribute == "Name") {
            name = value;
        } else if (attribute == "ActionTag") {
            actionTag = static_cast<int>(std::atol(value));
        } else if (attribute == "RotationSkewX") {
            rotationSkewX = static_cast<float>(std::atof(value));
        } else if (attribute == "RotationSkewY") {
            rotationSkewY = static_cast<float>(std::atof(value));
        } else if (attribute == "FlipX") {
            flipX = isTrue(value);
        } else if (attribute == "FlipY") {
            flipY = isTrue(value);
        } else if (attribute == "ZOrder") {
            zOrder = std::atoi(value);
        } else if (attribute == "VisibleForFrame") {
            // A missing attribute leaves the node visible, but one that is present with any text
            // other than "True" hides it.
            visible = isTrue(value);
        } else if (attribute == "Alpha") {
            alpha = byteOf(value);
        } else if (attribute == "Tag") {
            tag = std::atoi(value);
        } else if (attribute == "TouchEnable") {
            touchEnabled = isTrue(value);
        } else if (attribute == "UserData") {
            customProperty = value;
        } else if (attribute == "FrameEvent") {
            frameEvent = value;
        } else if (attribute == "PositionPercentXEnabled") {
            positionXPercent = isTrue(value);
        } else if (attribute == "PositionPercentYEnabled") {
            positionYPercent = isTrue(value);
        } else if (attribute == "PercentWidthEnabled") {
            widthPercent = isTrue(value);
        } else if (attribute == "PercentHeightEnabled") {
            heightPercent = isTrue(value);
        } else if (attribute == "StretchWidthEnable") {
            stretchWidth = isTrue(value);
        } else if (attribute == "StretchHeightEnable") {
            stretchHeight = isTrue(value);
        } else if (attribute == "HorizontalEdge") {
            horizontalEdge = value;
        } else if (attribute == "VerticalEdge") {
            verticalEdge = value;
        } else if (attribute == "LeftMargin") {
            leftMargin = static_cast<float>(std::atof(value));
        } else if (attribute == "RightMargin") {
            rightMargin = static_cast<float>(std::atof(value));
        } else if (attribute == "TopMargin") {
            topMargin = static_cast<float>(std::atof(value));
        } else if (attribute == "BottomMargin") {
            bottomMargin = static_cast<float>(std::atof(value));
        }
    }

    // Scale starts at 1 and the anchor at 0, so an object without these elements keeps its natural
    // size and is anchored at its lower left corner.
    float positionX = 0, positionY = 0, scaleX = 1, scaleY = 1, anchorX = 0, anchorY = 0;
    float width = 0, height = 0, percentX = 0, percentY = 0, percentWidth = 0, percentHeight = 0;
    std::uint8_t colorA = 255, colorR = 255, colorG = 255, colorB = 255;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string element = child->Name();
        if (element == "Position") {
            readPair(child, "X", "Y", &positionX, &positionY);
        } else if (element == "Scale") {
            readPair(child, "ScaleX", "ScaleY", &scaleX, &scaleY);
        } else if (element == "AnchorPoint") {
            // The anchor's coordinates are stored under the attribute names ScaleX and ScaleY, the
            // same names the Scale element uses.
            readPair(child, "ScaleX", "ScaleY", &anchorX, &anchorY);
        } else if (element == "CColor") {
            // Channels are read one by one, so a missing channel stays at 255: an element with
            // only R="0" gives (0, 255, 255).
            for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
                const std::string channel = a->Name();
                if (channel == "A") {
                    colorA = byteOf(a->Value());
                } else if (channel == "R") {
                    colorR = byteOf(a->Value());
                } else if (channel == "G") {
                    colorG = byteOf(a->Value());
                } else if (channel == "B") {
                    colorB = byteOf(a->Value());
                }
            }
        } else if (element == "Size") {
            readPair(child, "X", "Y", &width, &height);
        } else if (element == "PrePosition") {
            // PrePosition and PreSize are read whether or not the matching percent switches are
            // on; the switches are stored beside them and travel separately.
            readPair(child, "X", "Y", &percentX, &percentY);
        } else if (element == "PreSize") {
            readPair(child, "X", "Y", &percentWidth, &percentHeight);
        }
    }

    // Both strings come before the layout builder, because FlatBuffers cannot create a string
    // while a table is open.
    const auto horizontalEdgeText = builder->CreateString(horizontalEdge);
    const auto verticalEdgeText = builder->CreateString(verticalEdge);
    // The layout table is written even for an object with no layout attributes, so tables built
    // here always carry one and applying them always reaches the layout step.
    csb::CsbLayoutComponentBuilder layout(*builder);
    layout.add_positionPercentXEnabled(positionXPercent);
    layout.add_positionPercentYEnabled(positionYPercent);
    layout.add_positionPercentX(percentX);
    layout.add_positionPercentY(percentY);
    layout.add_percentWidthEnabled(widthPercent);
    layout.add_percentHeightEnabled(heightPercent);
    layout.add_percentWidth(percentWidth);
    layout.add_percentHeight(percentHeight);
    layout.add_stretchWidthEnabled(stretchWidth);
    layout.add_stretchHeightEnabled(stretchHeight);
    layout.add_horizontalEdge(horizontalEdgeText);
    layout.add_verticalEdge(verticalEdgeText);
    layout.add_leftMargin(leftMargin);
    layout.add_rightMargin(rightMargin);
    layout.add_topMargin(topMargin);
    layout.add_bottomMargin(bottomMargin);
    // Must be finished before the options builder opens; the options table then stores only the
    // offset.
    const auto layoutTable = layout.Finish();

    const auto nameText = builder->CreateString(name);
    const auto frameEventText = builder->CreateString(frameEvent);
    const auto customPropertyText = builder->CreateString(customProperty);

    // These are FlatBuffers structs, copied into the table when added, so they need to live only
    // until then. Adding one always stores it, even with default values, which is why the matching
    // pointers are not null when this table is applied.
    const csb::CsbRotationSkew rotationSkew(rotationSkewX, rotationSkewY);
    const csb::CsbPosition position(positionX, positionY);
    const csb::CsbScale scale(scaleX, scaleY);
    const csb::CsbAnchorPoint anchorPoint(anchorX, anchorY);
    const csb::CsbColor color(colorA, colorR, colorG, colorB);
    const csb::CsbSize size(width, height);

    // From here to Finish only fields may be added. A new text field needs its string created with
    // the others above.
    csb::CsbWidgetOptionsBuilder options(*builder);
    options.add_name(nameText);
    options.add_actionTag(actionTag);
    options.add_rotationSkew(&rotationSkew);
    options.add_zOrder(zOrder);
    options.add_visible(visible);
    options.add_alpha(alpha);
    options.add_tag(tag);
    options.add_position(&position);
    options.add_scale(&scale);
    options.add_anchorPoint(&anchorPoint);
    options.add_color(&color);
    options.add_size(&size);
    options.add_flipX(flipX);
    options.add_flipY(flipY);
    options.add_touchEnabled(touchEnabled);
    options.add_frameEvent(frameEventText);
    options.add_customProperty(customPropertyText);
    options.add_layoutComponent(layoutTable);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void NodeReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    // A null node or table makes the call do nothing, with no message.
    if (!node || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbWidgetOptions*>(table);

    node->setName(CsbFile::text(options->name()));
    // Structs are optional in a table, so each is tested; a missing one leaves the node's current
    // value.
    if (const csb::CsbPosition* position = options->position()) {
        node->setPosition(e2d::Vec2(position->x(), position->y()));
    }
    if (const csb::CsbScale* scale = options->scale()) {
        // Each axis is judged by itself: (1, 2) sets only the vertical scale. A stored 1 is not
        // written, so a node already scaled keeps its scale.
        if (scale->scaleX() != 1.0f) {
            node->setScaleX(scale->scaleX());
        }
        if (scale->scaleY() != 1.0f) {
            node->setScaleY(scale->scaleY());
        }
    }
    if (const csb::CsbRotationSkew* skew = options->rotationSkew()) {
        // Zero skew is skipped per axis in the same way and does not undo an earlier rotation.
        if (skew->rotationSkewX() != 0.0f) {
            node->setRotationSkewX(skew->rotationSkewX());
        }
        if (skew->rotationSkewY() != 0.0f) {
            node->setRotationSkewY(skew->rotationSkewY());
        }
    }
    if (const csb::CsbAnchorPoint* anchor = options->anchorPoint()) {
        // The anchor is set as a pair once either coordinate differs from 0.5: (0.5, 0) is applied
        // in full, while (0.5, 0.5) leaves the node's anchor as it is.
        if (anchor->scaleX() != 0.5f || anchor->scaleY() != 0.5f) {
            node->setAnchorPoint(e2d::Vec2(anchor->scaleX(), anchor->scaleY()));
        }
    }
    if (options->zOrder() != 0) {
        node->setLocalZOrder(options->zOrder());
    }
    // The flag can only hide. A table marked visible does not show a node that is already hidden.
    if (!options->visible()) {
        node->setVisible(false);
    }
    if (const csb::CsbSize* size = options->size()) {
        node->setContentSize(e2d::Size(size->width(), size->height()));
    }
    // Opacity comes from the alpha field, not from the A channel of the colour below, which is not
    // used here. Full opacity is not written.
    if (options->alpha() != 255) {
        node->setOpacity(options->alpha());
    }
    if (const csb::CsbColor* color = options->color()) {
        // Set even for white, unlike the guarded values, so an earlier tint is replaced.
        node->setColor(e2d::Color3B(color->r(), color->g(), color->b()));
    }
    node->setTag(options->tag());

    // The action tag and custom property have no place on the node itself and go into a component.
    // If that cannot be created, the rest of the table is still applied.
    if (ComExtensionData* extension = ComExtensionData::create()) {
        extension->setCustomProperty(CsbFile::text(options->customProperty()));
        extension->setActionTag(options->actionTag());
        // An extension left from an earlier application is taken off first, so a repeated call
        // ends with one component holding the newest data instead of two under one name.
        if (node->getComponent(ComExtensionData::COMPONENT_NAME)) {
            node->removeComponent(ComExtensionData::COMPONENT_NAME);
        }
        node->addComponent(extension);
    }

    // Makes the node's colour and opacity carry over to its children.
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);

    // Comes last, so that the component is bound to a node that already has its position, size and
    // anchor.
    applyLayoutComponentTable(node, options->layoutComponent());
}

// Copies the layout table to the node's layout component. Without a table no component is bound,
// and the node stays where its plain position put it.
void NodeReader::applyLayoutComponentTable(e2d::Node* node, const csb::CsbLayoutComponent* layout)
{
    if (!layout) {
        return;
    }
    e2d::ui::LayoutComponent* component = e2d::ui::LayoutComponent::bindLayoutComponent(node);
    if (!component) {
        return;
    }
    // Switches are handed over before the numbers they govern, and the values are passed on even
    // while a switch is off. A percent is passed as stored, with no scaling.
    component->setPositionPercentXEnabled(layout->positionPercentXEnabled());
    component->setPositionPercentYEnabled(layout->positionPercentYEnabled());
    component->setPositionPercentX(layout->positionPercentX());
    component->setPositionPercentY(layout->positionPercentY());
    component->setPercentWidthEnabled(layout->percentWidthEnabled());
    component->setPercentHeightEnabled(layout->percentHeightEnabled());
    component->setPercentWidth(layout->percentWidth());
    component->setPercentHeight(layout->percentHeight());
    component->setStretchWidthEnabled(layout->stretchWidthEnabled());
    component->setStretchHeightEnabled(layout->stretchHeightEnabled());
    // The edges are stored as the editor's words and translated only here, so a misspelt word
    // shows up as a missing edge at load time, not when the table is built.
    component->setHorizontalEdge(horizontalEdgeOf(CsbFile::text(layout->horizontalEdge())));
    component->setVerticalEdge(verticalEdgeOf(CsbFile::text(layout->verticalEdge())));
    component->setTopMargin(layout->topMargin());
    component->setBottomMargin(layout->bottomMargin());
    component->setLeftMargin(layout->leftMargin());
    component->setRightMargin(layout->rightMargin());
}

e2d::Node* NodeReader::createNodeFromTable(const flatbuffers::Table* options)
{
    // Creates a plain node and passes this reader along to apply the table to it.
    return createApplied<e2d::Node>(this, options);
}

bool NodeReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // The table checked here is the common options table itself, where the widget readers check a
    // table that holds it in a field; hence verifyTable and not verifyWidgetTable.
    return verifyTable<csb::CsbWidgetOptions>(verifier, options);
}

} // namespace studio
