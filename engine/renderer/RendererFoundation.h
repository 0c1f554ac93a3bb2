#pragma once
// The foundation types the renderer builds on, gathered in one place:
// reference counting from engine/base, maths values and colours from
// engine/math.

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "math/Color4F.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
