/*
 * Keeps attachments in a map keyed by slot index and name, and owns them: what is still stored
 * when the skin is destroyed is disposed of. To change skins, attachAll goes through the old skin
 * and looks up the same keys in this one.
 */
#include "editor-support/spine/runtime/data/Skin.h"

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"
#include "editor-support/spine/runtime/pose/Slot.h"

namespace spine {

Skin::~Skin()
{
    for (auto& entry : _attachments)
        Attachment::dispose(entry.second);
}

void Skin::addAttachment(int slotIndex, const std::string& name, Attachment* attachment)
{
    auto key = std::make_pair(slotIndex, name);
    auto it = _attachments.find(key);
    if (it != _attachments.end()) {
        Attachment::dispose(it->second);
        it->second = attachment;
        return;
    }
    _attachments.emplace(std::move(key), attachment);
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const
{
    auto it = _attachments.find(std::make_pair(slotIndex, name));
    return it == _attachments.end() ? nullptr : it->second;
}

void Skin::forEachAttachment(const std::function<void(int, const std::string&, Attachment*)>& fn) const
{
    for (const auto& entry : _attachments)
        fn(entry.first.first, entry.first.second, entry.second);
}

void Skin::attachAll(Skeleton& skeleton, const Skin& oldSkin) const
{
    const std::vector<Slot*>& slots = skeleton.getSlots();
    for (const auto& entry : oldSkin._attachments) {
        const int slotIndex = entry.first.first;
        // The old skin may hold slot indices that this skeleton does not have.
        if (slotIndex < 0 || static_cast<std::size_t>(slotIndex) >= slots.size())
            continue;
        Slot* slot = slots[static_cast<std::size_t>(slotIndex)];
        // Swaps just what the slot is showing now, so an attachment set from elsewhere is kept.
        if (slot->attachment != entry.second)
            continue;
        // Without a counterpart here, the slot keeps its old attachment.
        if (Attachment* replacement = getAttachment(slotIndex, entry.first.second))
            slot->setAttachment(replacement);
    }
}

} // namespace spine
