/*
 * Builds techniques and their passes as autoreleased objects, reporting a failed creation as null,
 * and copies a technique together with its passes.
 */
#include "renderer/Technique.h"

#include "renderer/Material.h"

#include <new>

namespace e2d {

Technique* Technique::create(Material* parent)
{
    auto* technique = new (std::nothrow) Technique();
    if (!technique)
        return nullptr;
    technique->setParent(parent);
    technique->autorelease();
    return technique;
}

Technique* Technique::createWithGLProgramState(Material* parent, GLProgramState* programState)
{
    Technique* technique = create(parent);
    if (!technique)
        return nullptr;
    // If the pass cannot be made, the technique needs no cleanup here: create has already handed
    // it to the autorelease pool.
    Pass* pass = Pass::createWithGLProgramState(technique, programState);
    if (!pass)
        return nullptr;
    technique->addPass(pass);
    return technique;
}

void Technique::addPass(Pass* pass)
{
    if (pass)
        _passes.pushBack(pass);
}

Pass* Technique::getPassByIndex(ssize_t index) const
{
    if (index < 0 || index >= getPassCount())
        return nullptr;
    return _passes.at(static_cast<size_t>(index));
}

Material* Technique::getMaterial() const
{
    // The cast is unchecked and relies on the parent being a material, which is what create sets.
    return static_cast<Material*>(_parent);
}

Technique* Technique::clone() const
{
    auto* technique = new (std::nothrow) Technique();
    if (!technique)
        return nullptr;
    technique->_techniqueName = _techniqueName;
    copyTo(technique);
    for (Pass* pass : _passes) {
        Pass* copy = pass->clone();
        // A pass that fails to clone is skipped, so later passes move down one index in the copy.
        if (!copy)
            continue;
        copy->setParent(technique);
        technique->_passes.pushBack(copy);
    }
    technique->autorelease();
    return technique;
}

} // namespace e2d
