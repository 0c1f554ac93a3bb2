#include "ui/layout/VBox.h"

#include "ui/layout/LayoutBoxDefinitions.h"

#include <new>

namespace e2d {
namespace ui {

E2D_LAYOUT_BOX(VBox, VERTICAL)

} // namespace ui
} // namespace e2d
