/*
 * Wraps the page round a cone with its apex on the rectangle's left edge line, then turns it about
 * that edge. At time 0 the cone is flat and x and y stay as they were.
 */
#include "2d/grid/PageTurn3D.h"

#include "2d/grid/Grid3D.h"
#include "2d/grid/NodeGrid.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

bool PageTurn3D::initWithDuration(float duration, const Size& gridSize)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    return true;
}

void PageTurn3D::update(float time)
{
    const float pi = 3.1415927f;
    const float tt = std::max(0.0f, time - 0.25f);
    // The apex stays at -100 for the first quarter, then slides down to -381.25 at time 1.
    const float ay = -100 - tt * tt * 500;
    const float s = std::sqrt(time);
    // The cone's angle narrows from 90 to 45 degrees at time 0.25, where both branches meet, then
    // widens back to 90.
    const float theta = s > 0.5f ? pi / 2 * s : pi / 2 * (1 - s);
    const double rho = (2.0 - time) * 3.14159265358979323846;
    const float sinRho = static_cast<float>(std::sin(rho));
    const float cosRho = static_cast<float>(std::cos(rho));
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    const float originX = getGridRect().origin.x;
    moveVertices([&](Vec3& p, const Vec2&) {
        // The cone and the turn assume a left edge at x = 0; the origin is added back at the end.
        p.x -= originX;
        const float bigR = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
        const float r = bigR * sinTheta;
        const float beta = std::asin(p.x / bigR) / sinTheta;
        const float cosBeta = std::cos(beta);
        p.x = beta <= pi ? r * std::sin(beta) : 0.0f;
        p.y = bigR + ay - r * (1 - cosBeta) * sinTheta;
        p.z = r * (1 - cosBeta) * cosTheta;
        p.x = p.z * sinRho + p.x * cosRho;
        p.z = (p.z * cosRho - p.x * sinRho) / 7;
        if (p.z < 0.5f)
            p.z = 0.5f;
        p.x += originX;
    });
}

GridBase* PageTurn3D::getGrid()
{
    Grid3D* grid = _gridNodeTarget ? Grid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
    if (grid)
        grid->setNeedDepthTestForBlit(true);
    return grid;
}

} // namespace e2d
