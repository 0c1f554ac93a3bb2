#pragma once
// The off-screen surface behind a grid effect. While a grid is active, the
// NodeGrid holding it brackets its drawing with beforeDraw and afterDraw:
// the subtree is drawn into the grid's texture (window-sized, in pixels)
// instead of the screen, and the texture is then drawn back through a mesh
// whose vertices the effect actions move. The mesh covers the grid
// rectangle (in points) in columns x rows cells; subclasses choose whether
// cells share corners (Grid3D) or own them (TiledGrid3D).
//
// Indices are 16 bits wide: a grid whose vertex count would not fit, or
// with fewer than one column or row, is refused at initialisation.
// Main thread only (GL).

#include "2d/core/Director.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <GLES2/gl2.h>

#include <vector>

namespace e2d {

class GLProgram;
class Grabber;
class Node;
class Texture2D;

class GridBase : public Ref {
public:
    static GridBase* create(const Size& gridSize);
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

    ~GridBase() override;

    // A new window-sized texture (sides raised to powers of two).
    bool initWithSize(const Size& gridSize, const Rect& rect);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    bool isActive() const { return _active; }
    // Switching off re-applies the director's projection.
    void setActive(bool active);
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return _gridSize; }
    void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // Rebuilds the mesh when the flag changes.
    void setTextureFlipped(bool flipped);
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& rect) { _gridRect = rect; }
    Texture2D* getTexture() const { return _texture; }

    // An orthographic projection of the window in pixels, identity model-view.
    void set2DProjection();
    void beforeDraw();
    void afterDraw(Node* target);

    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

protected:
    GridBase() = default;
    // Whether a mesh of that many columns and rows can be indexed.
    virtual bool acceptsGridSize(const Size& gridSize) const;
    // Draws the captured picture through a mesh (x, y, z vertices, u, v
    // coordinates, triangle indices) with the grid's program; true when it
    // drew.
    bool drawMesh(const std::vector<GLfloat>& vertices, const std::vector<GLfloat>& texCoordinates,
                  const std::vector<GLushort>& indices);

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    Texture2D* _texture = nullptr;
    Vec2 _step;
    Grabber* _grabber = nullptr;
    bool _isTextureFlipped = false;
    GLProgram* _shaderProgram = nullptr;
    Director::Projection _directorProjection = Director::Projection::THREE_D;
    Rect _gridRect;
};

} // namespace e2d
