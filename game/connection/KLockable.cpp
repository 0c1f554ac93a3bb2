#include "connection/KLockable.h"

namespace e2d {

KLockable::~KLockable() = default;

} // namespace e2d
