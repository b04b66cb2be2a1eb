/*
 * The widget kit's start state for tests (see reset.h).
 */
#include "ui/reset.h"

#include "ui/kit.h"
#include "ui/tableview.h"
#include "ui/touchblocker.h"

namespace ui {

void reset_for_tests() {
    touchBlocker::hide();
    tableView::reset_module();
    kit() = KitGlobals{};
}

} // namespace ui
