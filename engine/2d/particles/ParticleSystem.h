#pragma once
// The particle emitter: emits particles at a rate with randomised start
// states, moves them in gravity or radius mode, ages and removes them, and
// leaves the drawing to a subclass (updateParticleQuads / postStep).
// Configured through accessors or from a particle property list; the list
// and any image embedded in it are outside input, so counts and sizes are
// bounded and malformed entries are refused with a log line.
//
// Randomness: every emission batch takes one seed from rand() and draws
// from a local 32-bit generator, so srand() makes a run repeatable.
// Main thread only.

#include "2d/core/Node.h"
#include "2d/core/PlayableProtocol.h"
#include "2d/core/TextureProtocol.h"
#include "2d/particles/ParticleData.h"
#include "2d/particles/ParticlePreset.h"
#include "base/RefMaking.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Color4F.h"

#include <string>
#include <utility>

namespace e2d {

class ParticleBatchNode;

class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    static constexpr int DURATION_INFINITY = -1;
    static constexpr int START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr int START_RADIUS_EQUAL_TO_END_RADIUS = -1;

    // The most particles one system holds: a standalone system draws all of
    // them with one quad command.
    static constexpr int kMaxTotalParticles = 10922;
    // Bounds on an image embedded in a property list: its Base64 text and
    // what it inflates to.
    static constexpr std::size_t kMaxEmbeddedImageText = 8u << 20;
    static constexpr std::size_t kMaxEmbeddedImageBytes = 16u << 20;

    // Autoreleased; null when initialisation fails.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);
    // Systems between onEnter and onExit (retained by the list).
    static Vector<ParticleSystem*>& getAllParticleSystems();

    bool init() override;
    // Refuses (false, one log line) a count below 0 or above kMaxTotalParticles.
    virtual bool initWithTotalParticles(int numberOfParticles);
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const ValueMap& dictionary);
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname);

    // Emits count particles at once; a count beyond the free room is cut to
    // it and a negative one refused, each with a log line.
    void addParticles(int count);
    void stopSystem();
    void resetSystem();
    bool isFull() const { return _particleCount == _totalParticles; }

    virtual void updateParticleQuads() {}
    virtual void postStep() {}
    virtual void updateWithNoTime();
    void update(float dt) override;

    bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode.
    const Vec2& getGravity() const { return _modeA.gravity; }
    void setGravity(const Vec2& g) { _modeA.gravity = g; }
    float getSpeed() const { return _modeA.speed; }
    void setSpeed(float v) { _modeA.speed = v; }
    float getSpeedVar() const { return _modeA.speedVar; }
    void setSpeedVar(float v) { _modeA.speedVar = v; }
    float getTangentialAccel() const { return _modeA.tangentialAccel; }
    void setTangentialAccel(float v) { _modeA.tangentialAccel = v; }
    float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    void setTangentialAccelVar(float v) { _modeA.tangentialAccelVar = v; }
    float getRadialAccel() const { return _modeA.radialAccel; }
    void setRadialAccel(float v) { _modeA.radialAccel = v; }
    float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    void setRadialAccelVar(float v) { _modeA.radialAccelVar = v; }
    bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    void setRotationIsDir(bool v) { _modeA.rotationIsDir = v; }
    // Radius mode.
    float getStartRadius() const { return _modeB.startRadius; }
    void setStartRadius(float v) { _modeB.startRadius = v; }
    float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    void setStartRadiusVar(float v) { _modeB.startRadiusVar = v; }
    float getEndRadius() const { return _modeB.endRadius; }
    void setEndRadius(float v) { _modeB.endRadius = v; }
    float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    void setEndRadiusVar(float v) { _modeB.endRadiusVar = v; }
    float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    void setRotatePerSecond(float v) { _modeB.rotatePerSecond = v; }
    float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { _modeB.rotatePerSecondVar = v; }

    bool isActive() const { return _isActive; }
    bool isBlendAdditive() const;
    void setBlendAdditive(bool value);

    ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    int getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int index) { _atlasIndex = index; }

    int getParticleCount() const { return _particleCount; }
    float getDuration() const { return _duration; }
    void setDuration(float v) { _duration = v; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& v) { _sourcePosition = v; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    float getLife() const { return _life; }
    void setLife(float v) { _life = v; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float getAngle() const { return _angle; }
    void setAngle(float v) { _angle = v; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float v) { _emissionRate = v; }
    int getTotalParticles() const { return _totalParticles; }
    // Stores the value only; the drawing subclass reallocates.
    virtual void setTotalParticles(int count) { _totalParticles = count; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    bool isSourcePositionCompatible() const { return _sourcePositionCompatible; }
    void setSourcePositionCompatible(bool v) { _sourcePositionCompatible = v; }
    const std::string& getResourceFile() const { return _plistFile; }
    int getYFlip() const { return _yCoordFlipped; }
    // The per-particle arrays, read-only for callers that inspect a run.
    const ParticleData& getParticleData() const { return _particleData; }

    // Node
    void onEnter() override;
    void onExit() override;
    void setScaleX(float v) override { Node::setScaleX(v); }
    void setScaleY(float v) override { Node::setScaleY(v); }
    void setScale(float v) override { Node::setScale(v); }
    void setScale(float x, float y) override { Node::setScale(x, y); }
    void setRotation(float v) override { Node::setRotation(v); }
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // TextureProtocol
    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // PlayableProtocol
    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }

    bool isPaused() const { return _paused; }
    void pauseEmissions() { _paused = true; }
    void resumeEmissions() { _paused = false; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

    // The body of the create functions: runs init(system) on a freshly
    // allocated system and autoreleases it; null, with the system deleted,
    // when the allocation failed or init refused.
    template <class T, class Init> static T* initialised(T* system, Init&& init)
    {
        return initAutoreleased(system, std::forward<Init>(init));
    }
    void refreshBlendFunc();
    // Sets every value a ready-made effect fixes, its position in the
    // window included, and the shared soft-disc image.
    void applyPreset(const ParticlePreset& preset);
    // The texture named by the list, or the image embedded in it; false when
    // the embedded image is refused.
    bool loadTextureFromDictionary(const ValueMap& dictionary, const std::string& dirname);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } _modeA;

    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } _modeB;

    ParticleData _particleData;
    std::string _configName;
    float _emitCounter = 0.0f;
    ParticleBatchNode* _batchNode = nullptr;
    int _atlasIndex = 0;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    bool _paused = false;
    bool _sourcePositionCompatible = true;
};

} // namespace e2d
