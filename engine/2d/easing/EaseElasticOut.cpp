/*
 * Defines reverse here because it needs EaseElasticIn as a complete type.
 */
#include "2d/easing/EaseElasticOut.h"

#include "2d/easing/EaseElasticIn.h"

namespace e2d {

EaseElastic* EaseElasticOut::reverse() const
{
    return innerReverse<EaseElasticIn>(_period);
}

} // namespace e2d
