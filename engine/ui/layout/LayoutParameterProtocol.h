#pragma once
// What a container asks of each child it arranges: the placement data the
// child carries for its parent's current layout type.

namespace e2d {
namespace ui {

class LayoutParameter;

class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    // The parameter of the current kind, or null.
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace ui
} // namespace e2d
