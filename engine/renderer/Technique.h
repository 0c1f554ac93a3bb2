#pragma once
// One way of drawing a material: an ordered list of passes drawn one after
// another. Its parent in the render-state chain is its material.

#include "base/Vector.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"

#include <string>

namespace e2d {

class GLProgramState;
class Material;

class Technique : public RenderState {
public:
    static Technique* create(Material* parent);
    static Technique* createWithGLProgramState(Material* parent, GLProgramState* programState);

    const std::string& getName() const { return _techniqueName; }
    void setName(const std::string& name) { _techniqueName = name; }

    void addPass(Pass* pass);
    const Vector<Pass*>& getPasses() const { return _passes; }
    ssize_t getPassCount() const { return static_cast<ssize_t>(_passes.size()); }
    // Null for an index outside the passes.
    Pass* getPassByIndex(ssize_t index) const;

    Material* getMaterial() const;

    // Same name and settings; every pass cloned with the clone as parent.
    // The parent stays the source's material until a material clone resets it.
    Technique* clone() const;

protected:
    Technique() = default;
    ~Technique() override = default;

    std::string _techniqueName;
    Vector<Pass*> _passes;
};

} // namespace e2d
