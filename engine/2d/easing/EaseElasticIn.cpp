/*
 * Defines reverse here because it needs EaseElasticOut as a complete type.
 */
#include "2d/easing/EaseElasticIn.h"

#include "2d/easing/EaseElasticOut.h"

namespace e2d {

EaseElastic* EaseElasticIn::reverse() const
{
    return innerReverse<EaseElasticOut>(_period);
}

} // namespace e2d
