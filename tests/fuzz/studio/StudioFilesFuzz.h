#pragma once
// One fuzz input through the studio readers. As a .csb layout: the loader
// builds the node tree and the timeline cache reads the timeline, which is
// then played for a few steps on the tree; whatever loads must have a
// timeline of its own again after the cache forgot it. As an editor XML
// layout: whatever converts must be a well-formed .csb buffer, which is then
// loaded and played the same way. As a binary document:
// every node reachable from the root is read (kind, name, value) with its
// children. As a JSON layout: the loader builds the node tree from the text
// and the timeline cache reads the same text as a timeline. As an older UI
// file: text starting with "{" is read as JSON, anything else as a binary
// document, and the tree must stay within the reader's bounds; its animation
// "play" is played for a few frames. As a scene file: text starting with "{"
// is written and read as a JSON scene, anything else as a document scene, and
// the tree must stay within the reader's nesting bound. Shared by the
// libFuzzer targets and the corpus replay test. The layout, UI file and scene
// runners need a director (for nodes, sprites, widgets and actions).

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CSLoader.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/action/ActionManagerEx.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/gui/WidgetPropertiesReader.h"
#include "editor-support/studio/scene/SceneReader.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "ui/core/Widget.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace studiofuzz {

constexpr std::size_t BinDocLoaderLimit = studio::BinDocLoader::kMaxDataSize;

inline int countNodes(e2d::Node* node, int depth)
{
    if (depth > 1000)
        return -1;
    int count = 1;
    for (e2d::Node* child : node->getChildren()) {
        const int below = countNodes(child, depth + 1);
        if (below < 0)
            return -1;
        count += below;
    }
    return count;
}

// Reads every node below `node`; false when a record claims children it
// cannot show or reads outside the kinds and the data area.
inline bool walkDocument(studio::BinDocLoader& loader, studio::stExpBinNode* node, int depth, int* visited)
{
    if (depth > 64 || ++*visited > 100000)
        return true;
    const int kind = node->getKind(&loader);
    // Copies read every text to its end (the sanitizer sees any overread).
    const std::string name = node->getName(&loader);
    const std::string value = node->getValue(&loader);
    if (kind < 0 || kind > 6 || name.size() + value.size() > BinDocLoaderLimit)
        return false;
    const int count = node->getChildCount(&loader);
    studio::stExpBinNode* children = node->getChildren(&loader);
    if ((count > 0) != (children != nullptr))
        return false;
    for (int i = 0; i < count; ++i)
        if (!walkDocument(loader, children + i, depth + 1, visited))
            return false;
    return true;
}

} // namespace studiofuzz

// "" when the input behaved, else what went wrong.
inline std::string runStudioCsbInput(const uint8_t* bytes, size_t size)
{
    std::string problem;
    e2d::Data data;
    data.copy(bytes, static_cast<std::int64_t>(size));
    e2d::Node* node = e2d::CSLoader::createNode(data);
    studio::timeline::ActionTimeline* action = e2d::CSLoader::createTimeline(data, "fuzz-input.csb");
    if (node && !action)
        problem = "a layout that loads has no timeline";
    if (node && studiofuzz::countNodes(node, 0) < 0)
        problem = "the tree is deeper than its file allows";
    if (node && action) {
        node->runAction(action);
        action->gotoFrameAndPlay(0);
        for (int i = 0; i < 6; ++i)
            action->step(1.0f / 24.0f);
        node->stopAllActions();
    }
    studio::timeline::ActionTimelineCache::getInstance()->removeAction("fuzz-input.csb");
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}

inline std::string runStudioXmlInput(const uint8_t* bytes, size_t size)
{
    studio::CsbSerializer* serializer = studio::CsbSerializer::getInstance();
    serializer->setSimulatorMode((size & 1) != 0);
    flatbuffers::FlatBufferBuilder* builder =
        serializer->convertXmlText(std::string(reinterpret_cast<const char*>(bytes), size), "fuzz-input.xml");
    if (!builder)
        return "";
    e2d::Data data;
    data.copy(builder->GetBufferPointer(), static_cast<std::int64_t>(builder->GetSize()));
    serializer->deleteBuilder();
    if (!studio::CsbFile::layoutRoot(data.getBytes(), static_cast<std::size_t>(data.getSize()), "fuzz-input.xml"))
        return "the converted buffer is not a well-formed layout";
    return runStudioCsbInput(data.getBytes(), static_cast<std::size_t>(data.getSize()));
}

inline std::string runStudioJsonInput(const uint8_t* bytes, size_t size)
{
    std::string problem;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    e2d::Node* node = e2d::CSLoader::getInstance()->loadNodeWithContent(text);
    if (node && studiofuzz::countNodes(node, 0) < 0)
        problem = "the tree is deeper than its file allows";
    e2d::Data data;
    data.copy(bytes, static_cast<std::int64_t>(size));
    studio::timeline::ActionTimeline* action = e2d::CSLoader::createTimeline(data, "fuzz-input.json");
    if (node && action) {
        node->runAction(action);
        action->gotoFrameAndPlay(0);
        action->step(1.0f / 24.0f);
        node->stopAllActions();
    }
    studio::timeline::ActionTimelineCache::getInstance()->removeAction("fuzz-input.json");
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}

inline std::string runStudioBinDocInput(const uint8_t* bytes, size_t size)
{
    studio::BinDocLoader loader;
    if (!loader.readDocument(bytes, size))
        return loader.getRootNode() ? "refused, yet a root is set" : "";
    if (!loader.getRootNode())
        return "read without a root";
    int visited = 0;
    return studiofuzz::walkDocument(loader, loader.getRootNode(), 0, &visited) ? "" : "children that cannot be shown";
}

inline std::string runStudioGuiInput(const uint8_t* bytes, size_t size)
{
    studio::GUIReader* reader = studio::GUIReader::getInstance();
    e2d::ui::Widget* widget = nullptr;
    if (size > 0 && bytes[0] == '{')
        widget = reader->widgetFromJsonText(std::string(reinterpret_cast<const char*>(bytes), size), "fuzz/ui.json");
    else
        widget = reader->widgetFromBinaryData(bytes, size, "fuzz/ui.csb");
    std::string problem;
    const int nodes = widget ? studiofuzz::countNodes(widget, 0) : 0;
    // Widgets keep renderers of their own as protected children, not counted here.
    if (nodes < 0 || nodes > studio::WidgetPropertiesReader::kMaxWidgets)
        problem = "the widget tree is larger than the reader's bounds";
    // The file's animation named "play" runs for a few frames and is shown
    // at a few times; then every animation is let go.
    studio::ActionManagerEx* actions = studio::ActionManagerEx::getInstance();
    const char* name = size > 0 && bytes[0] == '{' ? "ui.json" : "ui.csb";
    if (studio::ActionObject* action = actions->playActionByName(name, "play")) {
        e2d::Scheduler* scheduler = e2d::Director::getInstance()->getScheduler();
        for (int i = 0; i < 4; ++i)
            scheduler->update(0.25f);
        for (float time : {0.0f, 0.1f, 100.0f})
            action->updateToFrameByTime(time);
    }
    actions->releaseActions();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}

// `folder` is a writable folder ending in "/".
inline std::string runStudioSceneInput(const uint8_t* bytes, size_t size, const std::string& folder)
{
    const std::string path = folder + (size > 0 && bytes[0] == '{' ? "fuzz-scene.json" : "fuzz-scene.csb");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    studio::SceneReader* reader = studio::SceneReader::getInstance();
    e2d::Node* node = reader->createNodeWithSceneFile(path);
    std::string problem;
    const int nodes = node ? studiofuzz::countNodes(node, 0) : 0;
    if (nodes < 0)
        problem = "the scene is deeper than the reader allows";
    if (node && reader->getNodeByTag(node->getTag()) != node)
        problem = "the scene's root is not found by its own tag";
    std::remove(path.c_str());
    // Triggers of every input would otherwise pile up in the manager.
    if (studio::TriggerMng* triggers = studio::TriggerMng::peekInstance())
        triggers->removeAll();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}
