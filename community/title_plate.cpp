/*
 * The title plate of the onboarding screens (see title_plate.h).
 */
#include "community/title_plate.h"

#include "ui/kit.h"
#include "ui/navbar.h"

namespace community {

using namespace platform;

TitlePlate add_title_plate(Group& view, const std::string& title) {
    TitlePlate result;
    ui::navbar::Bar bar = ui::navbar::create(view, title);
    result.bar = bar.bar;
    if (bar.bar)
        bar.bar->isVisible = false;
    // The plate is as high as the bar: 101 units in the modern theme.
    const double plate_w = ui::visible_width() / 3;
    const double plate_h = 101;
    result.plate = Display::newRect(&view, ui::min_vis_x(), 0, plate_w, plate_h);
    ui::fill_with(*result.plate, ui::derir().titleRect);
    result.plate->name = "title plate";
    if (bar.title) {
        // The title moves in front of the plate, 10 units below its centre.
        view.insert(bar.title);
        bar.title->x = ui::min_vis_x() + plate_w / 2;
        bar.title->y = plate_h / 2 + 10;
        const double width = bar.title->width();
        if (width > plate_w) {
            const double factor = plate_w * 0.95 / width;
            bar.title->xScale = bar.title->yScale = factor;
        }
        result.title = bar.title;
    }
    return result;
}

void on_release(DisplayObject& object, std::function<void()> action) {
    object.addTouchListener([action = std::move(action)](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended && action)
            action();
        return true;
    });
}

} // namespace community
