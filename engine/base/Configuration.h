#pragma once
// What the GL driver can do, plus a small map of build and driver facts. No
// configuration file is read: the map holds only the "e2d." keys stored by
// init and the "gl." keys stored by gatherGPUInfo, so any other key a caller
// asks for yields that caller's default. Capability getters report false
// (and 0 for sizes) until gatherGPUInfo has run; supportsMapBuffer excepted.
// Main thread only; gatherGPUInfo needs a current GL context.

#include "base/Ref.h"
#include "base/Value.h"

#include <string>

namespace e2d {

// The engine's version text, "e2d-1.0".
const char* e2dVersion();

class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    bool init();
    // Queries the driver and stores the "gl." keys and capability flags.
    void gatherGPUInfo();

    // The stored value, or defaultValue itself when the key is absent.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // The whole map in the layout of Value::getDescription.
    std::string getInfo() const;

    // Substring search in the driver's extension list: a name that is only
    // the beginning of a longer extension name counts as present.
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    bool supportsOESDepth24() const { return _supportsOESDepth24; }
    bool supportsOESPackedDepthStencil() const { return _supportsOESPackedDepthStencil; }
    // ETC1 and S3TC textures are never uploaded, whatever the driver lists.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsMapBuffer() const { return true; }
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }

private:
    Configuration() = default;

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy: the driver's string dies with its context.
    std::string _glExtensions;
    bool _glExtensionsRead = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
};

} // namespace e2d
