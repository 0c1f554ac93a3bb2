#pragma once
// A named set of attachments, keyed by slot index and attachment name. The
// skin owns its attachments and disposes them through their loader.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace spine {

class Attachment;
class Skeleton;

class Skin {
public:
    explicit Skin(const std::string& name) : _name(name) {}
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    const std::string& getName() const { return _name; }

    // Takes ownership; an attachment already under that key is disposed.
    void addAttachment(int slotIndex, const std::string& name, Attachment* attachment);
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    std::size_t getAttachmentCount() const { return _attachments.size(); }

    // In slot order, then name order.
    void forEachAttachment(const std::function<void(int slotIndex, const std::string& name, Attachment*)>& fn) const;

    // Called when this skin replaces oldSkin on the skeleton: every slot that
    // shows an attachment of oldSkin shows this skin's attachment of the same
    // name instead, when it has one.
    void attachAll(Skeleton& skeleton, const Skin& oldSkin) const;

    // The skin-only bones (indices into the skeleton data) it brings.
    std::vector<int>& getBones() { return _bones; }
    const std::vector<int>& getBones() const { return _bones; }
    // The skin-only inverse-kinematics constraints it brings.
    std::vector<int>& getIkConstraints() { return _ikConstraints; }
    const std::vector<int>& getIkConstraints() const { return _ikConstraints; }
    std::vector<int>& getTransformConstraints() { return _transformConstraints; }
    const std::vector<int>& getTransformConstraints() const { return _transformConstraints; }
    std::vector<int>& getPathConstraints() { return _pathConstraints; }
    const std::vector<int>& getPathConstraints() const { return _pathConstraints; }

private:
    std::string _name;
    std::vector<int> _bones;
    std::vector<int> _ikConstraints;
    std::vector<int> _transformConstraints;
    std::vector<int> _pathConstraints;
    std::map<std::pair<int, std::string>, Attachment*> _attachments;
};

} // namespace spine
