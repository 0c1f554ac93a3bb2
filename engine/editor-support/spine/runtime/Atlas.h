#pragma once
// The header's old place, still included by the script bindings; it moved
// to runtime/data/. Remove once nothing includes this path.

#include "editor-support/spine/runtime/data/Atlas.h"
