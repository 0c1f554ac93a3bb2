#pragma once
// A scene component holding one content node (a sprite, a tile map, a
// particle system, an armature or a UI widget tree) that it adds as a child
// of the node it is attached to. The content node is retained while the
// component holds it. Main thread only.

#include "2d/core/Component.h"

#include <string>

namespace studio {

class ComRender : public e2d::Component {
public:
    // Autoreleased, named "CCComRender", without content.
    static ComRender* create();
    // Autoreleased, holding `node` (may be null) under the component name `name`.
    static ComRender* create(e2d::Node* node, const char* name);
    // The object factory's creator.
    static e2d::Ref* createInstance();

    // Reads a scene file entry (a ComponentSource) and makes the content
    // node its class names from the file it names; false, with no content,
    // for an entry that does not check or a file that gives no node.
    bool serialize(void* source) override;
    // Adds the content node to the owner when it has no parent yet.
    void onEnter() override;
    void onAdd() override;
    void onExit() override;
    // Takes the content node off the owner it was added to.
    void onRemove() override;

    virtual e2d::Node* getNode();
    // Releases the old content node and holds the new one (may be null).
    virtual void setNode(e2d::Node* node);

protected:
    ComRender();
    ~ComRender() override;

private:
    void attachToOwner();
    e2d::Node* nodeFromFile(const std::string& className, const std::string& fullPath,
                            const std::string& selectedAction);
    e2d::Node* armatureFromFile(const std::string& fullPath, const std::string& selectedAction);

    e2d::Node* _render = nullptr;
};

} // namespace studio
