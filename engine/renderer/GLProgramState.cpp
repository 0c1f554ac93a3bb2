/*
 * Pairs a shared GLProgram with one set of values for its user uniforms and attributes, and sends
 * them to GL when drawing. init makes a slot for each record in the program's maps, setters find a
 * slot by name or location, and apply selects the program before it writes the slots. When the
 * dirty flag is set, refreshBindings looks the records up again by name; setters and apply
 * functions run it first. Auto-bindings take another path: registered resolvers are asked to
 * supply a uniform's value for the bound node.
 */
#include "renderer/GLProgramState.h"

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <new>

namespace e2d {

namespace {

// Local to the function so that a resolver constructed during static initialisation already finds
// a usable list. The list does not own its entries.
std::vector<AutoBindingResolver*>& autoBindingResolvers()
{
    static std::vector<AutoBindingResolver*> resolvers;
    return resolvers;
}

// Asks in order of registration and stops at the first resolver that returns true; if none does,
// nothing happens. A resolver must not create or destroy resolvers while it answers, as that would
// change the list under this loop.
void askResolvers(GLProgramState* state, Node* node, const std::string& uniform, const std::string& binding)
{
    for (AutoBindingResolver* resolver : autoBindingResolvers())
        if (resolver->resolveAutoBinding(state, node, uniform, binding))
            break;
}

} // namespace

AutoBindingResolver::AutoBindingResolver()
{
    autoBindingResolvers().push_back(this);
}

AutoBindingResolver::~AutoBindingResolver()
{
    // Leaves the order of the remaining resolvers as it was, and with it their precedence.
    auto& list = autoBindingResolvers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ----------------------------------------------------------------- creation

GLProgramState* GLProgramState::create(GLProgram* glprogram)
{
    if (!glprogram) {
        log("GLProgramState::create: null program refused");
        return nullptr;
    }
    auto* state = new (std::nothrow) GLProgramState();
    if (!state)
        return nullptr;
    // init takes the state's own reference to the program. The state itself is autoreleased, so a
    // caller that wants to keep it must retain it.
    state->init(glprogram);
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram)
{
    // Goes through the state cache, unlike create, so callers asking for the same program can
    // receive the same state and see each other's values.
    GLProgramStateCache* cache = GLProgramStateCache::getInstance();
    return cache ? cache->getGLProgramState(glprogram) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName)
{
    // An unknown name gives null. The first use of the program cache builds the built-in programs
    // here.
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(glProgramName) : nullptr;
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture)
{
    // A texture with a separate alpha texture needs a shader that samples both. Three names have
    // such a counterpart; other names fall through unchanged.
    if (texture && texture->getAlphaTextureName() != 0) {
        if (glProgramName == "ShaderPositionTextureColor")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureColor");
        if (glProgramName == "ShaderPositionTextureColor_noMVP")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureColor_noMVP");
        // The grey replacement is the noMVP one because ShaderUIGrayScale itself is built with the
        // noMVP vertex shader; the plain variant would apply a different transform.
        if (glProgramName == "ShaderUIGrayScale")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureGray_noMVP");
    }
    return getOrCreateWithGLProgramName(glProgramName);
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                       const std::string& compileTimeDefines)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    if (!programs)
        return nullptr;
    // The defines are part of the key, so one pair of files can be registered as several programs:
    // "a.vert" and "b.frag" without defines give "a.vert+b.frag+".
    const std::string key = vertexShader + "+" + fragShader + "+" + compileTimeDefines;
    GLProgram* program = programs->getGLProgram(key);
    if (!program) {
        program = GLProgram::createWithFilenames(vertexShader, fragShader, compileTimeDefines);
        // A failed build is not registered, so the next call with the same names tries again.
        if (!program || !program->getProgram()) {
            log("GLProgramState::getOrCreateWithShaders: \"%s\" and \"%s\" do not build a program",
                vertexShader.c_str(), fragShader.c_str());
            return nullptr;
        }
        programs->addGLProgram(program, key);
    }
    // The program is shared through the cache, but the state is a new one on each call, so values
    // set on it do not reach other users of the same shaders.
    return create(program);
}

GLProgramState* GLProgramState::clone() const
{
    auto* copy = new (std::nothrow) GLProgramState();
    if (!copy)
        return nullptr;
    // Names, slots, texture units and the unit counter are copied together: the clone keeps the
    // units already given out and its next texture gets a free one. The program is shared, with a
    // reference of its own. The node binding is not carried over.
    copy->_uniformsByName = _uniformsByName;
    copy->_uniforms = _uniforms;
    copy->_attributes = _attributes;
    copy->_vertexAttribsFlags = _vertexAttribsFlags;
    copy->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
    copy->_textureUnitIndex = _textureUnitIndex;
    copy->_boundTextureUnits = _boundTextureUnits;
    copy->_autoBindings = _autoBindings;
    copy->_glprogram = _glprogram;
    if (_glprogram)
        _glprogram->retain();
    copy->autorelease();
    return copy;
}

GLProgramState::~GLProgramState()
{
    // The slots point at records inside the program, so they go before the reference that keeps
    // those records alive.
    _uniforms.clear();
    _attributes.clear();
    if (_glprogram)
        _glprogram->release();
}

bool GLProgramState::init(GLProgram* glprogram)
{
    // Needs a non-null program and overwrites the member without releasing it, so a state that
    // already has one must go through clearProgram first.
    _glprogram = glprogram;
    _glprogram->retain();
    // The records live in the program's maps; their addresses stay valid for
    // as long as the program keeps the entries.
    for (auto& attrib : _glprogram->getVertexAttribs())
        _attributes.emplace(attrib.first, VertexAttribValue(&attrib.second));
    for (auto& uniform : _glprogram->getUserUniforms()) {
        // Slots are keyed by location and names map to locations, so a lookup by name takes two
        // steps and both kinds of key reach the same slot.
        _uniforms[uniform.second.location] = UniformValue(&uniform.second, _glprogram);
        _uniformsByName[uniform.first] = uniform.second.location;
    }
    return true;
}

void GLProgramState::clearProgram()
{
    _uniforms.clear();
    _attributes.clear();
    if (_glprogram)
        _glprogram->release();
    // Null here lets init store the next program. With the node forgotten too, new auto-bindings
    // are merely recorded until setNodeBinding is called again.
    _glprogram = nullptr;
    _nodeBinding = nullptr;
    _textureUnitIndex = 1;
}

void GLProgramState::setGLProgram(GLProgram* glprogram)
{
    // Setting the current program again keeps the values, and a null one leaves the state as it
    // was. A real change discards the values set so far.
    if (glprogram == _glprogram)
        return;
    if (!glprogram) {
        log("GLProgramState::setGLProgram: null program refused");
        return;
    }
    clearProgram();
    init(glprogram);
    // The attribute flags belong to the old program's slots: look them up
    // again before the next use.
    _uniformAttributeValueDirty = true;
}

void GLProgramState::refreshBindings()
{
    if (!_uniformAttributeValueDirty || !_glprogram)
        return;
    // Looking up by name finds the program's present records, which matters when the program has
    // been rebuilt in place and pointers to the earlier ones no longer hold.
    for (const auto& entry : _uniformsByName) {
        auto it = _uniforms.find(entry.second);
        if (it == _uniforms.end())
            it = _uniforms.emplace(entry.second, UniformValue(nullptr, _glprogram)).first;
        it->second.setUniform(_glprogram->getUniform(entry.first));
    }
    // Counted afresh from zero, or bits of slots that are no longer used would survive. Enabled
    // attributes at indices 0 and 3 give 1 + 8 = 9; the modulo keeps the shift inside 32 bits.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttrib* attrib = _glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(attrib);
        if (entry.second.isEnabled() && attrib)
            _vertexAttribsFlags |= 1u << (attrib->index % 32);
    }
    _uniformAttributeValueDirty = false;
}

// A user uniform counts as soon as the program declares it, even if no value was ever set, because
// init makes its slot.
bool GLProgramState::feedsOnlyBuiltins()
{
    refreshBindings();
    return _uniforms.empty() && _vertexAttribsFlags == 0 && _autoBindings.empty();
}

// ----------------------------------------------------------------- applying

void GLProgramState::apply(const Mat4& modelView)
{
    // The program has to be current first, since GL writes uniforms to the program in use.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    refreshBindings();
    if (!_glprogram)
        return;
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    refreshBindings();
    // With no attribute in use the arrays enabled in GL are left as they are. Passing false skips
    // the enabling, for a caller that does it itself.
    if (_vertexAttribsFlags == 0)
        return;
    if (applyAttribFlags)
        GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& attribute : _attributes)
        attribute.second.apply();
}

// Expects the program to be in use already, as applyGLProgram leaves it.
void GLProgramState::applyUniforms()
{
    refreshBindings();
    for (auto& uniform : _uniforms)
        uniform.second.apply();
}

// ----------------------------------------------------------------- setting

VertexAttribValue* GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                                          GLboolean normalized, GLsizei stride, GLvoid* pointer)
{
    refreshBindings();
    auto it = _attributes.find(name);
    if (it == _attributes.end())
        return nullptr;
    it->second.setPointer(size, type, normalized, stride, pointer);
    // The flag is added by hand because refreshBindings has just run and will not count again
    // until the state is dirty. Without it applyAttributes could return before reaching this
    // attribute.
    if (VertexAttrib* attrib = it->second.getVertexAttrib())
        _vertexAttribsFlags |= 1u << (attrib->index % 32);
    return &it->second;
}

void GLProgramState::setVertexAttribCallback(const std::string& name,
                                             const std::function<void(VertexAttrib*)>& callback)
{
    refreshBindings();
    auto it = _attributes.find(name);
    if (it == _attributes.end())
        return;
    it->second.setCallback(callback);
    if (VertexAttrib* attrib = it->second.getVertexAttrib())
        _vertexAttribsFlags |= 1u << (attrib->index % 32);
}

// Null for a name the program did not declare. The slot belongs to this state and is gone once the
// program is changed.
UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    refreshBindings();
    auto byName = _uniformsByName.find(name);
    if (byName == _uniformsByName.end())
        return nullptr;
    auto it = _uniforms.find(byName->second);
    return it == _uniforms.end() ? nullptr : &it->second;
}

UniformValue* GLProgramState::getUniformValue(GLint location)
{
    refreshBindings();
    auto it = _uniforms.find(location);
    return it == _uniforms.end() ? nullptr : &it->second;
}

// KEY_TYPE picks the getUniformValue overload, by name or by location, so one macro serves both
// families. An unknown key is ignored without a log.
#define E2D_SET_UNIFORM(KEY_TYPE, NAME, VALUE_TYPE, CALL)                                                              \
    void GLProgramState::NAME(KEY_TYPE key, VALUE_TYPE value)                                                          \
    {                                                                                                                  \
        if (UniformValue* v = getUniformValue(key))                                                                    \
            v->CALL(value);                                                                                            \
    }
// Array form; size is narrowed to GLsizei, so it must fit in an int.
#define E2D_SET_UNIFORM_V(KEY_TYPE, NAME, ELEMENT, CALL)                                                               \
    void GLProgramState::NAME(KEY_TYPE key, ssize_t size, const ELEMENT* pointer)                                      \
    {                                                                                                                  \
        if (UniformValue* v = getUniformValue(key))                                                                    \
            v->CALL(static_cast<GLsizei>(size), pointer);                                                              \
    }

// Each line expands to a whole function definition, hence no semicolons.
E2D_SET_UNIFORM(const std::string&, setUniformInt, int, setInt)
E2D_SET_UNIFORM(const std::string&, setUniformFloat, float, setFloat)
E2D_SET_UNIFORM(const std::string&, setUniformVec2, const Vec2&, setVec2)
E2D_SET_UNIFORM(const std::string&, setUniformVec3, const Vec3&, setVec3)
E2D_SET_UNIFORM(const std::string&, setUniformVec4, const Vec4&, setVec4)
E2D_SET_UNIFORM(const std::string&, setUniformMat4, const Mat4&, setMat4)
E2D_SET_UNIFORM(const std::string&, setUniformCallback, const std::function<void(GLProgram*, Uniform*)>&, setCallback)
E2D_SET_UNIFORM_V(const std::string&, setUniformFloatv, float, setFloatv)
E2D_SET_UNIFORM_V(const std::string&, setUniformVec2v, Vec2, setVec2v)
E2D_SET_UNIFORM_V(const std::string&, setUniformVec3v, Vec3, setVec3v)
E2D_SET_UNIFORM_V(const std::string&, setUniformVec4v, Vec4, setVec4v)
E2D_SET_UNIFORM(GLint, setUniformInt, int, setInt)
E2D_SET_UNIFORM(GLint, setUniformFloat, float, setFloat)
E2D_SET_UNIFORM(GLint, setUniformVec2, const Vec2&, setVec2)
E2D_SET_UNIFORM(GLint, setUniformVec3, const Vec3&, setVec3)
E2D_SET_UNIFORM(GLint, setUniformVec4, const Vec4&, setVec4)
E2D_SET_UNIFORM(GLint, setUniformMat4, const Mat4&, setMat4)
E2D_SET_UNIFORM(GLint, setUniformCallback, const std::function<void(GLProgram*, Uniform*)>&, setCallback)
E2D_SET_UNIFORM_V(GLint, setUniformFloatv, float, setFloatv)
E2D_SET_UNIFORM_V(GLint, setUniformVec2v, Vec2, setVec2v)
E2D_SET_UNIFORM_V(GLint, setUniformVec3v, Vec3, setVec3v)
E2D_SET_UNIFORM_V(GLint, setUniformVec4v, Vec4, setVec4v)

#undef E2D_SET_UNIFORM
#undef E2D_SET_UNIFORM_V

int GLProgramState::textureUnitFor(const std::string& name)
{
    // A name keeps its unit for later calls. With the counter at 1, a first name gets 1, a second
    // gets 2, and setting the first again still gives 1.
    auto it = _boundTextureUnits.find(name);
    if (it != _boundTextureUnits.end())
        return it->second;
    // kMaxTextureUnit itself can still be given out; after that new names get -1, while names that
    // already have a unit go on working.
    if (_textureUnitIndex > kMaxTextureUnit) {
        log("GLProgramState::setUniformTexture: no texture unit left for \"%s\" (units end at %d)", name.c_str(),
            kMaxTextureUnit);
        return -1;
    }
    const int unit = _textureUnitIndex++;
    _boundTextureUnits[name] = unit;
    return unit;
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture)
{
    // The uniform is looked up before a unit is claimed, so a name the program lacks does not use
    // one up.
    UniformValue* v = getUniformValue(name);
    if (!v)
        return;
    const int unit = textureUnitFor(name);
    if (unit >= 0)
        v->setTexture(texture, unit);
}

void GLProgramState::setUniformTexture(GLint location, Texture2D* texture)
{
    UniformValue* v = getUniformValue(location);
    // The unit is filed under the uniform's name, so setting a texture by location and by name
    // ends at the same unit. That takes a record to read the name from.
    if (!v || !v->getUniform())
        return;
    const int unit = textureUnitFor(v->getUniform()->name);
    if (unit >= 0)
        v->setTexture(texture, unit);
}

int GLProgramState::getTextureUnit(const std::string& name) const
{
    auto it = _boundTextureUnits.find(name);
    return it == _boundTextureUnits.end() ? -1 : it->second;
}

// ------------------------------------------------------------ auto-binding

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding)
{
    // A second binding for the same uniform replaces the first. Without a node it just waits here
    // until setNodeBinding asks the resolvers.
    _autoBindings[uniformName] = autoBinding;
    if (_nodeBinding)
        askResolvers(this, _nodeBinding, uniformName, autoBinding);
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding)
{
    // Asks once with the node bound now and records nothing, so a later setNodeBinding does not
    // repeat it.
    askResolvers(this, _nodeBinding, uniformName, autoBinding);
}

void GLProgramState::setNodeBinding(Node* node)
{
    // The node is not retained, so it must outlive its use here or be replaced. Resolvers must not
    // add auto-bindings to this state during the loop, which walks that same map.
    _nodeBinding = node;
    for (const auto& entry : _autoBindings)
        askResolvers(this, _nodeBinding, entry.first, entry.second);
}

} // namespace e2d
