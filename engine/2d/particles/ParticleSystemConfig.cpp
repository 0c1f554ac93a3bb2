// The particle property-list loader of ParticleSystem. The list and any
// image embedded in it come from outside: numbers must be finite, counts
// and sizes are bounded, and every refusal logs one line naming the list.
#include "2d/particles/ParticleSystem.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "base/Base64.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace e2d {

namespace {

// Reads the keys of one list; absent keys read as zero, false or "".
class ParticleListReader {
public:
    // An empty list name is replaced by "<dictionary>", so a refusal logged for a list that came
    // without a file still names something.
    ParticleListReader(const ValueMap& dictionary, const std::string& listName)
        : _dictionary(dictionary), _listName(listName.empty() ? std::string("<dictionary>") : listName)
    {
    }

    // Returns a pointer into the dictionary itself, so it lasts only as long as that map is left
    // unchanged. The typed readers below go through it and turn null into their zero value, which
    // makes an absent key look like a stored zero; has() is the way to tell the two apart.
    const Value* find(const char* key) const
    {
        auto it = _dictionary.find(key);
        return it == _dictionary.end() ? nullptr : &it->second;
    }
    bool has(const char* key) const { return find(key) != nullptr; }

    // A value that is not a finite number is refused and reads as 0.
    float real(const char* key) const
    {
        const Value* value = find(key);
        if (!value)
            return 0.0f;
        const float v = value->asFloat();
        // The test comes after the conversion, so it covers whatever the value was stored as. A
        // NaN must stop here because it compares false with everything and would slip through
        // range checks made later.
        if (!std::isfinite(v)) {
            log("particle list '%s': \"%s\" refused: not a finite number", _listName.c_str(), key);
            return 0.0f;
        }
        return v;
    }
    // No range is checked here. Callers that need one, as for "maxParticles", "emitterType" and
    // "yCoordFlipped", test the result themselves.
    int integer(const char* key) const
    {
        const Value* value = find(key);
        return value ? value->asInt() : 0;
    }
    bool boolean(const char* key) const
    {
        const Value* value = find(key);
        return value ? value->asBool() : false;
    }
    std::string string(const char* key) const
    {
        const Value* value = find(key);
        // Containers have no useful text form and read like an absent key; numbers and booleans
        // still go through asString.
        if (!value || value->getType() == Value::Type::MAP || value->getType() == Value::Type::VECTOR ||
            value->getType() == Value::Type::INT_KEY_MAP)
            return std::string();
        return value->asString();
    }
    const std::string& name() const { return _listName; }

private:
    // Held by reference: the dictionary must outlive the reader, which is why readers are made as
    // locals inside the loading functions.
    const ValueMap& _dictionary;
    std::string _listName;
};

// Decides by exact value, so a negative number cast to unsigned, or the 0xFFFFFFFF marker used by
// the loader, falls to the default branch and is refused.
bool isParticleBlendFactor(unsigned int factor)
{
    switch (factor) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA_SATURATE:
    case GL_CONSTANT_COLOR:
    case GL_ONE_MINUS_CONSTANT_COLOR:
    case GL_CONSTANT_ALPHA:
    case GL_ONE_MINUS_CONSTANT_ALPHA:
        return true;
    default:
        return false;
    }
}

// A path that stays below the folder it is resolved in.
bool isParticleTextureNameContained(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    std::size_t start = 0;
    // Walks the parts between slashes of either kind. The "<=" lets start equal the size, so an
    // empty part after a trailing slash is still visited; the step past the last part then makes
    // start size + 1 and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        // Only a whole part equal to ".." is refused: "a/../b" fails at its second part, while
        // "a..b/c" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// A failed read does not return false here. The empty dictionary is loaded like any other, so the
// result is that of initWithDictionary.
bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    // Set before anything is parsed, because the loader names the list by it in its log lines and
    // builds the cache key of an embedded image from it.
    _plistFile = FileUtils::getInstance()->fullPathForFilename(plistFile);
    // A file that cannot be read is one line with the reason; one that is
    // read but holds nothing, another.
    const std::string why = FileUtils::getInstance()->refusalOf(plistFile);
    ValueMap dictionary;
    if (!why.empty())
        log("particle list '%s' refused: %s: the system starts empty", plistFile.c_str(), why.c_str());
    else if ((dictionary = FileUtils::getInstance()->getValueMapFromFile(_plistFile)).empty())
        log("particle list '%s' is empty or no dictionary: the system starts empty", plistFile.c_str());
    // The folder is cut from the name as passed, not from the resolved path, and keeps its slash:
    // "fx/fire.plist" gives "fx/", and "fire.plist" gives an empty folder.
    const std::size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

// With no folder given, the texture name is used as written and has to pass
// isParticleTextureNameContained.
bool ParticleSystem::initWithDictionary(const ValueMap& dictionary)
{
    return initWithDictionary(dictionary, "");
}

// Fields are stored as they are read, so a false return can leave the system partly changed: an
// "emitterType" of 2 is refused after the colours, sizes and spins have been set.
bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& dirname)
{
    const ParticleListReader list(dictionary, _plistFile);

    const int maxParticles = list.integer("maxParticles");
    // Checked before initWithTotalParticles, which sizes storage by this number. Zero is allowed
    // and is also what an absent key gives.
    if (maxParticles < 0 || maxParticles > kMaxTotalParticles) {
        log("particle list '%s': \"maxParticles\" %d refused: it must lie in 0..%d", list.name().c_str(), maxParticles,
            kMaxTotalParticles);
        return false;
    }
    if (!initWithTotalParticles(maxParticles))
        return false;

    // Read first because a non-empty name changes how later numbers are read: the source blend
    // factor as a real, the radii and the rotation speed as whole numbers.
    _configName = list.string("configName");
    _angle = list.real("angle");
    _angleVar = list.real("angleVariance");
    _duration = list.real("duration");

    BlendFunc blend = _blendFunc;
    if (!_configName.empty()) {
        const float source = list.real("blendFuncSource");
        // Converting a float outside the unsigned range is undefined in C++, and 4294967296 is the
        // first value that no longer fits. Anything outside becomes 0xFFFFFFFF, which the factor
        // check refuses; 770 passes through as GL_SRC_ALPHA.
        blend.src = source >= 0.0f && source < 4294967296.0f ? static_cast<unsigned int>(source) : 0xFFFFFFFFu;
    } else {
        blend.src = static_cast<unsigned int>(list.integer("blendFuncSource"));
    }
    blend.dst = static_cast<unsigned int>(list.integer("blendFuncDestination"));
    // The factors are taken as a pair: if one is refused, both old ones stay, so a list never
    // mixes its own factor with a default.
    if (isParticleBlendFactor(blend.src) && isParticleBlendFactor(blend.dst)) {
        _blendFunc = blend;
    } else {
        log("particle list '%s': blend factors 0x%X / 0x%X refused: not GL blend factors; the default stays",
            list.name().c_str(), blend.src, blend.dst);
    }

    _startColor = Color4F(list.real("startColorRed"), list.real("startColorGreen"), list.real("startColorBlue"),
                          list.real("startColorAlpha"));
    _startColorVar = Color4F(list.real("startColorVarianceRed"), list.real("startColorVarianceGreen"),
                             list.real("startColorVarianceBlue"), list.real("startColorVarianceAlpha"));
    _endColor = Color4F(list.real("finishColorRed"), list.real("finishColorGreen"), list.real("finishColorBlue"),
                        list.real("finishColorAlpha"));
    _endColorVar = Color4F(list.real("finishColorVarianceRed"), list.real("finishColorVarianceGreen"),
                           list.real("finishColorVarianceBlue"), list.real("finishColorVarianceAlpha"));

    _startSize = list.real("startParticleSize");
    _startSizeVar = list.real("startParticleSizeVariance");
    _endSize = list.real("finishParticleSize");
    _endSizeVar = list.real("finishParticleSizeVariance");

    const Vec2 source(list.real("sourcePositionx"), list.real("sourcePositiony"));
    // The source position goes to one place only: it moves the node itself in compatible mode, and
    // otherwise it is kept apart in _sourcePosition.
    if (_sourcePositionCompatible)
        setPosition(source);
    else
        _sourcePosition = source;
    _posVar = Vec2(list.real("sourcePositionVariancex"), list.real("sourcePositionVariancey"));

    _startSpin = list.real("rotationStart");
    _startSpinVar = list.real("rotationStartVariance");
    _endSpin = list.real("rotationEnd");
    _endSpinVar = list.real("rotationEndVariance");

    const int emitterType = list.integer("emitterType");
    // Must come before the cast, so that Mode never holds a value outside the two handled below.
    // An absent key reads as 0 and selects gravity.
    if (emitterType != 0 && emitterType != 1) {
        log("particle list '%s': \"emitterType\" %d refused: it must be 0 (gravity) or 1 (radius)", list.name().c_str(),
            emitterType);
        return false;
    }
    _emitterMode = static_cast<Mode>(emitterType);
    const bool namedConfig = !_configName.empty();
    if (_emitterMode == Mode::GRAVITY) {
        _modeA.gravity = Vec2(list.real("gravityx"), list.real("gravityy"));
        _modeA.speed = list.real("speed");
        _modeA.speedVar = list.real("speedVariance");
        _modeA.radialAccel = list.real("radialAcceleration");
        _modeA.radialAccelVar = list.real("radialAccelVariance");
        _modeA.tangentialAccel = list.real("tangentialAcceleration");
        _modeA.tangentialAccelVar = list.real("tangentialAccelVariance");
        _modeA.rotationIsDir = list.boolean("rotationIsDir");
    } else {
        // A named configuration drops the fractions of both radii and of the rotation speed; the
        // variances are read as reals either way.
        _modeB.startRadius = namedConfig ? static_cast<float>(list.integer("maxRadius")) : list.real("maxRadius");
        _modeB.startRadiusVar = list.real("maxRadiusVariance");
        _modeB.endRadius = namedConfig ? static_cast<float>(list.integer("minRadius")) : list.real("minRadius");
        _modeB.endRadiusVar = list.real("minRadiusVariance");
        _modeB.rotatePerSecond =
            namedConfig ? static_cast<float>(list.integer("rotatePerSecond")) : list.real("rotatePerSecond");
        _modeB.rotatePerSecondVar = list.real("rotatePerSecondVariance");
    }

    _life = list.real("particleLifespan");
    _lifeVar = list.real("particleLifespanVariance");
    // Spreads the whole total over one lifespan: 100 particles with a lifespan of 2 give a rate of
    // 50. It needs the total set by initWithTotalParticles above.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // A batched system draws with its batch's texture.
    if (_batchNode)
        return true;

    _opacityModifyRGB = false;
    if (!loadTextureFromDictionary(dictionary, dirname))
        return false;

    _yCoordFlipped = 1;
    // has() keeps an absent key, which silently leaves 1, apart from a stored 0, which is logged
    // and also leaves 1.
    if (list.has("yCoordFlipped")) {
        const int flip = list.integer("yCoordFlipped");
        if (flip == 1 || flip == -1)
            _yCoordFlipped = flip;
        else
            log("particle list '%s': \"yCoordFlipped\" %d refused: it must be 1 or -1", list.name().c_str(), flip);
    }
    return true;
}

// Tries the texture file first and the embedded image second. A list with neither still succeeds,
// without a texture; false is kept for embedded data that is present but cannot be made into a
// texture.
bool ParticleSystem::loadTextureFromDictionary(const ValueMap& dictionary, const std::string& dirname)
{
    const ParticleListReader list(dictionary, _plistFile);
    std::string textureName = list.string("textureFileName");
    const std::size_t slash = textureName.rfind('/');
    // The list's folder replaces whatever folder the name carries: with "fx/", both "a.png" and
    // "art/a.png" become "fx/a.png", and "fx/a.png" stays as it is.
    if (slash == std::string::npos) {
        if (!dirname.empty() && !textureName.empty())
            textureName = dirname + textureName;
    } else if (!dirname.empty() && textureName.substr(0, slash + 1) != dirname) {
        textureName = dirname + textureName.substr(slash + 1);
    }
    // Without the list's own folder the name is used as written: it must not
    // climb out of the search paths.
    bool fileNameUsable = !textureName.empty();
    // A refused name only rules out the file; the embedded image further down may still supply the
    // texture.
    if (fileNameUsable && dirname.empty() && !isParticleTextureNameContained(textureName)) {
        log("particle list '%s': texture name '%s' refused: it leaves the resource folders", list.name().c_str(),
            textureName.c_str());
        fileNameUsable = false;
    }

    // Loading a list never brings a director up as a side effect.
    TextureCache* cache = Director::hasInstance() ? Director::getInstance()->getTextureCache() : nullptr;
    if (fileNameUsable && cache) {
        FileUtils* files = FileUtils::getInstance();
        // Popups are silenced for this one call, since a missing file may be made up for by the
        // embedded image. The earlier setting is put back rather than simply switched on.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* texture = cache->addImage(textureName);
        files->setPopupNotify(notify);
        if (texture) {
            setTexture(texture);
            return true;
        }
    }

    const Value* embedded = list.find("textureImageData");
    if (!embedded || embedded->getType() != Value::Type::STRING)
        return true;
    const std::string& text = embedded->asString();
    if (text.empty())
        return true;
    // Tested before decoding, so that oversized text costs no decoding work or memory.
    if (text.size() > kMaxEmbeddedImageText) {
        log("particle list '%s': \"textureImageData\" refused: %zu characters, more than %zu", list.name().c_str(),
            text.size(), kMaxEmbeddedImageText);
        return false;
    }
    unsigned char* decodedBytes = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size()), &decodedBytes);
    // Takes over the decoder's malloc-style buffer at once, so the early returns below free it
    // too; a null pointer is left alone.
    std::unique_ptr<unsigned char, void (*)(void*)> decoded(decodedBytes, std::free);
    if (!decoded || decodedLength <= 0) {
        log("particle list '%s': \"textureImageData\" refused: not Base64 text", list.name().c_str());
        return false;
    }
    // An embedded image must not be a decompression bomb.
    unsigned char* inflatedBytes = nullptr;
    // The size limit is handed to the inflater itself, because a small input can expand to a huge
    // output and a check afterwards would come too late.
    const std::int64_t inflatedLength = ZipUtils::inflateMemoryWithHint(
        decoded.get(), decodedLength, &inflatedBytes, 0, static_cast<std::int64_t>(kMaxEmbeddedImageBytes));
    std::unique_ptr<unsigned char, void (*)(void*)> inflated(inflatedBytes, std::free);
    if (!inflated || inflatedLength <= 0) {
        log("particle list '%s': \"textureImageData\" refused: the compressed data does not inflate "
            "within the size limit (%zu bytes)",
            list.name().c_str(), kMaxEmbeddedImageBytes);
        return false;
    }
    // The compressed bytes are no longer needed; dropping them now lowers the memory held while
    // the image decodes.
    decoded.reset();
    // This function owns one reference to the image, and each exit from here on has to release it.
    auto* image = new (std::nothrow) Image();
    if (!image)
        return false;
    if (!image->initWithImageData(inflated.get(), inflatedLength)) {
        log("particle list '%s': \"textureImageData\" refused: the image does not decode", list.name().c_str());
        image->release();
        return false;
    }
    // Without a director there is no cache, so a list with embedded data fails here, while one
    // without such data has already returned true.
    if (!cache) {
        log("particle list '%s': \"textureImageData\" refused: no texture cache to hold it", list.name().c_str());
        image->release();
        return false;
    }
    // The key joins the list's path and the texture name, so two lists that embed different images
    // under the same name do not share a key.
    Texture2D* texture = cache->addImage(image, _plistFile + textureName);
    image->release();
    if (!texture) {
        log("particle list '%s': \"textureImageData\" refused: no texture could be made of it", list.name().c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

} // namespace e2d
