#include "connection/KLockable.h"

KLockable::~KLockable() = default;
