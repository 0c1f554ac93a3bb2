/*
 * Carries the common options of a widget from the editor's XML into a .csb table, and from that
 * table onto a live Widget. buildOptionsTable gathers attributes and child elements in a CommonXml
 * and writes them as one CsbWidgetOptions table; applyOptionsTable sets them on the widget through
 * applyWidgetOptions, which ends by handing the layout part to NodeReader. The helpers further
 * down parse single XML values, read and write image resources, and settle whether a resource is a
 * file or a sprite frame. The functions keep no state of their own between calls, but some ask
 * singletons such as CsbSerializer and SpriteFrameCache.
 */
#include "editor-support/studio/reader/WidgetReader.h"

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/core/Widget.h"
#include "ui/layout/LayoutComponent.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace studio {

namespace {

// The editor's values of the common table, as read from the XML element.
struct CommonXml {
    // Strings that the XML does not give stay empty and are still written to the table as empty
    // strings.
    std::string name, frameEvent, customProperty, callbackType, callbackName;
    std::string horizontalEdge, verticalEdge;
    int actionTag = 0, zOrder = 0, tag = 0;
    float rotationSkewX = 0, rotationSkewY = 0;
    bool visible = true, flipX = false, flipY = false, touchEnabled = false;
    std::uint8_t alpha = 255;
    bool positionXPercent = false, positionYPercent = false, widthPercent = false, heightPercent = false;
    bool stretchWidth = false, stretchHeight = false;
    float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    // What is not in the XML goes to the table with these starting values. Scale therefore starts
    // at 1: from 0, a widget without a Scale element would be drawn with no size.
    float positionX = 0, positionY = 0, scaleX = 1, scaleY = 1, anchorX = 0, anchorY = 0;
    float width = 0, height = 0, percentX = 0, percentY = 0, percentWidth = 0, percentHeight = 0;
    std::uint8_t colorA = 255, colorR = 255, colorG = 255, colorB = 255;
};

// Sets the one field that belongs to the attribute. Names are matched exactly, case included, and
// a number that cannot be parsed becomes 0 rather than keeping the field's starting value.
void readCommonAttribute(CommonXml& x, const std::string& attribute, const char* value)
{
    if (attribute == "Name") {
        x.name = value;
    } else if (attribute == "ActionTag") {
        x.actionTag = static_cast<int>(std::atol(value));
    } else if (attribute == "RotationSkewX") {
        x.rotationSkewX = WidgetReader::xmlFloat(value);
    } else if (attribute == "RotationSkewY") {
        x.rotationSkewY = WidgetReader::xmlFloat(value);
    } else if (attribute == "ZOrder") {
        x.zOrder = std::atoi(value);
    } else if (attribute == "VisibleForFrame") {
        x.visible = WidgetReader::xmlBool(value);
    } else if (attribute == "Alpha") {
        x.alpha = WidgetReader::xmlByte(value);
    } else if (attribute == "Tag") {
        x.tag = std::atoi(value);
    } else if (attribute == "FlipX") {
        x.flipX = WidgetReader::xmlBool(value);
    } else if (attribute == "FlipY") {
        x.flipY = WidgetReader::xmlBool(value);
    } else if (attribute == "TouchEnable") {
        x.touchEnabled = WidgetReader::xmlBool(value);
    } else if (attribute == "FrameEvent") {
        x.frameEvent = value;
    } else if (attribute == "UserData") {
        x.customProperty = value;
    } else if (attribute == "CallBackType") {
        x.callbackType = value;
    } else if (attribute == "CallBackName") {
        x.callbackName = value;
    } else if (attribute == "PositionPercentXEnabled") {
        x.positionXPercent = WidgetReader::xmlBool(value);
    } else if (attribute == "PositionPercentYEnabled") {
        x.positionYPercent = WidgetReader::xmlBool(value);
    } else if (attribute == "PercentWidthEnabled") {
        x.widthPercent = WidgetReader::xmlBool(value);
    } else if (attribute == "PercentHeightEnabled") {
        x.heightPercent = WidgetReader::xmlBool(value);
    } else if (attribute == "StretchWidthEnable") {
        x.stretchWidth = WidgetReader::xmlBool(value);
    } else if (attribute == "StretchHeightEnable") {
        x.stretchHeight = WidgetReader::xmlBool(value);
    } else if (attribute == "HorizontalEdge") {
        x.horizontalEdge = value;
    } else if (attribute == "VerticalEdge") {
        x.verticalEdge = value;
    } else if (attribute == "LeftMargin") {
        x.leftMargin = WidgetReader::xmlFloat(value);
    } else if (attribute == "RightMargin") {
        x.rightMargin = WidgetReader::xmlFloat(value);
    } else if (attribute == "TopMargin") {
        x.topMargin = WidgetReader::xmlFloat(value);
    } else if (attribute == "BottomMargin") {
        x.bottomMargin = WidgetReader::xmlFloat(value);
    }
    // "Rotation", "Visible" and everything else: the table has no place
    // for them.
}

// Handles one direct child of the object's element; an unknown child is skipped without a log
// line. Pairs and colour channels may be incomplete, in which case the part that is missing keeps
// its value in CommonXml.
void readCommonChild(CommonXml& x, const tinyxml2::XMLElement* child)
{
    const std::string element = child->Name();
    if (element == "Position") {
        WidgetReader::readXmlPair(child, "X", "Y", &x.positionX, &x.positionY);
    } else if (element == "Scale") {
        WidgetReader::readXmlPair(child, "ScaleX", "ScaleY", &x.scaleX, &x.scaleY);
    } else if (element == "AnchorPoint") {
        // The anchor's coordinates are named ScaleX and ScaleY in the XML, just like those of
        // Scale. Looking for X and Y here would leave the anchor at (0, 0).
        WidgetReader::readXmlPair(child, "ScaleX", "ScaleY", &x.anchorX, &x.anchorY);
    } else if (element == "CColor") {
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string channel = a->Name();
            if (channel == "A") {
                x.colorA = WidgetReader::xmlByte(a->Value());
            } else if (channel == "R") {
                x.colorR = WidgetReader::xmlByte(a->Value());
            } else if (channel == "G") {
                x.colorG = WidgetReader::xmlByte(a->Value());
            } else if (channel == "B") {
                x.colorB = WidgetReader::xmlByte(a->Value());
            }
        }
    } else if (element == "Size") {
        WidgetReader::readXmlPair(child, "X", "Y", &x.width, &x.height);
    } else if (element == "PrePosition") {
        // PrePosition and PreSize fill the percent values of the layout table, while Position and
        // Size fill the plain values of the widget table. Both forms are stored, and the percent
        // flags travel beside them.
        WidgetReader::readXmlPair(child, "X", "Y", &x.percentX, &x.percentY);
    } else if (element == "PreSize") {
        WidgetReader::readXmlPair(child, "X", "Y", &x.percentWidth, &x.percentHeight);
    }
}

} // namespace

STUDIO_READER_REGISTERED(WidgetReader)

flatbuffers::Offset<flatbuffers::Table> WidgetReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    // The whole element is read before anything is written, so the order of attributes and
    // children in the XML has no effect on the table.
    CommonXml x;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        readCommonAttribute(x, a->Name(), a->Value());
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        readCommonChild(x, child);
    }

    // FlatBuffers builds from the inside out: strings and inner tables must be finished before the
    // table that refers to them is begun. Hence the two edge strings come before the layout
    // builder, and no CreateString call may stand between that builder and its Finish.
    const auto horizontalEdgeText = builder->CreateString(x.horizontalEdge);
    const auto verticalEdgeText = builder->CreateString(x.verticalEdge);
    csb::CsbLayoutComponentBuilder layout(*builder);
    layout.add_positionPercentXEnabled(x.positionXPercent);
    layout.add_positionPercentYEnabled(x.positionYPercent);
    layout.add_positionPercentX(x.percentX);
    layout.add_positionPercentY(x.percentY);
    layout.add_percentWidthEnabled(x.widthPercent);
    layout.add_percentHeightEnabled(x.heightPercent);
    layout.add_percentWidth(x.percentWidth);
    layout.add_percentHeight(x.percentHeight);
    layout.add_stretchWidthEnabled(x.stretchWidth);
    layout.add_stretchHeightEnabled(x.stretchHeight);
    layout.add_horizontalEdge(horizontalEdgeText);
    layout.add_verticalEdge(verticalEdgeText);
    layout.add_leftMargin(x.leftMargin);
    layout.add_rightMargin(x.rightMargin);
    layout.add_topMargin(x.topMargin);
    layout.add_bottomMargin(x.bottomMargin);
    const auto layoutTable = layout.Finish();

    // These strings have to wait until the layout table is finished and must be done before the
    // options builder starts, as only one table can be open at a time.
    const auto nameText = builder->CreateString(x.name);
    const auto frameEventText = builder->CreateString(x.frameEvent);
    const auto customPropertyText = builder->CreateString(x.customProperty);
    const auto callbackTypeText = builder->CreateString(x.callbackType);
    const auto callbackNameText = builder->CreateString(x.callbackName);

    // These are FlatBuffers structs, which are copied into the table by the add calls. They need
    // no offset, and passing the address of a local is enough.
    const csb::CsbRotationSkew rotationSkew(x.rotationSkewX, x.rotationSkewY);
    const csb::CsbPosition position(x.positionX, x.positionY);
    const csb::CsbScale scale(x.scaleX, x.scaleY);
    const csb::CsbAnchorPoint anchorPoint(x.anchorX, x.anchorY);
    const csb::CsbColor color(x.colorA, x.colorR, x.colorG, x.colorB);
    const csb::CsbSize size(x.width, x.height);

    csb::CsbWidgetOptionsBuilder options(*builder);
    options.add_name(nameText);
    options.add_actionTag(x.actionTag);
    options.add_rotationSkew(&rotationSkew);
    options.add_zOrder(x.zOrder);
    options.add_visible(x.visible);
    options.add_alpha(x.alpha);
    options.add_tag(x.tag);
    options.add_position(&position);
    options.add_scale(&scale);
    options.add_anchorPoint(&anchorPoint);
    options.add_color(&color);
    options.add_size(&size);
    options.add_flipX(x.flipX);
    options.add_flipY(x.flipY);
    options.add_touchEnabled(x.touchEnabled);
    options.add_frameEvent(frameEventText);
    options.add_customProperty(customPropertyText);
    options.add_callbackType(callbackTypeText);
    options.add_callbackName(callbackNameText);
    options.add_layoutComponent(layoutTable);
    // Only the type of the offset changes; the number stays the same. The ignore-size field is not
    // added above, so a table made here reads back the schema's default for it.
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

// The cast does no check of its own. The table must really be a CsbWidgetOptions, which is what
// verifyOptionsTable tests for.
void WidgetReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options)
{
    applyWidgetOptions(node, reinterpret_cast<const csb::CsbWidgetOptions*>(options));
}

// Sets the options on the widget in a fixed order: size before position, the real anchor point
// near the end, the layout part last. When the node is no widget or there is no table, nothing is
// changed.
void WidgetReader::applyWidgetOptions(e2d::Node* node, const csb::CsbWidgetOptions* options)
{
    e2d::ui::Widget* widget = widgetOf(node, "WidgetReader");
    if (!widget || !options) {
        return;
    }
    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    // A provisional anchor for the steps below; the table's own anchor point replaces it once
    // size, position, scale and rotation are set.
    widget->setAnchorPoint(e2d::Vec2(0, 0));

    // The ignore-size flag is applied with unify-size on, so that the custom
    // size follows what the flag gives and is not kept from before.
    widget->setUnifySizeEnabled(true);
    widget->ignoreContentAdaptWithSize(options->ignoreSize());
    widget->setUnifySizeEnabled(false);

    widget->setLayoutComponentEnabled(true);
    // Whatever ignoreSize() gave above, the flag ends as false, so that the widget takes the size
    // set next instead of one measured from its content.
    widget->ignoreContentAdaptWithSize(false);
    // A table without one of its structs reads that struct as the table
    // writer's starting value.
    const csb::CsbSize* size = options->size();
    widget->setContentSize(size ? e2d::Size(size->width(), size->height()) : e2d::Size(0, 0));

    widget->setTag(options->tag());
    widget->setActionTag(options->actionTag());
    // The custom property and the action tag are also kept in a component of the node. If none can
    // be created, the widget goes without it and the remaining options are still applied.
    if (ComExtensionData* extension = ComExtensionData::create()) {
        extension->setCustomProperty(CsbFile::text(options->customProperty()));
        extension->setActionTag(options->actionTag());
        // The earlier component is taken off first, so applying a table to the same widget again
        // replaces the extension data instead of adding a second component under the same name.
        if (widget->getComponent(ComExtensionData::COMPONENT_NAME)) {
            widget->removeComponent(ComExtensionData::COMPONENT_NAME);
        }
        widget->addComponent(extension);
    }

    widget->setTouchEnabled(options->touchEnabled());
    widget->setName(CsbFile::text(options->name()));

    const csb::CsbPosition* position = options->position();
    widget->setPosition(position ? e2d::Vec2(position->x(), position->y()) : e2d::Vec2(0, 0));
    const csb::CsbScale* scale = options->scale();
    widget->setScaleX(scale ? scale->scaleX() : 1.0f);
    widget->setScaleY(scale ? scale->scaleY() : 1.0f);
    const csb::CsbRotationSkew* skew = options->rotationSkew();
    widget->setRotationSkewX(skew ? skew->rotationSkewX() : 0.0f);
    widget->setRotationSkewY(skew ? skew->rotationSkewY() : 0.0f);

    widget->setVisible(options->visible());
    widget->setLocalZOrder(options->zOrder());

    const csb::CsbColor* color = options->color();
    // The alpha channel of the colour is not used here. Opacity comes from the separate alpha
    // field alone: a colour with A 128 and an alpha field of 255 gives opacity 255.
    widget->setColor(color ? e2d::Color3B(color->r(), color->g(), color->b()) : e2d::Color3B::WHITE);
    widget->setOpacity(options->alpha());

    const csb::CsbAnchorPoint* anchor = options->anchorPoint();
    widget->setAnchorPoint(anchor ? e2d::Vec2(anchor->scaleX(), anchor->scaleY()) : e2d::Vec2(0, 0));
    widget->setFlippedX(options->flipX());
    widget->setFlippedY(options->flipY());

    widget->setCallbackType(CsbFile::text(options->callbackType()));
    widget->setCallbackName(CsbFile::text(options->callbackName()));

    // Comes last so that the layout table is applied to a widget that already has its size,
    // position and anchor.
    applyLayoutComponentTable(widget, reinterpret_cast<const flatbuffers::Table*>(options));
}

// Here the table is read as CsbWidgetOptions to reach its layout part. A null node, a null table
// or a table without that part leaves the node's layout as it was.
void WidgetReader::applyLayoutComponentTable(e2d::Node* node, const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const csb::CsbWidgetOptions*>(table);
    const csb::CsbLayoutComponent* layout = options ? options->layoutComponent() : nullptr;
    if (!node || !layout) {
        return;
    }
    NodeReader::applyLayoutComponentTable(node, layout);
}

e2d::Node* WidgetReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::Widget>(this, options);
}

// The type named here must stay the same as the one applyOptionsTable casts to; otherwise a table
// would be checked against one layout and read by another.
bool WidgetReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbWidgetOptions>(verifier, options);
}

// Only the exact spelling "True" counts: "true" and "1" both give false. The text must not be
// null.
bool WidgetReader::xmlBool(const char* text)
{
    return std::strcmp(text, "True") == 0;
}

float WidgetReader::xmlFloat(const char* text)
{
    return static_cast<float>(std::atof(text));
}

// Keeps the low eight bits of the number, so "255" gives 255 and "256" gives 0.
std::uint8_t WidgetReader::xmlByte(const char* text)
{
    return static_cast<std::uint8_t>(std::atoi(text));
}

// True means that the attribute was one of the four inset values and has been used up; on false
// the rectangle is unchanged and the caller can try other names. Each call sets one number, so a
// rectangle builds up over several attributes.
bool WidgetReader::readXmlCapInset(const std::string& name, const char* value, e2d::Rect* insets)
{
    if (name == "Scale9OriginX") {
        insets->origin.x = xmlFloat(value);
    } else if (name == "Scale9OriginY") {
        insets->origin.y = xmlFloat(value);
    } else if (name == "Scale9Width") {
        insets->size.width = xmlFloat(value);
    } else if (name == "Scale9Height") {
        insets->size.height = xmlFloat(value);
    } else {
        return false;
    }
    return true;
}

// A value is written only when its attribute is present, so the caller must set both floats
// beforehand. With x and y at 1, an element that has only ScaleX="2" leaves them at 2 and 1.
void WidgetReader::readXmlPair(const tinyxml2::XMLElement* element, const char* xName, const char* yName, float* x,
                               float* y)
{
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), xName) == 0) {
            *x = xmlFloat(a->Value());
        } else if (std::strcmp(a->Name(), yName) == 0) {
            *y = xmlFloat(a->Value());
        }
    }
}

// `childNames` and `images` run in parallel and must both hold `count` entries: a child named
// childNames[i] fills images[i]. Images without a child element keep what the caller put there,
// and if a child occurs twice the later one wins.
void WidgetReader::readXmlImages(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                 const char* const* childNames, XmlResource* images, std::size_t count,
                                 const std::function<int(const std::string&)>& retype)
{
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        for (std::size_t i = 0; i < count; ++i) {
            if (name == childNames[i]) {
                images[i] = readXmlResource(child);
                // A given `retype` overrides the type that readXmlResource found, and gets "" when
                // the element has no Type. It has to run before the texture is registered, because
                // registration depends on the final type.
                if (retype) {
                    const char* type = child->Attribute("Type");
                    images[i].resourceType = retype(type ? type : "");
                }
                registerXmlTexture(builder, images[i]);
            }
        }
    }
}

// Reorders the channels from the table's A, R, G, B to the engine's R, G, B, A. The pointer is
// used unchecked, so a table without the colour must be dealt with by the caller.
e2d::Color4B WidgetReader::colorOf(const csb::CsbColor* color)
{
    return e2d::Color4B(color->r(), color->g(), color->b(), color->a());
}

// Channels missing from the element come from `color`. Without `withAlpha` an "A" attribute is
// passed over too, and the alpha of `color` stays.
e2d::Color4B WidgetReader::readXmlColor(const tinyxml2::XMLElement* element, const e2d::Color4B& color, bool withAlpha)
{
    e2d::Color4B result = color;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "A" && withAlpha) {
            result.a = xmlByte(a->Value());
        } else if (name == "R") {
            result.r = xmlByte(a->Value());
        } else if (name == "G") {
            result.g = xmlByte(a->Value());
        } else if (name == "B") {
            result.b = xmlByte(a->Value());
        }
    }
    return result;
}

// Any number other than 1 gives LOCAL, even the -1 with which locateResource reports failure, so
// callers must test for that first.
e2d::ui::Widget::TextureType WidgetReader::textureTypeOf(int resourceType)
{
    return resourceType == 1 ? e2d::ui::Widget::TextureType::PLIST : e2d::ui::Widget::TextureType::LOCAL;
}

// A live serializer decides the type. Without one, "Normal" and "Default" mean a plain file, type
// 0, and any other word means a sprite frame from a sheet, type 1.
int WidgetReader::xmlResourceType(const std::string& type)
{
    CsbSerializer* serializer = CsbSerializer::getInstance();
    if (serializer) {
        return serializer->getResourceType(type);
    }
    return type == "Normal" || type == "Default" ? 0 : 1;
}

// Only sprite-frame resources, type 1, name a sheet that the serializer has to record. Plain
// files, and calls made when there is no serializer, do nothing.
void WidgetReader::registerXmlTexture(flatbuffers::FlatBufferBuilder* builder, const XmlResource& resource)
{
    CsbSerializer* serializer = CsbSerializer::getInstance();
    if (serializer && resource.resourceType == 1) {
        serializer->addTexture(builder, resource.plistFile);
    }
}

WidgetReader::XmlResource WidgetReader::readXmlResource(const tinyxml2::XMLElement* element)
{
    XmlResource resource;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "Path") {
            resource.path = a->Value();
        } else if (name == "Type") {
            resource.resourceType = xmlResourceType(a->Value());
        } else if (name == "Plist") {
            resource.plistFile = a->Value();
        }
    }
    return resource;
}

// Opens a table of its own, so call it before the options table that will hold the offset is
// begun.
flatbuffers::Offset<csb::CsbResourceData> WidgetReader::writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                                      const XmlResource& resource)
{
    const auto path = builder->CreateString(resource.path);
    const auto plist = builder->CreateString(resource.plistFile);
    return csb::CreateCsbResourceData(*builder, path, plist, resource.resourceType);
}

// Returns 0 for an image file, 1 for a loaded sprite frame and -1 when there is nothing to set. An
// absent resource or an empty path is taken as "no image" and not logged; the other failures are.
// `path` is overwritten whenever a resource is given, even if the result is -1, so use it only
// after testing the result.
int WidgetReader::locateResource(const csb::CsbResourceData* resource, bool frameFallback, const char* what,
                                 std::string* path)
{
    if (!resource) {
        return -1;
    }
    *path = CsbFile::text(resource->path());
    if (path->empty()) {
        return -1;
    }
    const int type = resource->resourceType();
    e2d::SpriteFrameCache* frames = e2d::SpriteFrameCache::getInstance();
    if (type == 0) {
        if (e2d::isSafeRelativeName(*path) && e2d::FileUtils::getInstance()->isFileExist(*path)) {
            return 0;
        }
        // A resource stored as type 0 can thus come back as 1: if "a.png" is no file but a loaded
        // frame has that name, the caller has to use the returned type, not the one in the table.
        if (frameFallback && frames->getSpriteFrameByName(*path)) {
            return 1;
        }
        e2d::log("%s: image file '%s' not found; left unset", what, path->c_str());
        return -1;
    }
    // A sprite frame must already be in the cache; its sheet is not loaded from here.
    if (type == 1) {
        if (frames->getSpriteFrameByName(*path)) {
            return 1;
        }
        e2d::log("%s: sprite frame '%s' is not loaded; left unset", what, path->c_str());
        return -1;
    }
    e2d::log("%s: image '%s' has unknown resource type %d; left unset", what, path->c_str(), type);
    return -1;
}

void WidgetReader::logRefusedTarget(const char* reader, const char* handed, const char* kind)
{
    e2d::log("%s: the %s is not %s; left as it is", reader, handed, kind);
}

// A null node gives null without a log line, while a node of another class gives null with one.
// Callers therefore need only a single null test.
e2d::ui::Widget* WidgetReader::widgetOf(e2d::Node* node, const char* reader)
{
    auto* widget = dynamic_cast<e2d::ui::Widget*>(node);
    if (node && !widget) {
        e2d::log("%s: a node that is not of the reader's widget class is left as it is", reader);
    }
    return widget;
}

} // namespace studio
