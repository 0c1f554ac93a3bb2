#pragma once
// Triangles built from quads over one index array shared by every quad
// command (two triangles per quad). The shared array holds at most 65,536
// indices, so one command draws at most 10,922 quads.

#include "renderer/TrianglesCommand.h"

#include <memory>
#include <vector>

namespace e2d {

class QuadCommand : public TrianglesCommand {
public:
    static constexpr int kMaxSharedIndices = 65536;
    static constexpr int kMaxQuads = kMaxSharedIndices / 6;

    QuadCommand() = default;
    ~QuadCommand() override;

    // Quads beyond kMaxQuads are not drawn (and logged).
    void init(float globalOrder, GLuint textureID, GLProgramState* shader, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, Texture2D* texture, GLProgramState* shader, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);

    // The index order of one quad (two triangles over its four vertices).
    static constexpr unsigned short kQuadOrder[6] = {0, 1, 2, 3, 2, 1};
    // Writes that order for `quads` consecutive quads, four vertices apart,
    // the first quad's vertices starting at `firstVertex`.
    static void writeQuadIndices(unsigned short* out, int quads, unsigned short firstVertex = 0);

    // The shared array and its capacity in indices; for tests.
    static const unsigned short* sharedIndices();
    static int sharedIndexCapacity();

protected:
    void reIndex(int indicesCount);

    int _indexSize = -1;
    // Retired shared arrays, rarely any: kept out of line so the command
    // stays small for the batching passes.
    std::unique_ptr<std::vector<unsigned short*>> _ownedIndices;
};

} // namespace e2d
