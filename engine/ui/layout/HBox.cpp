#include "ui/layout/HBox.h"

#include "ui/layout/LayoutBoxDefinitions.h"

#include <new>

namespace e2d {
namespace ui {

E2D_LAYOUT_BOX(HBox, HORIZONTAL)

} // namespace ui
} // namespace e2d
