#pragma once
// How something is drawn: techniques (one current), each a list of passes,
// each pass a program state with its uniforms and textures. Material,
// technique and pass are render states, so each level may carry blend, cull
// and depth settings; binding a pass applies them root first.
//
// Built from a ".material" file (read by Properties), from such a tree, or
// from a single program state. Sampler textures come through the texture
// loader; whoever owns the texture cache installs it (setTextureLoader), and
// without one a texture is decoded for the sampler alone. A file problem
// other than an unreadable or refused file is logged and skipped: unknown
// namespaces and keys are ignored, a shader namespace without both shader
// files leaves its pass without a program, a sampler whose texture does not
// load leaves the uniform without one. Main thread only.

#include "base/Vector.h"
#include "renderer/RenderState.h"
#include "renderer/Technique.h"

#include <functional>
#include <string>

namespace e2d {

class GLProgramState;
class Properties;
class Texture2D;

class Material : public RenderState {
public:
    // Answers the texture for a sampler's "path", or null; the material does
    // not take a reference of its own (the uniform does).
    using TextureLoader = std::function<Texture2D*(const std::string& path)>;
    // Null restores the stand-alone loader.
    static void setTextureLoader(TextureLoader loader);

    // Null when the path does not resolve or the file is refused.
    static Material* createWithFilename(const std::string& path);
    // Null for a null tree. The tree stays the caller's.
    static Material* createWithProperties(Properties* materialProperties);
    static Material* createWithGLStateProgram(GLProgramState* programState);

    // Techniques cloned with the clone as parent; the current technique is
    // the clone of the source's; the name is not copied.
    Material* clone() const;

    const std::string& getName() const { return _materialName; }
    void setName(const std::string& name) { _materialName = name; }

    Technique* getTechnique() const { return _currentTechnique; }
    const Vector<Technique*>& getTechniques() const { return _techniques; }
    ssize_t getTechniqueCount() const { return static_cast<ssize_t>(_techniques.size()); }
    // Null for an index outside the techniques.
    Technique* getTechniqueByIndex(ssize_t index) const;
    Technique* getTechniqueByName(const std::string& name) const;
    void addTechnique(Technique* technique);
    // Makes the named technique current; null (and no change) when absent.
    Technique* setTechnique(const std::string& techniqueName);

protected:
    Material() = default;
    ~Material() override = default;

    bool initWithFile(const std::string& fullPath);
    bool initWithProperties(Properties* materialProperties);
    bool initWithProgramState(GLProgramState* programState);

    bool loadFromProperties(Properties* materialProperties);
    bool loadTechnique(Properties* techniqueProperties);
    bool loadPass(Technique* technique, Properties* passProperties);
    bool loadShader(Pass* pass, Properties* shaderProperties);
    bool loadSampler(GLProgramState* programState, Properties* samplerProperties);
    bool loadUniform(GLProgramState* programState, Properties* properties, const char* uniformName);
    bool loadRenderState(RenderState* renderState, Properties* properties);

    std::string _materialName;
    Vector<Technique*> _techniques;
    Technique* _currentTechnique = nullptr;
};

} // namespace e2d
