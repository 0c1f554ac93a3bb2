#pragma once
// The process-wide registry of linked programs by name. On first use it
// builds the 37 built-in programs; others may be registered under any key.
// Built-in programs are rebuilt in place (same objects, new GL programs) when
// the GL context is recreated, and the lit ones when light counts change.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

namespace e2d {

class EventDispatcher;
class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
public:
    enum {
        kTypePositionTextureColor,
        kTypePositionTextureColor_noMVP,
        kTypePositionTextureColorAlphaTest,
        kTypePositionTextureColorAlphaTestNoMV,
        kTypePositionColor,
        kTypePositionColorTextureAsPointsize,
        kTypePositionColor_noMVP,
        kTypePositionTexture,
        kTypePositionTexture_uColor,
        kTypePositionTextureA8Color,
        kTypePosition_uColor,
        kTypePositionLengthTexureColor,
        kTypeLabelDistanceFieldNormal,
        kTypeLabelDistanceFieldGlow,
        kTypeUIGrayScale,
        kTypeLabelNormal,
        kTypeLabelOutline,
        kType3DPosition,
        kType3DPositionTex,
        kType3DSkinPositionTex,
        kType3DPositionNormal,
        kType3DPositionNormalTex,
        kType3DSkinPositionNormalTex,
        kType3DPositionBumpedNormalTex,
        kType3DSkinPositionBumpedNormalTex,
        kType3DParticleTex,
        kType3DParticleColor,
        kType3DSkyBox,
        kType3DTerrain,
        kTypeCameraClear,
        kTypeETC1ASPositionTextureColor,
        kTypeETC1ASPositionTextureColor_noMVP,
        kTypeETC1ASPositionTextureGray,
        kTypeETC1ASPositionTextureGray_noMVP,
        kTypeLayerRadialGradient,
        kTypeMabi,
        kTypeShihua,
        kTypeMax,
    };

    // Name of a built-in type; null outside 0..36.
    static const char* nameForType(int type);

    static GLProgramCache* getInstance();
    static void destroyInstance();

    // A test program starts and ends a director hundreds of times on one GL
    // context, and linking the built-in programs for each costs more than
    // most of its tests. With keeping on, a built-in program object that goes
    // (with its cache or after it) leaves its GL program in a process-wide
    // store, by its sources; a later cache takes it from there (uniforms set
    // back to zero) instead of compiling and linking again. Only for a GL
    // context that lives as long as the process and is current whenever
    // programs come or go. Turning it off deletes what the store holds (on
    // the current context).
    static void setKeepLinkedPrograms(bool keep);
    static bool keepsLinkedPrograms();
    // How many linked programs the store holds now.
    static size_t keptLinkedPrograms();
    // Files `program`, linked from `sources`, in the store; false (the caller
    // deletes it) while keeping is off.
    static bool keepLinkedProgram(const std::string& sources, GLuint program);

    bool init();
    void loadDefaultGLPrograms();
    void loadDefaultGLProgram(GLProgram* program, int type);
    // Called when the GL context was recreated: rebuilds types 0..34.
    void reloadDefaultGLPrograms();
    // Called when the configured light counts change: rebuilds types 20..24.
    void reloadDefaultGLProgramsRelativeToLights();

    GLProgram* getGLProgram(const std::string& key);
    void addGLProgram(GLProgram* program, const std::string& key);
    size_t size() const { return _programs.size(); }

    static std::string makeLightDefines();

protected:
    GLProgramCache() = default;
    ~GLProgramCache() override;

private:
    void reloadType(int type);
    void listenForReloads();

    std::unordered_map<std::string, GLProgram*> _programs;
    // Held so the listeners can be taken out again when the cache goes;
    // otherwise an event after destroyInstance would call into freed memory.
    EventDispatcher* _dispatcher = nullptr;
    EventListenerCustom* _lightsListener = nullptr;
    EventListenerCustom* _recreatedListener = nullptr;
};

} // namespace e2d
