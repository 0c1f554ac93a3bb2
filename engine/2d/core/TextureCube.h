#pragma once
// A cube-map texture built from six image files (+x, -x, +y, -y, +z, -z),
// sampled linearly with clamped edges; the skybox brush draws it.
//
// Its GL object is a cube map, kept in getCubeName(): the 2D name of the
// Texture2D base stays 0, so 2D binding paths never bind it by mistake.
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

    GLuint getCubeName() const { return _cubeName; }
    // How many of the six faces were uploaded.
    int getLoadedFaceCount() const { return _loadedFaces; }

protected:
    TextureCube() = default;
    ~TextureCube() override;

private:
    std::vector<std::string> _imagePaths;
    GLuint _cubeName = 0;
    int _loadedFaces = 0;
};

} // namespace e2d
