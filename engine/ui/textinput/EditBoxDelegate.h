#pragma once
// Listener of one edit box's editing: begin, every accepted change, end
// (with how it ended) and return. Every operation does nothing by default.
// Main thread only.

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class EditBox;

class EditBoxDelegate {
public:
    // How editing ended: by leaving the field, or by its return key with the
    // return type next (END_NEXT_FIELD) or go / send (END_RETURN).
    enum class EndAction : std::int32_t {
        END_NONE = 0,
        END_NEXT_FIELD = 1,
        END_RETURN = 3,
    };

    virtual ~EditBoxDelegate() = default;

    virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
    virtual void editBoxTextChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* /*editBox*/) {}
    virtual void editBoxEditingDidEndWithAction(EditBox* /*editBox*/, EndAction /*action*/) {}
};

} // namespace ui
} // namespace e2d
