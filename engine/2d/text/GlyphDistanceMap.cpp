/*
 * Converts antialiased coverage into a signed distance map that keeps the sub-texel position of
 * the edge. make pads the glyph and runs distanceMapTransform twice, on the coverage and on its
 * inverse, to get distances outside and inside the shape. Each run estimates edge directions with
 * distanceMapGradient, then lets DistanceMapField spread the nearest edge texel from neighbour to
 * neighbour until nothing improves. The difference of the two results becomes one byte per texel.
 */
#include "2d/text/GlyphDistanceMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace e2d {

namespace {

// Stands for no edge found yet; it must exceed any real distance in a glyph image, so that the
// first real candidate wins.
constexpr double kFarAway = 1000000.0;
constexpr double kDistanceEpsilon = 1e-3;

void distanceMapGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx, std::vector<double>& gy)
{
    const double sqrt2 = 1.4142136;
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            // Only partly covered texels get a direction; full, empty and border texels keep (0,
            // 0). The unit vector points towards higher coverage: with full texels on the left and
            // empty ones on the right it is (-1, 0).
            if (img[k] > 0.0 && img[k] < 1.0) {
                gx[k] = -img[k - w - 1] - sqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] + sqrt2 * img[k + 1] +
                        img[k + w + 1];
                gy[k] = -img[k - w - 1] - sqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] + sqrt2 * img[k + w] +
                        img[k + w + 1];
                double length = gx[k] * gx[k] + gy[k] * gy[k];
                if (length > 0.0) {
                    length = std::sqrt(length);
                    gx[k] /= length;
                    gy[k] /= length;
                }
            }
        }
    }
}

// Distance from the texel centre to the edge inside a texel of coverage a,
// for an edge running across the gradient.
double distanceMapEdge(double gx, double gy, double a)
{
    // Covers edges along an axis and texels without a gradient, and keeps zero out of the division
    // below. Coverage 0.75 gives -0.25: the centre lies a quarter texel inside.
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    // The distance is the same under mirroring and swapping axes, so one case with gx >= gy > 0 is
    // enough.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy)
        std::swap(gx, gy);
    // The coverage at which the edge passes exactly through a texel corner. For (0.8, 0.6) it is
    // 0.375: below that the edge cuts off a triangle, up to 0.625 it crosses two opposite sides
    // and the distance is linear, and above that the triangle case is mirrored.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Keeps for each texel the offset from its nearest known edge texel and the resulting distance.
// The images are held by reference and must outlive the field.
struct DistanceMapField {
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    int h;
    std::vector<int> distx;
    std::vector<int> disty;
    std::vector<double> dist;

    // Distance from a texel whose nearest edge texel is the one candidate c
    // points to, seen along (xi, yi).
    double through(int c, int xc, int yc, int xi, int yi) const
    {
        // The stored offset leads back to the edge texel: a candidate at x = 5 with offset 2
        // points to x = 3. A texel that has found no edge points to itself, where coverage is 0,
        // and so offers nothing.
        const int closest = c - xc - yc * w;
        double a = std::clamp(img[closest], 0.0, 1.0);
        if (a == 0.0)
            return kFarAway;
        const double dx = xi;
        const double dy = yi;
        const double di = std::sqrt(dx * dx + dy * dy);
        // At zero offset there is no direction to look along, so the texel's own gradient is used
        // instead.
        const double df = di == 0.0 ? distanceMapEdge(gx[closest], gy[closest], a) : distanceMapEdge(dx, dy, a);
        return di + df;
    }

    // Tries the neighbour at i + offset; (sx, sy) is the step from it.
    void tryCandidate(int i, int offset, int sx, int sy, double& olddist, bool& changed)
    {
        const int c = i + offset;
        const int cdistx = distx[c];
        const int cdisty = disty[c];
        const int newdistx = cdistx + sx;
        const int newdisty = cdisty + sy;
        const double newdist = through(c, cdistx, cdisty, newdistx, newdisty);
        // Each accepted change must shorten the distance by more than the epsilon. Without that
        // margin, rounding could keep the sweeps in run going without end.
        if (newdist < olddist - kDistanceEpsilon) {
            distx[i] = newdistx;
            disty[i] = newdisty;
            dist[i] = newdist;
            olddist = newdist;
            changed = true;
        }
    }

    void run()
    {
        const int n = w * h;
        distx.assign(n, 0);
        disty.assign(n, 0);
        dist.assign(n, 0.0);
        // Empty texels start far away, partly covered ones at their own edge distance and full
        // ones at 0. Texels at 0 or below are skipped by the sweeps and act as sources.
        for (int i = 0; i < n; ++i) {
            if (img[i] <= 0.0)
                dist[i] = kFarAway;
            else if (img[i] < 1.0)
                dist[i] = distanceMapEdge(gx[i], gy[i], img[i]);
        }
        const int up = -w, down = w, left = -1, right = 1;
        bool changed;
        do {
            changed = false;
            // The downward sweep takes candidates from the row above and from the left, then goes
            // back along the row to carry distances from the right. The first and last columns are
            // handled apart so that no neighbour is read from outside the row.
            for (int y = 1; y < h; ++y) {
                int i = y * w;
                double olddist = dist[i];
                if (olddist > 0) {
                    tryCandidate(i, up, 0, 1, olddist, changed);
                    if (w > 1)
                        tryCandidate(i, up + right, -1, 1, olddist, changed);
                }
                ++i;
                for (int x = 1; x < w - 1; ++x, ++i) {
                    olddist = dist[i];
                    if (olddist <= 0)
                        continue;
                    tryCandidate(i, left, 1, 0, olddist, changed);
                    tryCandidate(i, up + left, 1, 1, olddist, changed);
                    tryCandidate(i, up, 0, 1, olddist, changed);
                    tryCandidate(i, up + right, -1, 1, olddist, changed);
                }
                if (w > 1) {
                    olddist = dist[i];
                    if (olddist > 0) {
                        tryCandidate(i, left, 1, 0, olddist, changed);
                        tryCandidate(i, up + left, 1, 1, olddist, changed);
                        tryCandidate(i, up, 0, 1, olddist, changed);
                    }
                }
                i = y * w + w - 2;
                for (int x = w - 2; x >= 0; --x, --i) {
                    olddist = dist[i];
                    if (olddist <= 0)
                        continue;
                    tryCandidate(i, right, -1, 0, olddist, changed);
                }
            }
            // Mirrors the first sweep from the bottom up, which also reaches row 0. Both repeat
            // until a full round changes nothing.
            for (int y = h - 2; y >= 0; --y) {
                int i = y * w + w - 1;
                double olddist = dist[i];
                if (olddist > 0) {
                    tryCandidate(i, down, 0, -1, olddist, changed);
                    if (w > 1)
                        tryCandidate(i, down + left, 1, -1, olddist, changed);
                }
                --i;
                for (int x = w - 2; x > 0; --x, --i) {
                    olddist = dist[i];
                    if (olddist <= 0)
                        continue;
                    tryCandidate(i, right, -1, 0, olddist, changed);
                    tryCandidate(i, down + right, -1, -1, olddist, changed);
                    tryCandidate(i, down, 0, -1, olddist, changed);
                    tryCandidate(i, down + left, 1, -1, olddist, changed);
                }
                if (w > 1) {
                    olddist = dist[i];
                    if (olddist > 0) {
                        tryCandidate(i, right, -1, 0, olddist, changed);
                        tryCandidate(i, down + right, -1, -1, olddist, changed);
                        tryCandidate(i, down, 0, -1, olddist, changed);
                    }
                }
                i = y * w + 1;
                for (int x = 1; x < w; ++x, ++i) {
                    olddist = dist[i];
                    if (olddist <= 0)
                        continue;
                    tryCandidate(i, left, 1, 0, olddist, changed);
                }
            }
        } while (changed);
    }
};

std::vector<double> distanceMapTransform(const std::vector<double>& img, int w, int h)
{
    std::vector<double> gx(img.size());
    std::vector<double> gy(img.size());
    distanceMapGradient(img, w, h, gx, gy);
    DistanceMapField field{img, gx, gy, w, h, {}, {}, {}};
    field.run();
    // Texels more than half covered can have negative distances; these are cut to 0 because the
    // run on the inverted image measures that side.
    for (double& d : field.dist)
        d = std::max(d, 0.0);
    return field.dist;
}

} // namespace

unsigned char* GlyphDistanceMap::make(const unsigned char* coverage, long width, long height)
{
    if (!coverage || width <= 0 || height <= 0)
        return nullptr;
    // The empty margin gives the outside distances room to fall off, and keeps the glyph's own
    // border texels away from the image border, where no gradient is computed.
    const int w = static_cast<int>(width) + 2 * Spread;
    const int h = static_cast<int>(height) + 2 * Spread;
    std::vector<double> data(static_cast<size_t>(w) * h, 0.0);
    for (long j = 0; j < height; ++j) {
        for (long i = 0; i < width; ++i)
            data[(j + Spread) * w + i + Spread] = coverage[j * width + i] / 255.0;
    }
    const std::vector<double> outside = distanceMapTransform(data, w, h);
    for (double& v : data)
        v = 1.0 - v;
    const std::vector<double> inside = distanceMapTransform(data, w, h);

    // The caller owns the map and frees it with delete[], as renderCharAt does.
    auto* out = new unsigned char[static_cast<size_t>(w) * h];
    for (size_t i = 0; i < data.size(); ++i) {
        // The edge sits at 128 and each texel of distance is worth 16 steps. At a hard straight
        // edge the two neighbouring texels are half a texel away on either side, giving 120
        // outside and 136 inside; from about 8 texels on, the value saturates.
        const double value = std::clamp(128.0 - 16.0 * (outside[i] - inside[i]), 0.0, 255.0);
        out[i] = static_cast<unsigned char>(value);
    }
    return out;
}

} // namespace e2d
