#pragma once
// A cube-map texture built from six image files (+x, -x, +y, -y, +z, -z),
// sampled linearly with clamped edges; the skybox brush draws it.
//
// Its GL object is a cube map, and getName() answers it, so a sampler
// uniform set to the texture (GLProgramState::setUniformTexture, a material
// sampler) binds the cube; a samplerCube uniform binds it as a cube map.
// Faces that are neither RGB nor RGBA (grey, grey-alpha, 16-bit) are
// converted to RGBA8888 before upload; a face that is missing or does not
// decode is logged and left undefined. Main thread only (GL).

#include "renderer/Texture2D.h"

#include <string>
#include <vector>

namespace e2d {

class TextureCube : public Texture2D {
public:
    // Autoreleased; null when no GL name could be made.
    static TextureCube* create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                               const std::string& negativeY, const std::string& positiveZ,
                               const std::string& negativeZ);

    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);
    void setTexParameters(const TexParams& params);

    // How many of the six faces were uploaded.
    int getLoadedFaceCount() const { return _loadedFaces; }

protected:
    TextureCube() = default;
    ~TextureCube() override = default;

private:
    std::vector<std::string> _imagePaths;
    int _loadedFaces = 0;
};

} // namespace e2d
