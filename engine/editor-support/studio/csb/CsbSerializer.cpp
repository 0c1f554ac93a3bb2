/*
 * Converts an editor layout in XML into the flatbuffers form of a .csb layout, held in memory. A
 * conversion parses the text, finds the content element, then builds the node tree, the timelines
 * and the animation list from its children, and finishes one root table that refers to them. The
 * build methods share the current builder and return bare offsets into it, which mean nothing in
 * another buffer. Flatbuffers forbids starting a string, vector or table while another table is
 * open, so throughout the code the parts are finished first and the table that holds them comes
 * last. Node options come from reader objects looked up by class name, and texture names collect
 * in a list on the side until the root is written.
 */
#include "editor-support/studio/csb/CsbSerializer.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/CSLoader.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/ButtonReader.h"
#include "editor-support/studio/reader/CheckBoxReader.h"
#include "editor-support/studio/reader/ComAudioReader.h"
#include "editor-support/studio/reader/ImageViewReader.h"
#include "editor-support/studio/reader/LayoutReader.h"
#include "editor-support/studio/reader/ListViewReader.h"
#include "editor-support/studio/reader/LoadingBarReader.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"
#include "editor-support/studio/reader/PageViewReader.h"
#include "editor-support/studio/reader/ScrollViewReader.h"
#include "editor-support/studio/reader/SingleNodeReader.h"
#include "editor-support/studio/reader/SliderReader.h"
#include "editor-support/studio/reader/SpriteReader.h"
#include "editor-support/studio/reader/TextAtlasReader.h"
#include "editor-support/studio/reader/TextBMFontReader.h"
#include "editor-support/studio/reader/TextFieldReader.h"
#include "editor-support/studio/reader/TextReader.h"
#include "platform/FileUtils.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace studio {

namespace {

CsbSerializer* serializerInstance = nullptr;

using TableOffset = flatbuffers::Offset<flatbuffers::Table>;

// An offset is a plain number, so this changes only its static type. Nothing checks that the table
// really is a T; the caller must know which build method the offset came from.
template <class T> flatbuffers::Offset<T> typed(TableOffset offset)
{
    return flatbuffers::Offset<T>(offset.o);
}

template <class T> TableOffset untyped(flatbuffers::Offset<T> offset)
{
    return TableOffset(offset.o);
}

// A timeline frame entry holding one frame table, put in by the adder of the
// table's kind.
template <class T>
TableOffset frameEntry(flatbuffers::FlatBufferBuilder& builder,
                       void (csb::CsbFrameBuilder::*add)(flatbuffers::Offset<T>), flatbuffers::Offset<T> table)
{
    // The frame table is already finished when it arrives here as an offset, so opening the entry
    // does not nest one table in another.
    csb::CsbFrameBuilder entry(builder);
    (entry.*add)(table);
    return untyped(entry.Finish());
}

// Attribute texts as the editor writes them: C conversions (text that is
// not a number reads 0), booleans exactly "True".
const char* text(const tinyxml2::XMLElement* element, const char* name)
{
    return element->Attribute(name);
}

// The fallback stands for a missing attribute only. With a fallback of 1, an absent attribute
// gives 1, while one holding "abc" gives 0.
int intOf(const tinyxml2::XMLElement* element, const char* name, int fallback)
{
    const char* value = text(element, name);
    return value ? std::atoi(value) : fallback;
}

float floatOf(const tinyxml2::XMLElement* element, const char* name, float fallback)
{
    const char* value = text(element, name);
    return value ? static_cast<float>(std::atof(value)) : fallback;
}

// The comparison is case-sensitive: "true" or "1" reads false even when the fallback is true,
// since the fallback applies only when the attribute is absent.
bool boolOf(const tinyxml2::XMLElement* element, const char* name, bool fallback)
{
    const char* value = text(element, name);
    return value ? std::strcmp(value, "True") == 0 : fallback;
}

std::string stringOf(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = text(element, name);
    return value ? std::string(value) : std::string();
}

// The class of an object element: "SpriteObjectData" is a "Sprite".
std::string classNameOf(const std::string& classType)
{
    // Everything from the marker on is dropped, and a type without the marker is returned whole.
    // The result both selects the reader and is stored as the node's class name.
    const std::size_t cut = classType.find("ObjectData");
    return cut == std::string::npos ? classType : classType.substr(0, cut);
}

// An element without a ctype counts as a plain node, so its class name becomes "Node".
std::string classTypeOf(const tinyxml2::XMLElement* objectData)
{
    const char* type = objectData->Attribute("ctype");
    return type ? std::string(type) : std::string("NodeObjectData");
}

// A missing attribute gives 0, the same as "LoopAction", so a frame that names no type loops.
int innerActionTypeOf(const char* type)
{
    if (!type) {
        return 0;
    }
    if (std::strcmp(type, "NoLoopAction") == 0) {
        return 1;
    }
    if (std::strcmp(type, "SingleFrame") == 0) {
        return 2;
    }
    return 0; // "LoopAction" and anything unknown
}

} // namespace

// Created on first use and kept from then on. When the allocation fails the result is null, and
// the next call tries again.
CsbSerializer* CsbSerializer::getInstance()
{
    if (!serializerInstance) {
        serializerInstance = new (std::nothrow) CsbSerializer();
    }
    return serializerInstance;
}

// The names registered here must match those buildNodeTree composes, the mapped class name
// followed by "Reader". A class whose reader is registered neither here nor by itself still
// converts, but its record carries no options.
CsbSerializer::CsbSerializer()
{
    // The readers a converted layout may name (each also registers itself
    // when its object file is linked). A name registered before keeps its
    // first entry.
    e2d::ObjectFactory* factory = e2d::ObjectFactory::getInstance();
    const std::pair<const char*, e2d::ObjectFactory::CreatorFunction> readers[] = {
        {"NodeReader", &NodeReader::createInstance},
        {"SingleNodeReader", &SingleNodeReader::createInstance},
        {"SpriteReader", &SpriteReader::createInstance},
        {"ButtonReader", &ButtonReader::createInstance},
        {"CheckBoxReader", &CheckBoxReader::createInstance},
        {"ImageViewReader", &ImageViewReader::createInstance},
        {"TextBMFontReader", &TextBMFontReader::createInstance},
        {"TextReader", &TextReader::createInstance},
        {"TextFieldReader", &TextFieldReader::createInstance},
        {"TextAtlasReader", &TextAtlasReader::createInstance},
        {"LoadingBarReader", &LoadingBarReader::createInstance},
        {"SliderReader", &SliderReader::createInstance},
        {"LayoutReader", &LayoutReader::createInstance},
        {"ScrollViewReader", &ScrollViewReader::createInstance},
        {"PageViewReader", &PageViewReader::createInstance},
        {"ListViewReader", &ListViewReader::createInstance},
    };
    for (const auto& reader : readers) {
        if (!factory->isRegistered(reader.first)) {
            factory->registerType(e2d::ObjectFactory::TInfo(reader.first, reader.second));
        }
    }
}

// Gives 1 for resources whose plist has to be listed with the layout's textures, as the texture
// frames in buildFrame do, and 0 for the rest. "MarkedSubImage" is 0 in simulator mode and 1
// otherwise; an unknown type is 1.
int CsbSerializer::getResourceType(const std::string& type) const
{
    if (type == "Normal" || type == "Default") {
        return 0;
    }
    if (type == "MarkedSubImage" && _simulatorMode) {
        return 0;
    }
    return 1;
}

// Records a plist name for the root's texture list. The string is written into the buffer at once
// and only its offset is kept, so a call with any builder but the current one is ignored: its
// offset would point to the wrong place. No table may be open in the builder at the time of the
// call.
void CsbSerializer::addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plistFile)
{
    if (!builder || builder != _builder.get()) {
        return;
    }
    _textureList.push_back(builder->CreateString(plistFile));
}

// Frees the finished buffer, so the pointer a conversion returned, and any root read from its
// bytes, must no longer be used.
void CsbSerializer::deleteBuilder()
{
    _builder.reset();
}

// Resolves the name, checks the size, and hands the text to convertXmlText, whose result it
// returns. The builder stays owned by the serializer: the caller must not delete it, and it lasts
// until deleteBuilder or the next convertXmlText call. When the path or size check fails here, an
// earlier result is left in place.
flatbuffers::FlatBufferBuilder* CsbSerializer::convertXmlForSimulator(const std::string& fileName)
{
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fileName);
    if (fullPath.empty()) {
        e2d::log("editor layout '%s': cannot be found", fileName.c_str());
        return nullptr;
    }
    const std::int64_t size = files->getFileSize(fullPath);
    // The size is tested before the read, so an oversized file is never loaded into memory. The
    // negative case is tested first because the cast would turn it into a huge unsigned number.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxXmlSize) {
        e2d::log("editor layout '%s': unreadable or larger than %zu bytes", fileName.c_str(), kMaxXmlSize);
        return nullptr;
    }
    return convertXmlText(files->getStringFromFile(fullPath), fileName);
}

// Returns the finished builder, or null with a log line for bad input; a failed allocation of the
// builder gives null without one. The builder remains the serializer's own.
flatbuffers::FlatBufferBuilder* CsbSerializer::convertXmlText(const std::string& xml, const std::string& what)
{
    // Each conversion stands alone: nothing read from an earlier layout
    // stamps this one.
    _layoutVersion.clear();
    // The offsets in both lists belong to the old buffer, so they are dropped together with it. An
    // earlier result is gone from here on, even if this conversion fails.
    _textureList.clear();
    _texturePngList.clear();
    _builder.reset();

    if (xml.empty() || xml.size() > kMaxXmlSize) {
        e2d::log("editor layout '%s': empty or larger than %zu bytes", what.c_str(), kMaxXmlSize);
        return nullptr;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        e2d::log("editor layout '%s': not a well-formed XML document (%s)", what.c_str(), document.ErrorStr());
        return nullptr;
    }

    // The content element is the first "Content" without attributes on the
    // walk that goes down to first children and on to next siblings.
    const tinyxml2::XMLElement* content = nullptr;
    // The walk starts below the root element and never climbs back up, so it ends at the first
    // element with neither a child nor a later sibling. For example, a "Content" with a ctype
    // attribute is not taken, but the walk goes down into it and takes a bare "Content" found
    // there.
    for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement(); element;) {
        const char* name = element->Name();
        if (std::strcmp(name, "PropertyGroup") == 0) {
            if (const char* version = element->Attribute("Version")) {
                // The last version met before the content element wins; with none, the root gets
                // an empty version text.
                _layoutVersion = version;
            }
        } else if (std::strcmp(name, "Content") == 0 && !element->FirstAttribute()) {
            content = element;
            break;
        }
        const tinyxml2::XMLElement* child = element->FirstChildElement();
        element = child ? child : element->NextSiblingElement();
    }
    if (!content) {
        e2d::log("editor layout '%s': no layout content", what.c_str());
        return nullptr;
    }

    // 1024 is only the starting capacity in bytes; the builder grows as tables are added.
    _builder.reset(new (std::nothrow) flatbuffers::FlatBufferBuilder(1024));
    if (!_builder) {
        return nullptr;
    }
    // Both offsets start out null and stay so when the element is missing, which is how the root
    // below knows to leave the field out.
    TableOffset action, nodeTree;
    std::vector<flatbuffers::Offset<csb::CsbAnimationInfo>> animationInfos;
    // The three kinds of children may come in any order, since each is built as a finished part. A
    // second "Animation" or "ObjectData" replaces the offset of the one before, while entries from
    // several "AnimationList" elements add up.
    for (const tinyxml2::XMLElement* child = content->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Name();
        if (std::strcmp(name, "Animation") == 0) {
            action = buildNodeAction(child);
        } else if (std::strcmp(name, "ObjectData") == 0) {
            std::string classType = classTypeOf(child);
            // The top element of a scene or layer is treated as a plain node:
            // "GameLayerObjectData" becomes "NodeObjectData" and then class "Node". This applies
            // to the top element alone; buildNodeTree passes the types of children on unchanged.
            if (classType == "GameNodeObjectData" || classType == "GameLayerObjectData") {
                classType = "NodeObjectData";
            }
            nodeTree = buildNodeTree(child, classType);
        } else if (std::strcmp(name, "AnimationList") == 0) {
            for (const tinyxml2::XMLElement* info = child->FirstChildElement(); info;
                 info = info->NextSiblingElement()) {
                animationInfos.push_back(typed<csb::CsbAnimationInfo>(buildAnimationInfo(info)));
            }
        }
    }

    flatbuffers::FlatBufferBuilder& builder = *_builder;
    const auto version = builder.CreateString(_layoutVersion);
    // This has to come after the trees are built, because addTexture fills the list while they
    // are. Like the other vectors and the version text, it also has to be finished before the root
    // table is opened.
    const auto textures = builder.CreateVector(_textureList);
    const auto texturesPng = builder.CreateVector(_texturePngList);
    const auto animationList = builder.CreateVector(animationInfos);
    csb::CsbRootBuilder root(builder);
    root.add_version(version);
    root.add_textures(textures);
    root.add_texturesPng(texturesPng);
    if (!nodeTree.IsNull()) {
        root.add_nodeTree(typed<csb::CsbNodeTree>(nodeTree));
    }
    if (!action.IsNull()) {
        root.add_action(typed<csb::CsbNodeAction>(action));
    }
    root.add_animationList(animationList);
    builder.Finish(root.Finish());

    // The lists' contents are now in the buffer as vectors. Emptying them keeps stale offsets out
    // of later work.
    _textureList.clear();
    _texturePngList.clear();
    return _builder.get();
}

// Builds one node record and, by recursion, the subtree under it. The order is options, then
// children, then the record itself, so a parent is written after its whole subtree and can refer
// to it by offset. The class type is a parameter rather than read here, so that the caller can
// substitute another for the top element.
TableOffset CsbSerializer::buildNodeTree(const tinyxml2::XMLElement* objectData, const std::string& classType)
{
    flatbuffers::FlatBufferBuilder& builder = *_builder;
    const std::string className = classNameOf(classType);

    TableOffset options;
    // Nested layouts and audio are handled before the factory lookup, since neither goes through a
    // registered reader.
    if (className == "ProjectNode") {
        options = buildProjectNodeOptions(objectData);
    } else if (className == "SimpleAudio") {
        // The audio reader is not registered with the factory; its table
        // holds the sound and the holder node's common properties.
        if (ComAudioReader* audio = ComAudioReader::getInstance())
            options = audio->buildOptionsTable(objectData, &builder);
    } else {
        const std::string readerName = e2d::CSLoader::toWidgetClassName(className) + "Reader";
        // The cast gives null both when the factory returns nothing and when the object is not a
        // reader. Either way the node and its children are kept, and only the options are missing.
        auto* reader = dynamic_cast<NodeReaderProtocol*>(e2d::ObjectFactory::getInstance()->createObject(readerName));
        if (reader) {
            options = reader->buildOptionsTable(objectData, &builder);
        } else {
            e2d::log("editor layout: no reader for class '%s'; its record has no options", className.c_str());
        }
    }
    // The wrapper table is written even when there are no options, so every node record has one
    // and a missing payload shows as an absent data field. The options table is stored under the
    // general type CsbOptionsData, whatever its real kind, so whoever reads it must pick the right
    // type from the class name.
    csb::CsbNodeOptionsBuilder nodeOptions(builder);
    if (!options.IsNull()) {
        nodeOptions.add_data(typed<csb::CsbOptionsData>(options));
    }
    const auto wrappedOptions = nodeOptions.Finish();

    std::vector<flatbuffers::Offset<csb::CsbNodeTree>> children;
    if (const tinyxml2::XMLElement* list = objectData->FirstChildElement("Children")) {
        for (const tinyxml2::XMLElement* child = list->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            // The child's record is finished by the time the call returns, and only its offset is
            // collected. This keeps the children in document order and leaves no table open across
            // the recursion.
            children.push_back(typed<csb::CsbNodeTree>(buildNodeTree(child, classTypeOf(child))));
        }
    }
    // A leaf gets an empty list here, not an absent one.
    const auto childList = builder.CreateVector(children);
    const auto classNameText = builder.CreateString(className);
    const auto customClassName = builder.CreateString(stringOf(objectData, "CustomClassName"));
    return untyped(csb::CreateCsbNodeTree(builder, classNameText, childList, wrappedOptions, customClassName));
}

// Options of a node that shows another layout: the common node options, the nested file's path and
// the speed of its inner action. The nested file is only named, not opened, and a missing speed
// reads as 1.
TableOffset CsbSerializer::buildProjectNodeOptions(const tinyxml2::XMLElement* objectData)
{
    flatbuffers::FlatBufferBuilder& builder = *_builder;
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, &builder);
    const float innerActionSpeed = floatOf(objectData, "InnerActionSpeed", 1.0f);
    // Here the nested file is another editor layout, converted in its turn.
    std::string fileName;
    // The last "FileData" that has a path wins; with none, the stored name is empty.
    for (const tinyxml2::XMLElement* file = objectData->FirstChildElement("FileData"); file;
         file = file->NextSiblingElement("FileData")) {
        if (const char* path = file->Attribute("Path")) {
            fileName = path;
        }
    }
    const auto fileNameText = builder.CreateString(fileName);
    csb::CsbProjectNodeOptionsBuilder options(builder);
    options.add_nodeOptions(typed<csb::CsbWidgetOptions>(nodeOptions));
    options.add_fileName(fileNameText);
    options.add_innerActionSpeed(innerActionSpeed);
    return untyped(options.Finish());
}

// Builds the layout's action from its timelines. Each child element is taken as a timeline
// whatever its name, in document order; a missing duration or speed reads as 0.
TableOffset CsbSerializer::buildNodeAction(const tinyxml2::XMLElement* animation)
{
    flatbuffers::FlatBufferBuilder& builder = *_builder;
    std::vector<flatbuffers::Offset<csb::CsbTimeline>> timelines;
    for (const tinyxml2::XMLElement* timeline = animation->FirstChildElement(); timeline;
         timeline = timeline->NextSiblingElement()) {
        timelines.push_back(typed<csb::CsbTimeline>(buildTimeline(timeline)));
    }
    const auto timelineList = builder.CreateVector(timelines);
    const auto currentAnimationName = builder.CreateString(stringOf(animation, "ActivedAnimationName"));
    return untyped(csb::CreateCsbNodeAction(builder, intOf(animation, "Duration", 0), floatOf(animation, "Speed", 0.0f),
                                            timelineList, currentAnimationName));
}

// Describes one named stretch of the action by its start and end index. The indices are copied as
// written, with no check of their order or against the action's duration.
TableOffset CsbSerializer::buildAnimationInfo(const tinyxml2::XMLElement* info)
{
    flatbuffers::FlatBufferBuilder& builder = *_builder;
    const auto name = builder.CreateString(stringOf(info, "Name"));
    return untyped(
        csb::CreateCsbAnimationInfo(builder, name, intOf(info, "StartIndex", 0), intOf(info, "EndIndex", 0)));
}

// The property is given once, on the timeline, yet decides the kind of table for each frame under
// it, so it is passed to buildFrame along with the frame.
TableOffset CsbSerializer::buildTimeline(const tinyxml2::XMLElement* timeline)
{
    flatbuffers::FlatBufferBuilder& builder = *_builder;
    const std::string property = stringOf(timeline, "Property");
    std::vector<flatbuffers::Offset<csb::CsbFrame>> frames;
    for (const tinyxml2::XMLElement* frame = timeline->FirstChildElement(); frame;
         frame = frame->NextSiblingElement()) {
        frames.push_back(typed<csb::CsbFrame>(buildFrame(property, frame)));
    }
    const auto frameList = builder.CreateVector(frames);
    const auto propertyText = builder.CreateString(property);
    return untyped(csb::CreateCsbTimeline(builder, propertyText, intOf(timeline, "ActionTag", 0), frameList));
}

// Returns a null offset when the frame has no child element; the generated create functions then
// leave the easing field out. Since only the first child is looked at, the order of a frame's
// children matters.
TableOffset CsbSerializer::buildEasingData(const tinyxml2::XMLElement* frame)
{
    // The easing element is the frame's first child, whatever its name.
    const tinyxml2::XMLElement* easing = frame->FirstChildElement();
    if (!easing) {
        return TableOffset();
    }
    flatbuffers::FlatBufferBuilder& builder = *_builder;
    std::vector<csb::CsbPosition> points;
    // The points sit two levels below the easing element: its first child is the list, and that
    // child's own children are the points. An easing without a list gets an empty vector.
    if (const tinyxml2::XMLElement* list = easing->FirstChildElement()) {
        for (const tinyxml2::XMLElement* point = list->FirstChildElement(); point;
             point = point->NextSiblingElement()) {
            points.emplace_back(floatOf(point, "X", 0.0f), floatOf(point, "Y", 0.0f));
        }
    }
    // Points are structs, stored in the vector by value, so they need no offsets of their own.
    const auto pointList = builder.CreateVectorOfStructs(points);
    return untyped(csb::CreateCsbEasingData(builder, intOf(easing, "Type", -1), pointList));
}

// Chooses the frame table by the timeline's property and wraps it in a timeline entry with a
// single field set. A frame without an index is at 0, and one without a tween flag does tween. In
// each branch the strings and the easing table come before the frame table that refers to them.
TableOffset CsbSerializer::buildFrame(const std::string& property, const tinyxml2::XMLElement* frame)
{
    flatbuffers::FlatBufferBuilder& builder = *_builder;
    const int frameIndex = intOf(frame, "FrameIndex", 0);
    const bool tween = boolOf(frame, "Tween", true);

    if (property == "VisibleForFrame") {
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        const auto table = csb::CreateCsbBoolFrame(builder, frameIndex, tween, boolOf(frame, "Value", true), easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_boolFrame, table);
    }
    if (property == "Position") {
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        const csb::CsbPosition position(floatOf(frame, "X", 0.0f), floatOf(frame, "Y", 0.0f));
        const auto table = csb::CreateCsbPointFrame(builder, frameIndex, tween, &position, easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_pointFrame, table);
    }
    // These three properties are pairs of numbers and share one table kind, so a reader tells them
    // apart by the timeline's property. A missing X or Y reads 0 for all of them, scale included.
    if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        const csb::CsbScale scale(floatOf(frame, "X", 0.0f), floatOf(frame, "Y", 0.0f));
        const auto table = csb::CreateCsbScaleFrame(builder, frameIndex, tween, &scale, easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_scaleFrame, table);
    }
    if (property == "CColor") {
        int red = 0, green = 0, blue = 0;
        // All children are scanned, the easing element among them, and the running value serves as
        // the fallback, so a child without colour attributes changes nothing. With an easing child
        // followed by one holding R=10, G=20, B=30, the result is 10, 20, 30.
        for (const tinyxml2::XMLElement* child = frame->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            red = intOf(child, "R", red);
            green = intOf(child, "G", green);
            blue = intOf(child, "B", blue);
        }
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        // The first component is fixed at 255, and the others keep their low eight bits: 300
        // becomes 44 and -1 becomes 255.
        const csb::CsbColor color(255, static_cast<std::uint8_t>(red & 0xff), static_cast<std::uint8_t>(green & 0xff),
                                  static_cast<std::uint8_t>(blue & 0xff));
        const auto table = csb::CreateCsbColorFrame(builder, frameIndex, tween, &color, easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_colorFrame, table);
    }
    if (property == "FileData") {
        std::string path, plistFile;
        int resourceType = 0;
        for (const tinyxml2::XMLElement* child = frame->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            if (const char* value = child->Attribute("Path")) {
                path = value;
            }
            if (const char* value = child->Attribute("Type")) {
                resourceType = getResourceType(value);
            }
            if (const char* value = child->Attribute("Plist")) {
                plistFile = value;
            }
            // Tested after this child's type and plist are both read, so the list gets the plist
            // that goes with the type. A child with type "PlistSubImage" and plist "a.plist" gives
            // 1 and lists "a.plist"; type "Normal" gives 0 and lists nothing.
            if (resourceType == 1) {
                addTexture(&builder, plistFile);
            }
        }
        const auto pathText = builder.CreateString(path);
        const auto plistText = builder.CreateString(plistFile);
        // The resource record is finished here because the texture frame refers to it by offset.
        const auto resource = csb::CreateCsbResourceData(builder, pathText, plistText, resourceType);
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        const auto table = csb::CreateCsbTextureFrame(builder, frameIndex, tween, resource, easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_textureFrame, table);
    }
    if (property == "FrameEvent") {
        const auto value = builder.CreateString(stringOf(frame, "Value"));
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        const auto table = csb::CreateCsbEventFrame(builder, frameIndex, tween, value, easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_eventFrame, table);
    }
    // Both properties are whole numbers and share the int frame; a missing value reads 0.
    if (property == "Alpha" || property == "ZOrder") {
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        const auto table = csb::CreateCsbIntFrame(builder, frameIndex, tween, intOf(frame, "Value", 0), easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_intFrame, table);
    }
    if (property == "ActionValue") {
        // Attribute names are matched letter by letter, so this spelling has to stay the same as
        // in the layouts; with no match the stored name is empty.
        const auto animationName = builder.CreateString(stringOf(frame, "CurrentAniamtionName"));
        const auto easing = typed<csb::CsbEasingData>(buildEasingData(frame));
        const auto table = csb::CreateCsbInnerActionFrame(builder, frameIndex, tween,
                                                          innerActionTypeOf(frame->Attribute("InnerActionType")),
                                                          animationName, intOf(frame, "SingleFrameIndex", 0), easing);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_innerActionFrame, table);
    }
    // Unlike the other known properties, a blend frame gets no easing table. Its two factors are a
    // struct stored inside the frame, so the local variable only has to live until the create call
    // returns.
    if (property == "BlendFunc") {
        const csb::CsbBlendFunc blend(intOf(frame, "Src", 1), intOf(frame, "Dst", 771));
        const auto table = csb::CreateCsbBlendFrame(builder, frameIndex, tween, &blend);
        return frameEntry(builder, &csb::CsbFrameBuilder::add_blendFrame, table);
    }
    // Frames of a property no reader knows keep their place, empty.
    csb::CsbFrameBuilder entry(builder);
    return untyped(entry.Finish());
}

} // namespace studio
