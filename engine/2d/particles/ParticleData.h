#pragma once
// The per-particle state of an emitter as a structure of arrays: each step of
// the update walks one or two arrays in a tight loop. All arrays are
// allocated together for one count; live particles occupy indices
// 0 .. live count - 1 (the emitter keeps the live count).

namespace e2d {

struct ParticleData {
    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;

    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;

    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;

    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    unsigned int* atlasIndex = nullptr;

    // Gravity mode.
    struct {
        float* dirX = nullptr;
        float* dirY = nullptr;
        float* radialAccel = nullptr;
        float* tangentialAccel = nullptr;
    } modeA;

    // Radius mode.
    struct {
        float* angle = nullptr;
        float* degreesPerSecond = nullptr;
        float* radius = nullptr;
        float* deltaRadius = nullptr;
    } modeB;

    int maxCount = 0;

    ParticleData() = default;
    ~ParticleData() { release(); }
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // True only when every array could be allocated; on failure none is kept.
    // A count below 0 is refused.
    bool init(int count);
    void release();
    int getMaxCount() const { return maxCount; }
    void copyParticle(int to, int from);
};

} // namespace e2d
