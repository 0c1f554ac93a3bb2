#include "editor-support/spine/runtime/pose/PathConstraint.h"

#include "editor-support/spine/runtime/attachments/PathAttachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>

namespace spine {

namespace {

constexpr float kPathPi = 3.14159265358979323846f;
constexpr float kPathRadians = kPathPi / 180.0f;
constexpr float kPathEpsilon = 0.00001f;

// A place on the line through (x0, y0) and (x1, y1), distance along it from
// `from` (0: the first point, 1: the second), and the line's angle.
void placeOnLine(float x0, float y0, float x1, float y1, bool fromSecond, float distance, float* out)
{
    const float r = std::atan2(y1 - y0, x1 - x0);
    const float x = fromSecond ? x1 : x0, y = fromSecond ? y1 : y0;
    out[0] = x + distance * std::cos(r);
    out[1] = y + distance * std::sin(r);
    out[2] = r;
}

// The point of the cubic curve p (8 values: start, two handles, end) at
// parameter t, and with `tangent` the curve's direction there.
void placeOnCurve(float t, const float* p, bool tangent, float* out)
{
    if (t < kPathEpsilon || std::isnan(t)) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = std::atan2(p[3] - p[1], p[2] - p[0]);
        return;
    }
    const float u = 1.0f - t;
    const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
    const float x = p[0] * w0 + p[2] * w1 + p[4] * w2 + p[6] * w3;
    const float y = p[1] * w0 + p[3] * w1 + p[5] * w2 + p[7] * w3;
    out[0] = x;
    out[1] = y;
    if (!tangent)
        return;
    if (t < 0.001f) {
        out[2] = std::atan2(p[3] - p[1], p[2] - p[0]);
        return;
    }
    // The curve runs from the point of the quadratic through the first three
    // points toward (x, y): that is its direction.
    const float q0 = u * u, q1 = 2.0f * u * t, q2 = t * t;
    out[2] = std::atan2(y - (p[1] * q0 + p[3] * q1 + p[5] * q2), x - (p[0] * q0 + p[2] * q1 + p[4] * q2));
}

// Lengths of `steps` even steps of the curve's parameter, added up step by
// step (cumulative) into out; the whole length is returned.
float stepLengths(const float* p, int steps, float* out)
{
    // Differences of the cubic a3 t^3 + a2 t^2 + a1 t at steps of h.
    const float h = 1.0f / static_cast<float>(steps);
    float d1[2], d2[2], d3[2];
    for (int axis = 0; axis < 2; ++axis) {
        const float p0 = p[axis], p1 = p[2 + axis], p2 = p[4 + axis], p3 = p[6 + axis];
        const float a3 = (p1 - p2) * 3.0f - p0 + p3;
        const float a2 = (p0 - 2.0f * p1 + p2) * 3.0f;
        const float a1 = (p1 - p0) * 3.0f;
        d1[axis] = a1 * h + a2 * h * h + a3 * h * h * h;
        d2[axis] = 2.0f * a2 * h * h + 6.0f * a3 * h * h * h;
        d3[axis] = 6.0f * a3 * h * h * h;
    }
    float length = 0.0f;
    for (int i = 0; i < steps; ++i) {
        length += std::sqrt(d1[0] * d1[0] + d1[1] * d1[1]);
        if (out)
            out[i] = length;
        for (int axis = 0; axis < 2; ++axis) {
            d1[axis] += d2[axis];
            d2[axis] += d3[axis];
        }
    }
    return length;
}

// The index of the first cumulative length at or past p, and p as a share of
// that piece (from the previous length to it).
int findPiece(const float* cumulative, int count, float* p)
{
    int i = 0;
    while (i < count - 1 && *p > cumulative[i])
        ++i;
    const float start = i == 0 ? 0.0f : cumulative[i - 1];
    *p = (*p - start) / (cumulative[i] - start);
    return i;
}

} // namespace

PathConstraint::PathConstraint(const PathConstraintData& constraintData, Skeleton& skeleton)
    : data(constraintData), target(skeleton.getSlots()[static_cast<std::size_t>(constraintData.target)])
{
    for (int index : data.bones)
        bones.push_back(skeleton.getBones()[static_cast<std::size_t>(index)]);
    setToSetupPose();
}

void PathConstraint::setToSetupPose()
{
    position = data.position;
    spacing = data.spacing;
    rotateMix = data.rotateMix;
    translateMix = data.translateMix;
}

void PathConstraint::apply()
{
    const Attachment* attachment = target->attachment;
    if (!attachment || attachment->getType() != AttachmentType::Path)
        return;
    if (rotateMix == 0.0f && translateMix == 0.0f)
        return;
    const auto& path = *static_cast<const PathAttachment*>(attachment);
    const bool tangents = data.rotateMode == RotateMode::Tangent;
    const bool scale = data.rotateMode == RotateMode::ChainScale;
    const bool percentSpacing = data.spacingMode == SpacingMode::Percent;
    const int boneCount = static_cast<int>(bones.size());
    // Tangent mode needs a place per bone; the chain modes one more, where
    // the last bone points.
    const int spacesCount = tangents ? boneCount : boneCount + 1;
    _spaces.assign(static_cast<std::size_t>(spacesCount), 0.0f);
    _lengths.assign(static_cast<std::size_t>(boneCount), 0.0f);
    for (int i = 0; i + 1 < spacesCount; ++i) {
        const Bone& bone = *bones[static_cast<std::size_t>(i)];
        const float setupLength = bone.data.length;
        const float x = setupLength * bone.a, y = setupLength * bone.c;
        const float worldLength = std::sqrt(x * x + y * y);
        if (scale)
            _lengths[static_cast<std::size_t>(i)] = setupLength < kPathEpsilon ? 0.0f : worldLength;
        float space = spacing;
        if (!percentSpacing) {
            if (setupLength < kPathEpsilon)
                space = 0.0f;
            else
                space = (data.spacingMode == SpacingMode::Length ? setupLength + spacing : spacing) * worldLength /
                        setupLength;
        } else if (scale && setupLength < kPathEpsilon) {
            space = 0.0f;
        }
        _spaces[static_cast<std::size_t>(i) + 1] = space;
    }
    if (!computePlaces(path, spacesCount, tangents, data.positionMode == PositionMode::Percent, percentSpacing))
        return;

    float boneX = _places[0], boneY = _places[1];
    float offsetRotation = data.offsetRotation;
    bool tip;
    if (offsetRotation == 0.0f) {
        tip = data.rotateMode == RotateMode::Chain;
    } else {
        tip = false;
        const Bone& p = target->bone;
        offsetRotation *= p.a * p.d - p.b * p.c > 0.0f ? kPathRadians : -kPathRadians;
    }
    for (int i = 0; i < boneCount; ++i) {
        Bone& bone = *bones[static_cast<std::size_t>(i)];
        const float* place = &_places[static_cast<std::size_t>(i + 1) * 3];
        bone.worldX += (boneX - bone.worldX) * translateMix;
        bone.worldY += (boneY - bone.worldY) * translateMix;
        const float x = place[0], y = place[1], dx = x - boneX, dy = y - boneY;
        if (scale) {
            const float length = _lengths[static_cast<std::size_t>(i)];
            if (length != 0.0f) {
                const float s = (std::sqrt(dx * dx + dy * dy) / length - 1.0f) * rotateMix + 1.0f;
                bone.a *= s;
                bone.c *= s;
            }
        }
        boneX = x;
        boneY = y;
        if (rotateMix <= 0.0f)
            continue;
        const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
        float r;
        if (tangents)
            r = place[-1]; // the angle of this bone's own place
        else if (_spaces[static_cast<std::size_t>(i) + 1] == 0.0f)
            r = place[2];
        else
            r = std::atan2(dy, dx);
        r -= std::atan2(c, a);
        if (tip) {
            // The next bone starts at this one's tip, turned as far as it is.
            const float cosine = std::cos(r), sine = std::sin(r);
            const float length = bone.data.length;
            boneX += (length * (cosine * a - sine * c) - dx) * rotateMix;
            boneY += (length * (sine * a + cosine * c) - dy) * rotateMix;
        } else {
            r += offsetRotation;
        }
        r -= 2.0f * kPathPi * std::floor(r / (2.0f * kPathPi) + 0.5f);
        r *= rotateMix;
        const float cosine = std::cos(r), sine = std::sin(r);
        bone.a = cosine * a - sine * c;
        bone.b = cosine * b - sine * d;
        bone.c = sine * a + cosine * c;
        bone.d = sine * b + cosine * d;
    }
}

bool PathConstraint::computePlaces(const PathAttachment& path, int spacesCount, bool tangents, bool percentPosition,
                                   bool percentSpacing)
{
    _places.assign(static_cast<std::size_t>(spacesCount) * 3 + 2, 0.0f);
    const int worldLength = path.worldVerticesLength;
    _world.resize(static_cast<std::size_t>(worldLength) + 2);
    path.computeWorldVertices(*target, _world.data());
    const float* w = _world.data();
    // Per anchor k: its handle in at 6k, the anchor at 6k + 2, its handle
    // out at 6k + 4. Curve k runs from anchor k to anchor k + 1 (the last
    // of a closed path back to anchor 0).
    const int anchors = worldLength / 6;
    const bool closed = path.closed;
    const int curveCount = closed ? anchors : anchors - 1;
    if (curveCount < 1)
        return false;
    auto curvePoints = [&](int curve, float* p) {
        const int next = (curve + 1) % anchors;
        for (int i = 0; i < 4; ++i)
            p[i] = w[curve * 6 + 2 + i];
        p[4] = w[next * 6];
        p[5] = w[next * 6 + 1];
        p[6] = w[next * 6 + 2];
        p[7] = w[next * 6 + 3];
    };
    float points[8];
    // Cumulative length at the end of each curve.
    _curves.resize(static_cast<std::size_t>(curveCount));
    float pathLength;
    if (path.constantSpeed) {
        float total = 0.0f;
        for (int curve = 0; curve < curveCount; ++curve) {
            curvePoints(curve, points);
            total += stepLengths(points, 4, nullptr);
            _curves[static_cast<std::size_t>(curve)] = total;
        }
        pathLength = total;
    } else {
        for (int curve = 0; curve < curveCount; ++curve)
            _curves[static_cast<std::size_t>(curve)] = path.lengths[static_cast<std::size_t>(curve)];
        pathLength = _curves.back();
    }
    float position = this->position;
    if (percentPosition)
        position *= pathLength;
    else if (path.constantSpeed && path.lengths[static_cast<std::size_t>(curveCount) - 1] > 0.0f)
        // A fixed position keeps its share of the path as the path stretches.
        position *= pathLength / path.lengths[static_cast<std::size_t>(curveCount) - 1];
    if (percentSpacing)
        for (int i = 1; i < spacesCount; ++i)
            _spaces[static_cast<std::size_t>(i)] *= pathLength;

    float segments[10];
    int segmentsOf = -1;
    for (int i = 0; i < spacesCount; ++i) {
        const float space = _spaces[static_cast<std::size_t>(i)];
        float* out = &_places[static_cast<std::size_t>(i) * 3];
        position += space;
        float p = position;
        if (closed) {
            p = std::fmod(p, pathLength);
            if (p < 0.0f)
                p += pathLength;
        } else if (p < 0.0f) {
            // Before the start: straight on from the first anchor, away from
            // its handle out.
            placeOnLine(w[2], w[3], w[4], w[5], false, p, out);
            continue;
        } else if (p > pathLength) {
            // Past the end: straight on from the last anchor, away from its
            // handle in.
            const int last = (anchors - 1) * 6;
            placeOnLine(w[last], w[last + 1], w[last + 2], w[last + 3], true, p - pathLength, out);
            continue;
        }
        const int curve = findPiece(_curves.data(), curveCount, &p);
        curvePoints(curve, points);
        const bool tangent = tangents || (i > 0 && space == 0.0f);
        if (!path.constantSpeed) {
            placeOnCurve(p, points, tangent, out);
            continue;
        }
        // Along the curve by length: ten even steps of its parameter, each
        // walked evenly.
        if (segmentsOf != curve) {
            stepLengths(points, 10, segments);
            segmentsOf = curve;
        }
        p *= segments[9];
        const int segment = findPiece(segments, 10, &p);
        placeOnCurve((static_cast<float>(segment) + p) * 0.1f, points, tangent, out);
    }
    return true;
}

} // namespace spine
