#include "ui/layout/RelativeBox.h"

#include "ui/layout/LayoutBoxDefinitions.h"

#include <new>

namespace e2d {
namespace ui {

E2D_LAYOUT_BOX(RelativeBox, RELATIVE)

} // namespace ui
} // namespace e2d
