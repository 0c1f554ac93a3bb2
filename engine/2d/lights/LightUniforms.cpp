/*
 * Turns a list of lights into uniform arrays and hands them to a program state. update() resets
 * the arrays to the slot counts given by RenderEnvironment, then fills them in list order through
 * small helpers that scale colours and move positions and directions into eye space. applyTo()
 * passes on those same arrays, so update() has to run first. The arrays of one kind must stay
 * equally long, because the length of the colour array is sent for all of them.
 */
#include "2d/lights/LightUniforms.h"

#include "2d/lights/AmbientLight.h"
#include "2d/lights/DirectionLight.h"
#include "2d/lights/PointLight.h"
#include "2d/lights/SpotLight.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderEnvironment.h"

#include <algorithm>

namespace e2d {

namespace {

// Brings each channel from 0-255 to 0-1 and multiplies it by the intensity without clamping: a
// channel of 51 at intensity 2 becomes 51 * 2 / 255 = 0.4, and a full channel becomes 2.
Vec3 lightColor(const BaseLight* light)
{
    const Color3B& c = light->getDisplayedColor();
    const float k = light->getIntensity() / 255.0f;
    return Vec3(c.r * k, c.g * k, c.b * k);
}

Vec3 lightEyePosition(const BaseLight* light, const Mat4& view)
{
    const Mat4 world = light->getNodeToWorldTransform();
    // Elements 12 to 14 are the translation of a column-major matrix, here the node's origin in
    // world space; the view matrix then moves that point in place.
    Vec3 p(world.m[12], world.m[13], world.m[14]);
    view.transformPoint(&p);
    return p;
}

Vec3 lightEyeDirection(const Vec3& worldDirection, const Mat4& view)
{
    Vec3 d;
    // The w of 0 leaves out the view's translation, so the camera's position has no effect on a
    // direction.
    view.transformVector(worldDirection.x, worldDirection.y, worldDirection.z, 0.0f, &d);
    return d;
}

// A range of 200 gives 0.005; the test also keeps a zero range from being divided by.
float lightRangeInverse(float range)
{
    // A light without a range reaches everywhere.
    return range > 0.0f ? 1.0f / range : 0.0f;
}

// Slots of one kind: the maximum the programs were built with, never negative.
std::size_t lightSlotCount(int count)
{
    // The clamp comes before the cast, since -1 turned into a size_t would ask assign() for an
    // enormous array.
    return static_cast<std::size_t>(std::max(count, 0));
}

} // namespace

void LightUniforms::update(const std::vector<BaseLight*>& lights, unsigned int lightMask, const Mat4& viewMatrix)
{
    const std::size_t dirSlots = lightSlotCount(RenderEnvironment::getMaxSupportDirLightInShader());
    const std::size_t pointSlots = lightSlotCount(RenderEnvironment::getMaxSupportPointLightInShader());
    const std::size_t spotSlots = lightSlotCount(RenderEnvironment::getMaxSupportSpotLightInShader());
    // Unused slots stay black, so they add nothing.
    _ambientColor = Vec3();
    // assign() overwrites every slot, so nothing from the previous update remains when fewer
    // lights qualify this time.
    _dirColors.assign(dirSlots, Vec3());
    _dirDirections.assign(dirSlots, Vec3(0.0f, 0.0f, -1.0f));
    _pointColors.assign(pointSlots, Vec3());
    _pointPositions.assign(pointSlots, Vec3());
    _pointRangeInverses.assign(pointSlots, 0.0f);
    _spotColors.assign(spotSlots, Vec3());
    _spotPositions.assign(spotSlots, Vec3());
    _spotDirections.assign(spotSlots, Vec3(0.0f, 0.0f, -1.0f));
    _spotInnerCos.assign(spotSlots, 1.0f);
    _spotOuterCos.assign(spotSlots, 1.0f);
    _spotRangeInverses.assign(spotSlots, 0.0f);

    std::size_t dirs = 0, points = 0, spots = 0;
    for (const BaseLight* light : lights) {
        if (!light || !light->isEnabled() || (static_cast<unsigned int>(light->getLightFlag()) & lightMask) == 0)
            continue;
        switch (light->getLightType()) {
        case LightType::DIRECTIONAL:
            // Lights beyond the last slot are dropped, so the earliest in the list win: with 2
            // slots and 3 matching lights the third is ignored. Lights filtered out above use up
            // no slot.
            if (dirs < dirSlots) {
                auto* l = static_cast<const DirectionLight*>(light);
                _dirColors[dirs] = lightColor(l);
                _dirDirections[dirs] = lightEyeDirection(l->getDirectionInWorld(), viewMatrix);
                ++dirs;
            }
            break;
        case LightType::POINT:
            if (points < pointSlots) {
                auto* l = static_cast<const PointLight*>(light);
                _pointColors[points] = lightColor(l);
                _pointPositions[points] = lightEyePosition(l, viewMatrix);
                _pointRangeInverses[points] = lightRangeInverse(l->getRange());
                ++points;
            }
            break;
        case LightType::SPOT:
            if (spots < spotSlots) {
                auto* l = static_cast<const SpotLight*>(light);
                _spotColors[spots] = lightColor(l);
                _spotPositions[spots] = lightEyePosition(l, viewMatrix);
                _spotDirections[spots] = lightEyeDirection(l->getDirectionInWorld(), viewMatrix);
                _spotInnerCos[spots] = l->getCosInnerAngle();
                _spotOuterCos[spots] = l->getCosOuterAngle();
                _spotRangeInverses[spots] = lightRangeInverse(l->getRange());
                ++spots;
            }
            break;
        case LightType::AMBIENT:
            // Ambient light has no slots to run out of; it adds up from the black set at the
            // start, and the sum may pass 1.
            _ambientColor += lightColor(light);
            break;
        }
    }
}

void LightUniforms::applyTo(GLProgramState* state) const
{
    if (!state)
        return;
    state->setUniformVec3("u_AmbientLightSourceColor", _ambientColor);
    // A kind with no slots has empty arrays, and its uniforms are then not set at all.
    if (!_dirColors.empty()) {
        const auto n = static_cast<ssize_t>(_dirColors.size());
        state->setUniformVec3v("u_DirLightSourceColor", n, _dirColors.data());
        state->setUniformVec3v("u_DirLightSourceDirection", n, _dirDirections.data());
    }
    if (!_pointColors.empty()) {
        const auto n = static_cast<ssize_t>(_pointColors.size());
        state->setUniformVec3v("u_PointLightSourceColor", n, _pointColors.data());
        state->setUniformVec3v("u_PointLightSourcePosition", n, _pointPositions.data());
        state->setUniformFloatv("u_PointLightSourceRangeInverse", n, _pointRangeInverses.data());
    }
    if (!_spotColors.empty()) {
        const auto n = static_cast<ssize_t>(_spotColors.size());
        state->setUniformVec3v("u_SpotLightSourceColor", n, _spotColors.data());
        state->setUniformVec3v("u_SpotLightSourcePosition", n, _spotPositions.data());
        state->setUniformVec3v("u_SpotLightSourceDirection", n, _spotDirections.data());
        state->setUniformFloatv("u_SpotLightSourceInnerAngleCos", n, _spotInnerCos.data());
        state->setUniformFloatv("u_SpotLightSourceOuterAngleCos", n, _spotOuterCos.data());
        state->setUniformFloatv("u_SpotLightSourceRangeInverse", n, _spotRangeInverses.data());
    }
}

} // namespace e2d
