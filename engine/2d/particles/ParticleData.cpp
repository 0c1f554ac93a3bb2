/*
 * Holds particle state as one array per value, so particle i is slot i of each of them. init
 * allocates, release frees and copyParticle copies one slot, and all three walk the same list; an
 * array left out of that list would be neither allocated, freed nor copied.
 */
#include "2d/particles/ParticleData.h"

#include <cstdlib>
#include <type_traits>

namespace e2d {

namespace {

// Every array in allocation order, so init, release and copy walk one list.
template <typename Fn> void forEachParticleArray(ParticleData& d, Fn&& fn)
{
    fn(d.posx);
    fn(d.posy);
    fn(d.startPosX);
    fn(d.startPosY);
    fn(d.colorR);
    fn(d.colorG);
    fn(d.colorB);
    fn(d.colorA);
    fn(d.deltaColorR);
    fn(d.deltaColorG);
    fn(d.deltaColorB);
    fn(d.deltaColorA);
    fn(d.size);
    fn(d.deltaSize);
    fn(d.rotation);
    fn(d.deltaRotation);
    fn(d.timeToLive);
    fn(d.atlasIndex);
    fn(d.modeA.dirX);
    fn(d.modeA.dirY);
    fn(d.modeA.radialAccel);
    fn(d.modeA.tangentialAccel);
    fn(d.modeB.angle);
    fn(d.modeB.degreesPerSecond);
    fn(d.modeB.radius);
    fn(d.modeB.deltaRadius);
}

} // namespace

bool ParticleData::init(int count)
{
    // Frees the arrays of an earlier init; a negative count is refused after this, so it leaves
    // the data empty.
    release();
    if (count < 0)
        return false;
    maxCount = count;
    // One slot at least, so an empty system still has arrays to point at.
    const std::size_t slots = static_cast<std::size_t>(count ? count : 1);
    bool ok = true;
    forEachParticleArray(*this, [&](auto*& array) {
        using Element = std::remove_pointer_t<std::remove_reference_t<decltype(array)>>;
        // The walk goes on after a failed allocation, so each pointer is either a new zeroed array
        // or null, and release can free them all.
        array = static_cast<Element*>(std::calloc(slots, sizeof(Element)));
        ok = ok && array;
    });
    if (!ok) {
        release();
        return false;
    }
    return true;
}

void ParticleData::release()
{
    forEachParticleArray(*this, [](auto*& array) {
        std::free(array);
        array = nullptr;
    });
    maxCount = 0;
}

void ParticleData::copyParticle(int to, int from)
{
    // Neither index is checked; both must lie within the allocated slots.
    forEachParticleArray(*this, [&](auto*& array) { array[to] = array[from]; });
}

} // namespace e2d
