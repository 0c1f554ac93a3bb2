/*
 * Loads a skeleton from an atlas and a skeleton file and turns its posed slots into triangle
 * commands whenever the node is drawn. Once the atlas is read, both file forms go through
 * readSkeleton(), which drops the old skeleton, stores the new one and runs initialize(). draw()
 * then takes the slots in draw order: world positions go into one shared scratch array, are
 * clipped while a clip is open, and reach the SkeletonBatch with a colour, blend and program
 * state. Clipped indices and two-colour states are still read after draw() returns, so they live
 * in members that the next draw reuses.
 */
#include "editor-support/spine/SkeletonRenderer.h"

#include "2d/core/Director.h"
#include "2d/draw/DrawNode.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/ScriptEvent.h"
#include "editor-support/spine/AttachmentVertices.h"
#include "editor-support/spine/E2dAttachmentLoader.h"
#include "editor-support/spine/SkeletonBatch.h"
#include "editor-support/spine/TwoColourProgram.h"
#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/data/Atlas.h"
#include "editor-support/spine/runtime/data/SkeletonBinary.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/SkeletonJson.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"
#include "renderer/GLProgramState.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>

namespace spine {

namespace {

// Truncated toward zero, then cut to 8 bits. Colours a caller set far out
// of range (or to NaN) have no integer: they become 0.
GLubyte colourByte(float value)
{
    // The test is negated so that a NaN, which fails every comparison, takes this branch too. The
    // bound is the largest float below 2^31, so what passes fits an int.
    if (!(std::fabs(value) < 2147483520.0f))
        return 0;
    // Going through int keeps out-of-range values defined: 127.5 gives 127, and 300.7 gives 300,
    // which cut to 8 bits is 44. They are not clamped to 255.
    return static_cast<GLubyte>(static_cast<int>(value));
}

} // namespace

SkeletonRenderer* SkeletonRenderer::create()
{
    // Only the inherited init() runs here. initialize() waits for one of the init operations that
    // read files.
    return e2d::initAutoreleased(new (std::nothrow) SkeletonRenderer(),
                                 [](SkeletonRenderer* node) { return node->init(); });
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                   float scale)
{
    // "*.skel" files hold the binary form, all others the JSON form.
    const std::string suffix = ".skel";
    // The size test comes first because the subtraction would wrap for names shorter than the
    // suffix. For "hero.skel" the compare starts at 9 - 5 = 4. Case counts: "hero.SKEL" is read as
    // JSON.
    const bool binary = skeletonDataFile.size() >= suffix.size() &&
                        skeletonDataFile.compare(skeletonDataFile.size() - suffix.size(), suffix.size(), suffix) == 0;
    return e2d::initAutoreleased(new (std::nothrow) SkeletonRenderer(), [&](SkeletonRenderer* node) {
        // The node's own init() must succeed before a file is read; && skips the reading
        // otherwise.
        return node->init() && (binary ? node->initWithBinaryFile(skeletonDataFile, atlasFile, scale)
                                       : node->initWithJsonFile(skeletonDataFile, atlasFile, scale));
    });
}

SkeletonRenderer::SkeletonRenderer() = default;

// The two-colour states are released here and not in disposeSkeleton(), since they do not depend
// on a skeleton and are used again after another file is loaded. Each was retained once in
// twoColourState().
SkeletonRenderer::~SkeletonRenderer()
{
    disposeSkeleton();
    for (e2d::GLProgramState* state : _twoColourStates)
        state->release();
}

// Expects index to be at most the number of states held. draw() counts up from 0 and only after a
// success, so one call never has to add more than one state.
e2d::GLProgramState* SkeletonRenderer::twoColourState(std::size_t index, const e2d::Vec4& dark)
{
    if (index >= _twoColourStates.size()) {
        e2d::GLProgram* program = twoColourProgram();
        if (!program)
            return nullptr;
        e2d::GLProgramState* state = e2d::GLProgramState::create(program);
        if (!state)
            return nullptr;
        // This reference keeps the state alive from frame to frame; the destructor gives it back.
        state->retain();
        _twoColourStates.push_back(state);
    }
    e2d::GLProgramState* state = _twoColourStates[index];
    // The uniform is read when the frame is drawn, not now. Two slots sharing a state would both
    // show the colour set last.
    state->setUniformVec4("u_dark", dark);
    return state;
}

void SkeletonRenderer::disposeSkeleton()
{
    // Skeleton data first: its attachments tell the loader as they go.
    if (_ownsSkeletonData && _skeleton)
        delete _skeleton->getData();
    // The flag and the pointers are cleared along the way, so a second call, such as the
    // destructor's after a failed load, deletes nothing twice.
    _ownsSkeletonData = false;
    delete _skeleton;
    _skeleton = nullptr;
    delete _atlas;
    _atlas = nullptr;
    delete _attachmentLoader;
    _attachmentLoader = nullptr;
}

// When the atlas is refused, the skeleton the node had before is dropped too, so a failed load
// never leaves the old one showing. initialize() still runs to leave the node with its program
// state and scratch array.
bool SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale)
{
    Atlas* atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) {
        disposeSkeleton();
        initialize();
        return false;
    }
    return initWithJsonFile(skeletonDataFile, atlas, scale);
}

bool SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, Atlas* atlas, float scale)
{
    return readSkeleton(skeletonDataFile, atlas, scale, false);
}

bool SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                          float scale)
{
    Atlas* atlas = Atlas::createFromFile(atlasFile);
    // Fails in the same way as the JSON form: no skeleton, but an initialized node.
    if (!atlas) {
        disposeSkeleton();
        initialize();
        return false;
    }
    return initWithBinaryFile(skeletonDataFile, atlas, scale);
}

bool SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, Atlas* atlas, float scale)
{
    return readSkeleton(skeletonDataFile, atlas, scale, true);
}

// The common end of both file forms. The atlas must not be the one the node already holds, because
// the old one is deleted before the new one is stored. A null atlas skips the reading and ends in
// false.
bool SkeletonRenderer::readSkeleton(const std::string& skeletonDataFile, Atlas* atlas, float scale, bool binary)
{
    disposeSkeleton();
    _skeletonFile = skeletonDataFile;
    // Lets a newly loaded file report a cut clip once of its own.
    _clipCutLogged = false;
    _atlas = atlas;
    SkeletonData* data = nullptr;
    if (_atlas) {
        // Kept in a member because the loader must outlive the local reader: attachments still
        // call it when the skeleton data is deleted.
        _attachmentLoader = new E2dAttachmentLoader(_atlas);
        if (binary) {
            SkeletonBinary reader(_attachmentLoader);
            reader.setScale(scale);
            data = reader.readSkeletonDataFile(skeletonDataFile);
        } else {
            SkeletonJson json(_attachmentLoader);
            json.setScale(scale);
            data = json.readSkeletonDataFile(skeletonDataFile);
        }
    }
    // After a failed read the atlas and loader stay in their members until the next
    // disposeSkeleton(); only the skeleton is absent.
    if (data) {
        _skeleton = new Skeleton(data);
        _ownsSkeletonData = true;
    }
    // Runs after the skeleton is stored, and after a failure as well, so an override finds
    // _skeleton either ready or null.
    initialize();
    return _skeleton != nullptr;
}

// Runs on every load, so a blend function or premultiplied setting made before a load is replaced
// by these defaults.
void SkeletonRenderer::initialize()
{
    // This also brings an array that had grown for a large mesh back to its starting size.
    _worldVertices.assign(kInitialWorldVertices, 0.0f);
    _blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;
    setOpacityModifyRGB(true);
    setGLProgramState(e2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
}

// There is one array for all callers: each call's positions replace the last ones, and growing may
// move the storage, so a pointer from an earlier call must not be kept. count must not be
// negative, as the cast would make it huge.
float* SkeletonRenderer::worldVertices(int count) const
{
    if (static_cast<std::size_t>(count) > _worldVertices.size())
        _worldVertices.resize(static_cast<std::size_t>(count));
    return _worldVertices.data();
}

void SkeletonRenderer::update(float delta)
{
    // Only the skeleton's time moves here. A time scale of 0.5 runs it at half speed, and 0 holds
    // it still.
    if (_skeleton)
        _skeleton->update(delta * _timeScale);
}

void SkeletonRenderer::draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags)
{
    if (!_skeleton)
        return;
    SkeletonBatch* batch = SkeletonBatch::getInstance();
    const e2d::Color3B& nodeColour = getColor();
    // A reference into the skeleton: the node's colour and opacity overwrite the skeleton's own on
    // every draw, so a colour set on the skeleton directly does not last.
    Color& skeletonColour = _skeleton->color;
    skeletonColour.r = nodeColour.r / 255.0f;
    skeletonColour.g = nodeColour.g / 255.0f;
    skeletonColour.b = nodeColour.b / 255.0f;
    skeletonColour.a = getDisplayedOpacity() / 255.0f;

    // Both counters restart with each draw, which is what makes the states and clip buffers of the
    // previous draw be used again.
    std::size_t darkSlots = 0;
    std::size_t clippedDraws = 0;
    // One budget covers all clips of this draw together, not each clip by itself.
    _clipper.setWorkBudget(SkeletonClipping::kWorkPerDraw);
    const Slot* cutClip = nullptr;
    const Slot* clipSlot = nullptr;
    // A lambda, so that a slot with nothing to show can return early while the loop below still
    // reaches clipEnd() for it.
    auto drawSlot = [&](Slot* slot) {
        Attachment* attachment = slot->attachment;
        // Slots of bones the skin does not bring are not shown.
        if (!attachment || !slot->bone.active)
            return;
        // A clipping attachment has no picture of its own. It only opens a clip for the slots
        // after it, and clipSlot remembers which slot that was for the log line.
        if (attachment->getType() == AttachmentType::Clipping) {
            if (_clipper.clipStart(*slot, *static_cast<ClippingAttachment*>(attachment)))
                clipSlot = slot;
            return;
        }
        // A clip out of budget hides what it covers: nothing to work out.
        if (_clipper.isClipping() && _clipper.wasCut())
            return;
        AttachmentVertices* vertices = nullptr;
        const Color* attachmentColour = nullptr;
        float* positions = nullptr;
        if (attachment->getType() == AttachmentType::Region) {
            auto* region = static_cast<RegionAttachment*>(attachment);
            // Four corners, each an x and a y.
            positions = worldVertices(8);
            region->computeWorldVertices(slot->bone, positions);
            vertices = regionAttachmentVertices(region);
            attachmentColour = &region->color;
        } else if (attachment->getType() == AttachmentType::Mesh) {
            auto* mesh = static_cast<MeshAttachment*>(attachment);
            // The length counts floats, two for each vertex, as the bounding box loop also reads
            // it.
            positions = worldVertices(mesh->worldVerticesLength);
            mesh->computeWorldVertices(*slot, positions);
            vertices = meshAttachmentVertices(mesh);
            attachmentColour = &mesh->color;
        } else {
            return;
        }
        // An attachment made by another loader has no vertices; one whose
        // page has no texture has nothing to show.
        if (!vertices || !vertices->getTexture())
            return;

        // Three factors of 0..1 scaled to 0..255: attachment 1, skeleton 0.5 and slot 0.5 give
        // 63.75, stored as 63.
        const float alpha = attachmentColour->a * (skeletonColour.a * slot->color.a * 255.0f);
        // Premultiplied colours are scaled by the alpha as well. Full red at alpha 127.5 becomes
        // 127 in premultiplied form and stays 255 in straight form.
        const float multiplier = _premultipliedAlpha ? alpha : 255.0f;
        const float red = attachmentColour->r * (skeletonColour.r * slot->color.r * multiplier);
        const float green = attachmentColour->g * (skeletonColour.g * slot->color.g * multiplier);
        const float blue = attachmentColour->b * (skeletonColour.b * slot->color.b * multiplier);
        const e2d::Color4B colour(colourByte(red), colourByte(green), colourByte(blue), colourByte(alpha));

        // These are the attachment's own vertices, overwritten at each draw. Texture coordinates
        // are left as they were, and positions must hold two floats for each of them.
        e2d::TrianglesCommand::Triangles& triangles = vertices->getTriangles();
        for (int i = 0; i < triangles.vertCount; ++i) {
            e2d::V3F_C4B_T2F& vertex = triangles.verts[i];
            vertex.vertices.x = positions[i * 2];
            vertex.vertices.y = positions[i * 2 + 1];
            vertex.colors = colour;
        }

        e2d::BlendFunc blend;
        // Straight alpha needs the source multiplied by its alpha while blending; premultiplied
        // colours already contain it, hence GL_ONE. Multiply and Screen use the same factors in
        // both cases.
        switch (slot->data.blendMode) {
        case BlendMode::Additive:
            blend = {static_cast<GLenum>(_premultipliedAlpha ? GL_ONE : GL_SRC_ALPHA), GL_ONE};
            break;
        case BlendMode::Multiply:
            blend = {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
            break;
        case BlendMode::Screen:
            blend = {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
            break;
        default:
            blend = {static_cast<GLenum>(_premultipliedAlpha ? GL_ONE : GL_SRC_ALPHA), GL_ONE_MINUS_SRC_ALPHA};
            break;
        }
        e2d::GLProgramState* programState = getGLProgramState();
        e2d::TrianglesCommand::Triangles* drawn = &triangles;
        // Declared outside the branch because drawn may point at it until addCommand() below.
        e2d::TrianglesCommand::Triangles clipped;
        if (_clipper.isClipping()) {
            // Growing the list moves the earlier entries, but a moved vector keeps its heap
            // buffer, so index pointers already given to the batch stay valid.
            if (clippedDraws >= _clipped.size())
                _clipped.emplace_back();
            ClippedDraw& out = _clipped[clippedDraws++];
            std::vector<float>& uvs = _clipUVs;
            // The clipper takes texture coordinates as a flat u, v list matching the x, y list, so
            // they are copied out of the vertex structs.
            uvs.resize(static_cast<std::size_t>(triangles.vertCount) * 2);
            for (int i = 0; i < triangles.vertCount; ++i) {
                uvs[static_cast<std::size_t>(i) * 2] = triangles.verts[i].texCoords.u;
                uvs[static_cast<std::size_t>(i) * 2 + 1] = triangles.verts[i].texCoords.v;
            }
            std::vector<float>& positionsOut = _clippedPositions;
            std::vector<float>& uvsOut = _clippedUVs;
            _clipper.clipTriangles(positions, uvs.data(), triangles.indices, triangles.indexCount, positionsOut, uvsOut,
                                   out.indices);
            // The slot lies wholly outside the clip, so no command is issued.
            if (out.indices.empty())
                return;
            // Clipping can change the number of vertices, so it is taken from the output: 12
            // floats make 6 vertices.
            out.vertices.resize(positionsOut.size() / 2);
            for (std::size_t i = 0; i < out.vertices.size(); ++i) {
                e2d::V3F_C4B_T2F& vertex = out.vertices[i];
                vertex.vertices = e2d::Vec3(positionsOut[i * 2], positionsOut[i * 2 + 1], 0.0f);
                vertex.colors = colour;
                vertex.texCoords.u = uvsOut[i * 2];
                vertex.texCoords.v = uvsOut[i * 2 + 1];
            }
            clipped.verts = out.vertices.data();
            clipped.indices = out.indices.data();
            clipped.vertCount = static_cast<int>(out.vertices.size());
            clipped.indexCount = static_cast<int>(out.indices.size());
            drawn = &clipped;
        }
        if (slot->data.hasDarkColor) {
            // The dark colour goes with the light one: premultiplied by the
            // drawn alpha when the texture is.
            const float darkScale = _premultipliedAlpha ? colourByte(alpha) / 255.0f : 1.0f;
            // The alpha passes through colourByte() so that the dark colour is scaled by the same
            // rounded value the vertices carry: 127.5 counts as 127, a scale of about 0.498.
            const e2d::Vec4 dark(slot->darkColor.r * darkScale, slot->darkColor.g * darkScale,
                                 slot->darkColor.b * darkScale, _premultipliedAlpha ? 1.0f : 0.0f);
            // Without a state the slot is still drawn, with the node's own program and no dark
            // colour, and the index stays free for the next slot.
            if (e2d::GLProgramState* state = twoColourState(darkSlots, dark)) {
                programState = state;
                ++darkSlots;
            }
        }
        batch->addCommand(renderer, getGlobalZOrder(), vertices->getTexture(), programState, blend, *drawn, transform,
                          flags);
    };
    for (Slot* slot : _skeleton->getDrawOrder()) {
        drawSlot(slot);
        // Checked before clipEnd(), while clipSlot still names the clip that ran out. Only the
        // first one cut in this draw is kept.
        if (_clipper.wasCut() && !cutClip)
            cutClip = clipSlot;
        // Called for hidden slots too, so a clip that ends at a slot with no attachment still ends
        // there.
        _clipper.clipEnd(*slot);
    }
    // Closes a clip whose end slot did not come up in the draw order, so that it does not reach
    // into the next draw.
    _clipper.end();
    if (cutClip && !_clipCutLogged) {
        // Once per skeleton: the same file is cut short every frame.
        _clipCutLogged = true;
        e2d::log("Skeleton %s: the clip in slot '%s' was cut short: more than %zu steps of clipping work in one draw; "
                 "what it clips beyond them is not drawn",
                 _skeletonFile.c_str(), cutClip->data.name.c_str(), SkeletonClipping::kWorkPerDraw);
    }

    if (_debugSlots || _debugBones)
        drawDebug(renderer, transform, flags);
}

// Outlines region attachments in blue and draws bones as red lines with a point at each origin.
// Meshes get no outline.
void SkeletonRenderer::drawDebug(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags)
{
    if (!_skeleton)
        return;
    e2d::Director* director = e2d::Director::getInstance();
    // Paired with the popMatrix() at the end; a return added between the two would leave the
    // matrix stack one level too deep.
    director->pushMatrix(e2d::MatrixStackType::MODELVIEW);
    director->loadMatrix(e2d::MatrixStackType::MODELVIEW, transform);

    e2d::DrawNode* drawNode = e2d::DrawNode::create(2.0f);
    if (_debugSlots) {
        e2d::glc::lineWidth(1);
        float corners[8];
        for (Slot* slot : _skeleton->getDrawOrder()) {
            if (!slot->attachment || !slot->bone.active || slot->attachment->getType() != AttachmentType::Region)
                continue;
            static_cast<RegionAttachment*>(slot->attachment)->computeWorldVertices(slot->bone, corners);
            const e2d::Vec2 points[4] = {e2d::Vec2(corners[0], corners[1]), e2d::Vec2(corners[2], corners[3]),
                                         e2d::Vec2(corners[4], corners[5]), e2d::Vec2(corners[6], corners[7])};
            drawNode->drawPoly(points, 4, true, e2d::Color4F(0, 0, 1, 1));
        }
    }
    if (_debugBones) {
        e2d::glc::lineWidth(2);
        for (Bone* bone : _skeleton->getBones()) {
            // The bone's tip is the point (length, 0) of its own space taken to skeleton space.
            // With length 10, a = 0, c = 1 and origin (5, 5), the tip is (5, 15).
            const float x = bone->data.length * bone->a + bone->worldX;
            const float y = bone->data.length * bone->c + bone->worldY;
            drawNode->drawLine(e2d::Vec2(bone->worldX, bone->worldY), e2d::Vec2(x, y), e2d::Color4F(1, 0, 0, 1));
        }
        // A second pass, so that the points lie over all the lines. The first bone in the list is
        // blue, the others green.
        bool first = true;
        for (Bone* bone : _skeleton->getBones()) {
            drawNode->drawPoint(e2d::Vec2(bone->worldX, bone->worldY), 4,
                                first ? e2d::Color4F(0, 0, 1, 1) : e2d::Color4F(0, 1, 0, 1));
            first = false;
        }
    }
    if (drawNode)
        drawNode->draw(renderer, transform, flags);
    director->popMatrix(e2d::MatrixStackType::MODELVIEW);
}

// Measures the current pose of regions and meshes, with the node's scale and position applied but
// not its rotation. Clips are ignored, so the box also covers parts a clip would hide.
e2d::Rect SkeletonRenderer::getBoundingBox() const
{
    const e2d::Vec2& position = getPosition();
    if (!_skeleton)
        return e2d::Rect(position.x, position.y, 0, 0);
    // The limits start inside out, so the first point measured replaces all four.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    const float scaleX = getScaleX(), scaleY = getScaleY();
    for (Slot* slot : _skeleton->getSlots()) {
        Attachment* attachment = slot->attachment;
        // Slots of bones the skin does not bring are not shown.
        if (!attachment || !slot->bone.active)
            continue;
        int count = 0;
        float* positions = nullptr;
        if (attachment->getType() == AttachmentType::Region) {
            count = 8;
            positions = worldVertices(count);
            static_cast<RegionAttachment*>(attachment)->computeWorldVertices(slot->bone, positions);
        } else if (attachment->getType() == AttachmentType::Mesh) {
            auto* mesh = static_cast<MeshAttachment*>(attachment);
            count = mesh->worldVerticesLength;
            positions = worldVertices(count);
            mesh->computeWorldVertices(*slot, positions);
        } else {
            continue;
        }
        for (int i = 0; i + 1 < count; i += 2) {
            // Scaling before comparing keeps a negative scale right: x from 10 to 20 at scale -1
            // gives -20 to -10, with the minimum still below the maximum.
            const float x = positions[i] * scaleX, y = positions[i + 1] * scaleY;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    // No point was measured, so the box becomes an empty one at the node's position.
    if (minX == FLT_MAX)
        minX = minY = maxX = maxY = 0.0f;
    return e2d::Rect(position.x + minX, position.y + minY, maxX - minX, maxY - minY);
}

void SkeletonRenderer::onEnter()
{
    // When this returns true, neither the base class nor the update scheduling below runs.
    // onExit() follows the same pattern.
    if (offerToScriptExtended(e2d::kNodeScriptEnter))
        return;
    Node::onEnter();
    // From here on update() is called every frame, until onExit() takes it off the schedule.
    scheduleUpdate();
}

void SkeletonRenderer::onExit()
{
    if (offerToScriptExtended(e2d::kNodeScriptExit))
        return;
    Node::onExit();
    unscheduleUpdate();
}

void SkeletonRenderer::setOpacityModifyRGB(bool value)
{
    // Read at each draw, where it decides the colour multiplier, the blend factors and the form of
    // the dark colour, so a change shows from the next draw.
    _premultipliedAlpha = value;
}

bool SkeletonRenderer::isOpacityModifyRGB() const
{
    return _premultipliedAlpha;
}

void SkeletonRenderer::setBlendFunc(const e2d::BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
}

const e2d::BlendFunc& SkeletonRenderer::getBlendFunc() const
{
    return _blendFunc;
}

AttachmentVertices* SkeletonRenderer::regionAttachmentVertices(RegionAttachment* attachment) const
{
    // The cast is unchecked: rendererObject must be null or an AttachmentVertices. An override
    // that supplies its own vertices must keep to that type.
    return static_cast<AttachmentVertices*>(attachment->rendererObject);
}

AttachmentVertices* SkeletonRenderer::meshAttachmentVertices(MeshAttachment* attachment) const
{
    return static_cast<AttachmentVertices*>(attachment->rendererObject);
}

void SkeletonRenderer::setToSetupPose()
{
    // Without a skeleton the setup pose calls do nothing.
    if (_skeleton)
        _skeleton->setToSetupPose();
}

void SkeletonRenderer::setBonesToSetupPose()
{
    if (_skeleton)
        _skeleton->setBonesToSetupPose();
}

void SkeletonRenderer::setSlotsToSetupPose()
{
    if (_skeleton)
        _skeleton->setSlotsToSetupPose();
}

bool SkeletonRenderer::setSkin(const std::string& skinName)
{
    return _skeleton && _skeleton->setSkin(skinName);
}

bool SkeletonRenderer::setSkin(const char* skinName)
{
    // A std::string must not be built from a null pointer, so null is taken as the empty name,
    // which clears the skin.
    return setSkin(std::string(skinName ? skinName : ""));
}

} // namespace spine
