/*
 * Builds a material from a property tree or from one ready program state. Loading walks the tree
 * downwards, from techniques to passes to the shader, whose plain properties become uniforms and
 * whose sampler blocks become textures on the pass's program state. Render state blocks go
 * property by property into the state block of the material or pass. A technique or pass that
 * fails does not fail the material, which can therefore load with parts left out. The first
 * technique loaded is the current one until setTechnique picks another.
 */
#include "renderer/Material.h"

#include "base/Log.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgramState.h"
#include "renderer/Properties.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

namespace e2d {

namespace {

Material::TextureLoader& materialTextureLoader()
{
    static Material::TextureLoader loader;
    return loader;
}

// Without an installed loader a sampler gets a texture of its own.
Texture2D* materialLoadTextureAlone(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(path) : std::string();
    if (fullPath.empty())
        return nullptr;
    auto* image = new (std::nothrow) Image();
    if (!image)
        return nullptr;
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new (std::nothrow) Texture2D();
        if (texture && texture->initWithImage(image->getTextureSource())) {
            // The texture belongs to the autorelease pool from here, so whoever keeps it must
            // retain it.
            texture->autorelease();
        } else if (texture) {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

std::string materialUpper(const char* text)
{
    std::string upper = text ? text : "";
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The GL constant named by a sampler value; the fallback (with a log line)
// for a name outside the table.
GLenum materialGLEnum(const char* key, const char* value, GLenum fallback, const std::string& material)
{
    static const struct {
        const char* name;
        GLenum value;
    } kNames[] = {
        {"REPEAT", GL_REPEAT},
        {"CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE},
        {"NEAREST", GL_NEAREST},
        {"LINEAR", GL_LINEAR},
        {"NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
        {"LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
        {"NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
        {"LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
    };
    const std::string upper = materialUpper(value);
    const bool wrap = std::strncmp(key, "wrap", 4) == 0;
    const bool mag = std::strcmp(key, "magFilter") == 0;
    for (const auto& n : kNames) {
        if (upper != n.name)
            continue;
        // A name counts only where it suits the key: wrap names for wrapS and wrapT, filter names
        // for the filters, and no mipmap filter for magFilter. So magFilter "linear_mipmap_linear"
        // matches an entry but is refused here, and the call ends with the log line and the
        // fallback.
        const bool isWrap = n.value == GL_REPEAT || n.value == GL_CLAMP_TO_EDGE;
        const bool isMipmap = n.value != GL_NEAREST && n.value != GL_LINEAR && !isWrap;
        if (wrap == isWrap && !(mag && isMipmap))
            return n.value;
    }
    log("Material \"%s\": sampler %s \"%s\" is not a known value; using the default", material.c_str(), key, value);
    return fallback;
}

} // namespace

void Material::setTextureLoader(TextureLoader loader)
{
    // This affects samplers loaded from now on; an empty loader brings back
    // materialLoadTextureAlone.
    materialTextureLoader() = std::move(loader);
}

// ------------------------------------------------------------------ create

Material* Material::createWithFilename(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(path) : std::string();
    if (fullPath.empty()) {
        log("Material: \"%s\" not found", path.c_str());
        return nullptr;
    }
    return initAutoreleased(new (std::nothrow) Material(),
                            [&](Material* made) { return made->initWithFile(fullPath); });
}

Material* Material::createWithProperties(Properties* materialProperties)
{
    return initAutoreleased(new (std::nothrow) Material(),
                            [&](Material* made) { return made->initWithProperties(materialProperties); });
}

Material* Material::createWithGLStateProgram(GLProgramState* programState)
{
    return initAutoreleased(new (std::nothrow) Material(),
                            [&](Material* made) { return made->initWithProgramState(programState); });
}

bool Material::initWithProgramState(GLProgramState* programState)
{
    Technique* technique = Technique::createWithGLProgramState(this, programState);
    if (!technique)
        return false;
    _techniques.pushBack(technique);
    _currentTechnique = technique;
    return true;
}

bool Material::initWithFile(const std::string& fullPath)
{
    // The tree is freed on every return, so the pointer taken from it below is valid only during
    // the load.
    std::unique_ptr<Properties> tree(Properties::createNonRefCounted(fullPath));
    if (!tree) {
        log("Material: \"%s\" could not be read", fullPath.c_str());
        return false;
    }
    Properties* materialProperties = tree.get();
    // A root without a namespace is just the container, so its first child is taken as the
    // material; a named root is the material itself. Further materials in the same file are not
    // read.
    if (materialProperties->getNamespace()[0] == '\0')
        materialProperties = materialProperties->getNextNamespace();
    if (!materialProperties) {
        log("Material: \"%s\" holds no material", fullPath.c_str());
        return false;
    }
    return loadFromProperties(materialProperties);
}

bool Material::initWithProperties(Properties* materialProperties)
{
    if (!materialProperties) {
        log("Material: no property tree given");
        return false;
    }
    return loadFromProperties(materialProperties);
}

// -------------------------------------------------------------------- load

bool Material::loadFromProperties(Properties* materialProperties)
{
    _materialName = materialProperties->getId();
    // The tree may have been walked before, so the cursor goes back to the start first. Blocks
    // with other names are passed over, and a tree without techniques still gives true.
    materialProperties->rewind();
    while (Properties* space = materialProperties->getNextNamespace()) {
        const char* name = space->getNamespace();
        if (std::strcmp(name, "technique") == 0)
            loadTechnique(space);
        else if (std::strcmp(name, "renderState") == 0)
            loadRenderState(this, space);
    }
    return true;
}

bool Material::loadTechnique(Properties* techniqueProperties)
{
    Technique* technique = Technique::create(this);
    if (!technique)
        return false;
    // The technique joins the material before its passes are read, so it stays even if one of them
    // fails.
    _techniques.pushBack(technique);
    if (!_currentTechnique)
        _currentTechnique = technique;
    technique->setName(techniqueProperties->getId());

    techniqueProperties->rewind();
    while (Properties* space = techniqueProperties->getNextNamespace()) {
        const char* name = space->getNamespace();
        if (std::strcmp(name, "pass") == 0)
            loadPass(technique, space);
        else if (std::strcmp(name, "renderState") == 0)
            // A technique's settings land on the material's block.
            loadRenderState(this, space);
    }
    return true;
}

bool Material::loadPass(Technique* technique, Properties* passProperties)
{
    Pass* pass = Pass::create(technique);
    if (!pass)
        return false;
    // The pass is added before its blocks are read and stays in the technique when one fails. An
    // unknown block stops the reading: with shader, other and renderState in that order, the
    // shader is applied and the render state is never reached.
    technique->addPass(pass);

    passProperties->rewind();
    while (Properties* space = passProperties->getNextNamespace()) {
        const char* name = space->getNamespace();
        if (std::strcmp(name, "shader") == 0) {
            loadShader(pass, space);
        } else if (std::strcmp(name, "renderState") == 0) {
            loadRenderState(pass, space);
        } else {
            log("Material \"%s\": \"%s\" in a pass ends the pass", _materialName.c_str(), name);
            return false;
        }
    }
    return true;
}

bool Material::loadShader(Pass* pass, Properties* shaderProperties)
{
    const char* vertexShader = shaderProperties->getString("vertexShader", nullptr);
    const char* fragmentShader = shaderProperties->getString("fragmentShader", nullptr);
    const char* defines = shaderProperties->getString("defines", "");
    if (!vertexShader || !fragmentShader) {
        log("Material \"%s\": shader without both vertexShader and fragmentShader; the pass has no program",
            _materialName.c_str());
        return false;
    }
    GLProgramState* programState = GLProgramState::getOrCreateWithShaders(vertexShader, fragmentShader, defines);
    if (!programState)
        return false;
    pass->setGLProgramState(programState);

    shaderProperties->rewind();
    while (const char* property = shaderProperties->getNextProperty()) {
        // These three choose the program itself; each other property is taken as a uniform of that
        // name.
        if (std::strcmp(property, "defines") != 0 && std::strcmp(property, "vertexShader") != 0 &&
            std::strcmp(property, "fragmentShader") != 0)
            loadUniform(programState, shaderProperties, property);
    }
    while (Properties* space = shaderProperties->getNextNamespace()) {
        if (std::strcmp(space->getNamespace(), "sampler") == 0)
            loadSampler(programState, space);
    }
    return true;
}

bool Material::loadUniform(GLProgramState* programState, Properties* properties, const char* uniformName)
{
    const std::string name = uniformName;
    // The type of the value in the tree picks the setter, not the type declared in the shader:
    // VECTOR3 goes to setUniformVec3 and NUMBER goes in as a float.
    switch (properties->getType(uniformName)) {
    case Properties::NUMBER:
        programState->setUniformFloat(name, properties->getFloat(uniformName));
        break;
    case Properties::VECTOR2: {
        Vec2 v;
        properties->getVec2(uniformName, &v);
        programState->setUniformVec2(name, v);
        break;
    }
    case Properties::VECTOR3: {
        Vec3 v;
        properties->getVec3(uniformName, &v);
        programState->setUniformVec3(name, v);
        break;
    }
    case Properties::VECTOR4: {
        Vec4 v;
        properties->getVec4(uniformName, &v);
        programState->setUniformVec4(name, v);
        break;
    }
    case Properties::MATRIX: {
        Mat4 m;
        properties->getMat4(uniformName, &m);
        programState->setUniformMat4(name, m);
        break;
    }
    default: {
        // A value of no numeric type handled above is taken as the name of an auto-binding, which
        // is recorded on the state instead of a value.
        const char* value = properties->getString(uniformName, "");
        programState->setParameterAutoBinding(name, value ? value : "");
        break;
    }
    }
    return true;
}

bool Material::loadSampler(GLProgramState* programState, Properties* samplerProperties)
{
    const char* path = samplerProperties->getString("path", nullptr);
    if (!path || !*path) {
        log("Material \"%s\": sampler \"%s\" has no path", _materialName.c_str(), samplerProperties->getId());
        return false;
    }
    const TextureLoader& loader = materialTextureLoader();
    Texture2D* texture = loader ? loader(path) : materialLoadTextureAlone(path);
    if (!texture) {
        log("Material \"%s\": sampler \"%s\" texture \"%s\" did not load", _materialName.c_str(),
            samplerProperties->getId(), path);
        return false;
    }

    // Mipmaps are made before a mipmap filter is set, as GL treats a texture with such a filter
    // but no full mipmap chain as incomplete. The default follows: "true" in any letter case
    // without a minFilter gives GL_LINEAR_MIPMAP_NEAREST, anything else GL_LINEAR.
    const bool mipmap = materialUpper(samplerProperties->getString("mipmap", "false")) == "TRUE";
    if (mipmap)
        texture->generateMipmap();
    const GLenum defaultMin = mipmap ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    // A missing key yields fallbackName, which is in the table and so gives the default without a
    // log line; fallback serves when a written value is not accepted.
    auto read = [&](const char* key, const char* fallbackName, GLenum fallback) {
        return materialGLEnum(key, samplerProperties->getString(key, fallbackName), fallback, _materialName);
    };
    Texture2D::TexParams params;
    params.wrapS = read("wrapS", "CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE);
    params.wrapT = read("wrapT", "CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE);
    params.minFilter = read("minFilter", mipmap ? "LINEAR_MIPMAP_NEAREST" : "LINEAR", defaultMin);
    params.magFilter = read("magFilter", "LINEAR", GL_LINEAR);
    // Parameters belong to the texture object, so other users of the same texture get them too.
    texture->setTexParameters(params);

    // The id of the sampler block is the uniform's name.
    programState->setUniformTexture(samplerProperties->getId(), texture);
    return true;
}

bool Material::loadRenderState(RenderState* renderState, Properties* properties)
{
    StateBlock* block = renderState->getStateBlock();
    if (!block)
        return false;
    properties->rewind();
    while (const char* property = properties->getNextProperty())
        block->setState(property, properties->getString(property, ""));
    return true;
}

// -------------------------------------------------------------- techniques

Material* Material::clone() const
{
    auto* material = new (std::nothrow) Material();
    if (!material)
        return nullptr;
    copyTo(material);
    for (Technique* technique : _techniques) {
        Technique* copy = technique->clone();
        if (!copy)
            continue;
        copy->setParent(material);
        material->_techniques.pushBack(copy);
    }
    // The current technique is looked up by name among the copies, because the source's pointer
    // refers to the source's own technique. If no copy has that name, the lookup gives null.
    if (_currentTechnique)
        material->_currentTechnique = material->getTechniqueByName(_currentTechnique->getName());
    material->autorelease();
    return material;
}

Technique* Material::getTechniqueByIndex(ssize_t index) const
{
    // With two techniques, 0 and 1 are valid, while -1 and 2 give null.
    if (index < 0 || index >= getTechniqueCount())
        return nullptr;
    return _techniques.at(static_cast<size_t>(index));
}

Technique* Material::getTechniqueByName(const std::string& name) const
{
    // The first match wins, so a later technique with the same name is not found here.
    for (Technique* technique : _techniques)
        if (technique->getName() == name)
            return technique;
    return nullptr;
}

void Material::addTechnique(Technique* technique)
{
    // Adding does not choose: the current technique stays as it is, even when it is still null.
    if (technique)
        _techniques.pushBack(technique);
}

Technique* Material::setTechnique(const std::string& techniqueName)
{
    Technique* technique = getTechniqueByName(techniqueName);
    // An unknown name keeps the current technique, and the null result tells the caller.
    if (technique)
        _currentTechnique = technique;
    return technique;
}

} // namespace e2d
