#pragma once
// Clips triangles against a clipping polygon on the CPU. The polygon (any
// simple one, either winding) is cut into triangles by ear clipping; every
// triangle drawn is clipped against each of them (each is convex) and the
// pieces are fanned back into triangles, texture coordinates interpolated.
//
// The work is bounded: cutting up the polygon and clipping cost steps, and a
// budget set once a frame caps them. A step is what one vertex tested
// against an ear or one triangle's box tested against a piece costs; a
// triangle whose box meets a piece's is clipped against it, which costs
// kClipSteps, and each corner the clip keeps costs kCornerSteps more: what
// the draw does with it after (colour, copy, batch, transform and
// rasterise) costs more than the clip itself. Real clipping polygons have tens of vertices and real meshes
// up to a few thousand triangles, far below the budget; a file that asks
// for more has the rest of what it clips dropped (nothing of it is drawn),
// so a clip never shows more than its polygon covers.

#include <cstddef>
#include <vector>

namespace spine {

class ClippingAttachment;
struct Slot;

class SkeletonClipping {
public:
    // Steps one node's draw may spend: about 10 ms of an optimised build
    // whatever they are spent on (the dearest, triangles whose boxes meet
    // every piece and that miss them all, and triangles each cut into a
    // hexagon that is drawn, included), so under 1 s over 60 frames. A clip
    // of 100 corners over 10,000 triangles still fits.
    static constexpr std::size_t kWorkPerDraw = 2000000;
    // What clipping one triangle against one piece costs, in steps: its
    // box test and the clip (up to six corners against three edges).
    static constexpr std::size_t kClipSteps = 16;
    // What each corner a clip keeps costs, in steps: a triangle cut into a
    // hexagon costs kClipSteps + 6 * kCornerSteps (112), about what drawing
    // it costs the frame on the CPU.
    static constexpr std::size_t kCornerSteps = 16;

    // Gives the clipper `steps` until the next call and clears the count
    // and the cut mark.
    void setWorkBudget(std::size_t steps);
    std::size_t workDone() const { return _workDone; }
    // The budget ran out since it was set: something clipped was dropped.
    bool wasCut() const { return _cut; }

    // Starts clipping with the polygon (x, y pairs in skeleton space).
    // False, leaving clipping off, for fewer than three vertices or a
    // polygon without a corner to cut off. With the budget spent the
    // clipping is on and drops everything.
    bool begin(const std::vector<float>& polygon);
    void end();
    bool isClipping() const { return _clipping; }

    // A clipping attachment shown in a slot starts clipping with its world
    // polygon; it clips the slots after it in the draw order up to its end
    // slot, or to the end of the draw order when that is its own slot or
    // one drawn before it. clipEnd(slot) after each slot drawn ends it at
    // its end slot. False when the polygon does not clip (see begin).
    bool clipStart(const Slot& slot, const ClippingAttachment& clip);
    void clipEnd(const Slot& slot);

    // Clips the indexed triangles of positions (x, y) and uvs (u, v):
    // outPositions, outUVs and outIndices receive the visible part.
    void clipTriangles(const float* positions, const float* uvs, const unsigned short* indices, int indexCount,
                       std::vector<float>& outPositions, std::vector<float>& outUVs,
                       std::vector<unsigned short>& outIndices);

private:
    // Takes steps of the budget; false (marking the cut and spending the
    // rest) when fewer are left.
    bool step(std::size_t steps);

    // A counter-clockwise triangle of the polygon (x, y per corner) and
    // the box around it.
    struct Piece {
        float xy[6];
        float minX, minY, maxX, maxY;
    };
    void addPiece(const float* corners);

    std::vector<Piece> _pieces;
    bool _clipping = false;
    std::size_t _budget = kWorkPerDraw;
    std::size_t _workDone = 0;
    bool _cut = false;
    // The slot whose attachment clips, and the index of its end slot.
    const Slot* _startSlot = nullptr;
    int _endSlot = -1;
};

} // namespace spine
