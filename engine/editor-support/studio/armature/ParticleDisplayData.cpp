/*
 * Creates autoreleased particle display records; a failed allocation gives null instead of an
 * exception.
 */
#include "editor-support/studio/armature/ParticleDisplayData.h"

#include <new>

namespace studio {

ParticleDisplayData* ParticleDisplayData::create()
{
    auto* data = new (std::nothrow) ParticleDisplayData();
    if (data) {
        data->autorelease();
    }
    return data;
}

} // namespace studio
