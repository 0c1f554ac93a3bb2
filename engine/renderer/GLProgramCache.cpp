/*
 * Builds the built-in shader programs from a table indexed by type number and keeps them, with
 * programs added by others, in a name map that holds one reference per entry. getInstance creates
 * the object, and init loads the table before it subscribes to the two reload events. A reload
 * resets and refills the registered object instead of replacing it, so pointers held elsewhere
 * stay usable. Beside the instance sits a process-wide store of linked GL programs keyed by source
 * text, which loadDefaultGLProgram consults before compiling and which outlives destroyInstance.
 */
#include "renderer/GLProgramCache.h"

#include "base/Log.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/shaders/BuiltinShaders.h"

#include <cstdio>
#include <new>

namespace e2d {

namespace {

GLProgramCache* s_sharedGLProgramCache = nullptr;

// Gates both directions: while false, loading neither looks in the store nor marks programs for
// it, and keepLinkedProgram refuses what it is offered.
bool s_keepLinkedPrograms = false;

// Linked built-in programs by their sources (type, vertex and fragment text).
std::unordered_multimap<std::string, GLuint>& keptPrograms()
{
    // A multimap, since a program that outlives its cache and its twin from the next cache have
    // equal sources, and both may end up here.
    static std::unordered_multimap<std::string, GLuint> kept;
    return kept;
}

struct BuiltinProgram {
    const char* name;
    // Address of the source pointer, not the text itself; loadDefaultGLProgram dereferences it
    // when it builds the program.
    const char* const* vertex;
    const char* const* fragment;
};

using namespace shaders;

// Row order must follow the type enum, because the type number is the index. An extra row does not
// compile, but a missing one leaves null pointers at the end that loading would dereference.
const BuiltinProgram kBuiltinPrograms[GLProgramCache::kTypeMax] = {
    {"ShaderPositionTextureColor", &kPositionTextureColorVert, &kPositionTextureColorFrag},
    {"ShaderPositionTextureColor_noMVP", &kPositionTextureColorNoMVPVert, &kPositionTextureColorFrag},
    {"ShaderPositionTextureColorAlphaTest", &kPositionTextureColorVert, &kPositionTextureColorAlphaTestFrag},
    {"ShaderPositionTextureColorAlphaTest_NoMV", &kPositionTextureColorNoMVPVert, &kPositionTextureColorAlphaTestFrag},
    {"ShaderPositionColor", &kPositionColorVert, &kPositionColorFrag},
    {"ShaderPositionColorTexAsPointsize", &kPositionColorTexAsPointsizeVert, &kPositionColorFrag},
    {"ShaderPositionColor_noMVP", &kPositionTextureColorNoMVPVert, &kPositionColorFrag},
    {"ShaderPositionTexture", &kPositionTextureVert, &kPositionTextureFrag},
    {"ShaderPositionTexture_uColor", &kPositionTextureVert, &kPositionTextureUColorFrag},
    {"ShaderPositionTextureA8Color", &kPositionTextureColorVert, &kPositionTextureA8ColorFrag},
    {"ShaderPosition_uColor", &kPositionUColorVert, &kPositionColorFrag},
    {"ShaderPositionLengthTextureColor", &kPositionColorLengthTextureVert, &kPositionColorLengthTextureFrag},
    {"ShaderLabelDFNormal", &kPositionTextureColorVert, &kLabelDistanceFieldNormalFrag},
    {"ShaderLabelDFGlow", &kPositionTextureColorVert, &kLabelDistanceFieldGlowFrag},
    {"ShaderUIGrayScale", &kPositionTextureColorNoMVPVert, &kGrayLuminanceFrag},
    {"ShaderLabelNormal", &kPositionTextureColorVert, &kLabelNormalFrag},
    {"ShaderLabelOutline", &kPositionTextureColorVert, &kLabelOutlineFrag},
    {"Shader3DPosition", &k3DPositionTextureVert, &k3DColorFrag},
    {"Shader3DPositionTexture", &k3DPositionTextureVert, &k3DColorTextureFrag},
    {"Shader3DSkinPositionTexture", &k3DSkinPositionTextureVert, &k3DColorTextureFrag},
    {"Shader3DPositionNormal", &k3DPositionNormalTextureVert, &k3DColorNormalFrag},
    {"Shader3DPositionNormalTexture", &k3DPositionNormalTextureVert, &k3DColorNormalTextureFrag},
    {"Shader3DSkinPositionNormalTexture", &k3DSkinPositionNormalTextureVert, &k3DColorNormalTextureFrag},
    {"Shader3DPositionBumpedNormalTexture", &k3DPositionNormalTextureVert, &k3DColorNormalTextureFrag},
    {"Shader3DSkinPositionBumpedNormalTexture", &k3DSkinPositionNormalTextureVert, &k3DColorNormalTextureFrag},
    {"Shader3DParticleTexture", &k3DParticleVert, &k3DParticleTextureFrag},
    {"Shader3DParticleColor", &k3DParticleVert, &k3DParticleColorFrag},
    {"Shader3DSkybox", &k3DSkyboxVert, &k3DSkyboxFrag},
    {"Shader3DTerrain", &k3DTerrainVert, &k3DTerrainFrag},
    {"ShaderCameraClear", &kCameraClearVert, &kCameraClearFrag},
    {"#ShaderETC1ASPositionTextureColor", &kPositionTextureColorVert, &kETC1ASPositionTextureColorFrag},
    {"#ShaderETC1ASPositionTextureColor_noMVP", &kPositionTextureColorNoMVPVert, &kETC1ASPositionTextureColorFrag},
    {"#ShaderETC1ASPositionTextureGray", &kPositionTextureColorVert, &kETC1ASPositionTextureGrayFrag},
    {"#ShaderETC1ASPositionTextureGray_noMVP", &kPositionTextureColorNoMVPVert, &kETC1ASPositionTextureGrayFrag},
    {"ShaderLayerRadialGradient", &kLayerRadialGradientVert, &kLayerRadialGradientFrag},
    {"Shader_mabi", &kPositionTextureColorNoMVPVert, &kGrayLuminanceFrag},
    {"Shader_shihua", &kPositionTextureColorNoMVPVert, &kGrayPetrifiedFrag},
};

// The skinning palette alone takes 180 vertex uniform vectors; GLES 2 only
// promises 128, so a small GPU may refuse to link these.
constexpr int kSkinningUniformVectors = 60 * 3 + 16;

// Covers types 19, 22 and 24, which are not contiguous, so a range test would not do. The answer
// affects the uniform warning, not how the program is built.
bool isSkinningType(int type)
{
    return type == GLProgramCache::kType3DSkinPositionTex || type == GLProgramCache::kType3DSkinPositionNormalTex ||
           type == GLProgramCache::kType3DSkinPositionBumpedNormalTex;
}

} // namespace

const char* GLProgramCache::nameForType(int type)
{
    return type >= 0 && type < kTypeMax ? kBuiltinPrograms[type].name : nullptr;
}

GLProgramCache* GLProgramCache::getInstance()
{
    if (!s_sharedGLProgramCache) {
        // Null comes back only when this allocation fails, and the next call then tries again.
        // init compiles shaders, so the first call needs a current GL context.
        s_sharedGLProgramCache = new (std::nothrow) GLProgramCache();
        if (s_sharedGLProgramCache)
            s_sharedGLProgramCache->init();
    }
    return s_sharedGLProgramCache;
}

void GLProgramCache::destroyInstance()
{
    // Gives up the singleton's reference. A program that somebody else has retained survives this,
    // and the next getInstance builds a fresh cache.
    if (s_sharedGLProgramCache) {
        s_sharedGLProgramCache->release();
        s_sharedGLProgramCache = nullptr;
    }
}

void GLProgramCache::setKeepLinkedPrograms(bool keep)
{
    s_keepLinkedPrograms = keep;
    if (keep)
        return;
    // Deletes just the programs waiting in the store; those taken out by a load belong to their
    // GLProgram objects and are untouched.
    for (const auto& entry : keptPrograms())
        GL::deleteProgram(entry.second);
    keptPrograms().clear();
}

bool GLProgramCache::keepsLinkedPrograms()
{
    return s_keepLinkedPrograms;
}

size_t GLProgramCache::keptLinkedPrograms()
{
    return keptPrograms().size();
}

bool GLProgramCache::keepLinkedProgram(const std::string& sources, GLuint program)
{
    // True passes ownership of the GL program to the store, until a later load takes it out or
    // keeping is turned off. Without sources it could not be matched to a type again, and 0 is no
    // program in GL.
    if (!s_keepLinkedPrograms || sources.empty() || program == 0)
        return false;
    keptPrograms().emplace(sources, program);
    return true;
}

GLProgramCache::~GLProgramCache()
{
    // Listeners go first, while the retained dispatcher is sure to exist. If there was no
    // dispatcher at init, no listener was made and there is nothing to undo.
    if (_dispatcher) {
        _dispatcher->removeEventListener(_lightsListener);
        _dispatcher->removeEventListener(_recreatedListener);
        _dispatcher->release();
    }
    for (auto& entry : _programs)
        if (entry.second)
            entry.second->release();
}

bool GLProgramCache::init()
{
    loadDefaultGLPrograms();
    listenForReloads();
    return true;
}

// Meant to run once per cache: a second run would retain the dispatcher again and overwrite the
// listener pointers that the destructor needs.
void GLProgramCache::listenForReloads()
{
    EventDispatcher* dispatcher = RenderEnvironment::eventDispatcher();
    if (!dispatcher)
        return;
    _dispatcher = dispatcher;
    _dispatcher->retain();
    _lightsListener = EventListenerCustom::create("config_file_loaded",
                                                  [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
    _dispatcher->addEventListenerWithFixedPriority(_lightsListener, -1);
    // A lost and recreated GL context took every program with it.
    _recreatedListener =
        EventListenerCustom::create("event_renderer_recreated", [this](EventCustom*) { reloadDefaultGLPrograms(); });
    _dispatcher->addEventListenerWithFixedPriority(_recreatedListener, -1);
}

std::string GLProgramCache::makeLightDefines()
{
    // The fixed text is under 100 characters and three ints add at most 33, so 256 bytes cannot
    // truncate a define.
    char defines[256];
    std::snprintf(defines, sizeof(defines),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n"
                  "\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  RenderEnvironment::getMaxSupportDirLightInShader(),
                  RenderEnvironment::getMaxSupportPointLightInShader(),
                  RenderEnvironment::getMaxSupportSpotLightInShader());
    return defines;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    for (int step = 0; step < kTypeMax; ++step) {
        // The particle colour program is built before the textured one.
        int type = step;
        // Step 25 builds type 26 and step 26 builds type 25; other steps build their own number.
        if (step == kType3DParticleTex)
            type = kType3DParticleColor;
        else if (step == kType3DParticleColor)
            type = kType3DParticleTex;
        auto* program = new (std::nothrow) GLProgram();
        if (!program)
            continue;
        loadDefaultGLProgram(program, type);
        const char* name = kBuiltinPrograms[type].name;
        // A name already present wins, so calling this again keeps the registered objects and
        // drops the new ones. The entry is made whether or not the link succeeded, since
        // loadDefaultGLProgram reports nothing back.
        if (_programs.find(name) == _programs.end())
            _programs[name] = program; // takes the construction reference
        else
            program->release();
    }
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type)
{
    if (!program || type < 0 || type >= kTypeMax)
        return;
    const BuiltinProgram& entry = kBuiltinPrograms[type];
    std::string vertex = *entry.vertex;
    std::string fragment = *entry.fragment;
    // Types 20 to 24 have array sizes or loops that depend on the light counts, so the current
    // counts are put in front of both sources.
    if (type >= kType3DPositionNormal && type <= kType3DSkinPositionBumpedNormalTex) {
        std::string defines = makeLightDefines();
        // Types 21 and 23 share the same two source texts; this define is what makes 23 a
        // different program.
        if (type >= kType3DPositionBumpedNormalTex)
            defines += "\n#define USE_NORMAL_MAPPING 1 \n";
        vertex = defines + vertex;
        fragment = defines + fragment;
    }
    if (isSkinningType(type)) {
        // A GPU offering 128 vectors is below 196 and gets the warning, but the build still goes
        // ahead.
        const int available = RenderEnvironment::getMaxVertexUniformVectors();
        if (available < kSkinningUniformVectors)
            log("GLProgramCache: \"%s\" needs about %d vertex uniform vectors, the GPU offers %d; it may not link",
                entry.name, kSkinningUniformVectors, available);
    }
    std::string sources;
    if (s_keepLinkedPrograms) {
        // The type keeps rows with equal text apart, such as 14 and 35, and the NUL, which cannot
        // occur inside either text, marks where the vertex source ends. The light defines are part
        // of the text, so changed counts miss the old entry.
        sources = std::to_string(type) + '\n' + vertex + '\0' + fragment;
        auto kept = keptPrograms().find(sources);
        if (kept != keptPrograms().end()) {
            const GLuint name = kept->second;
            // Taken out before use, so that one GL program does not serve two GLProgram objects.
            keptPrograms().erase(kept);
            if (program->initWithLinkedProgram(name)) {
                program->updateUniforms();
                program->setLinkedSources(std::move(sources));
                return;
            }
        }
    }
    program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    // An attribute binding takes effect at the next link, so this has to stand between compiling
    // and link().
    if (type == kTypePosition_uColor)
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    program->link();
    program->updateUniforms();
    // The sources are the key under which the program can later be stored; one without a GL
    // program gets none.
    if (s_keepLinkedPrograms && program->getProgram() != 0)
        program->setLinkedSources(std::move(sources));
}

void GLProgramCache::reloadType(int type)
{
    // Indexes the table unchecked, so callers must pass a valid type.
    GLProgram* program = getGLProgram(kBuiltinPrograms[type].name);
    if (!program) {
        log("GLProgramCache: cannot rebuild \"%s\": it is no longer registered", kBuiltinPrograms[type].name);
        return;
    }
    program->reset();
    loadDefaultGLProgram(program, type);
}

void GLProgramCache::reloadDefaultGLPrograms()
{
    for (int type = 0; type <= kTypeLayerRadialGradient; ++type)
        reloadType(type);
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    // The same range that receives light defines in loadDefaultGLProgram; a lit type added outside
    // it would keep its old counts.
    for (int type = kType3DPositionNormal; type <= kType3DSkinPositionBumpedNormalTex; ++type)
        reloadType(type);
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key)
{
    // The pointer is borrowed: a caller that keeps it beyond the entry's life must retain it.
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Adding the same program again must stop here, because the release below could drop its
        // last reference before the retain.
        if (it->second == program)
            return;
        if (it->second)
            it->second->release();
        _programs.erase(it);
    }
    if (!program) {
        log("GLProgramCache::addGLProgram: null program for key \"%s\" refused", key.c_str());
        return;
    }
    program->retain();
    _programs[key] = program;
}

} // namespace e2d
