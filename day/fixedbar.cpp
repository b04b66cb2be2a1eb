/*
 * The fixed classic title bar (see fixedbar.h).
 */
#include "day/fixedbar.h"

#include "app/state.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace day {

using namespace platform;

namespace {

// Draws a title bar from fixed pictures into a given view. add_fixed_bar() adds the bar picture
// first, then the title and the end controls, so these lie on top of it. image_button() builds
// each picture control, and its release handler returns true even with an empty callback, which is
// how a bar without an action still swallows the tap.
GroupPtr image_button(Group& view, const std::string& file, double x, double y, std::function<void()> fn,
                      const char* name) {
    ui::ButtonOptions options;
    options.parent = &view;
    options.defaultFile = file;
    options.onRelease = [fn = std::move(fn)](const TouchEvent&) {
        if (fn)
            fn();
        return true;
    };
    GroupPtr button = ui::newImageButton(options);
    button->x = x;
    button->y = y;
    button->name = name;
    return button;
}

} // namespace

FixedBar add_fixed_bar(Group& view, const FixedBarOptions& options) {
    FixedBar made;
    const double y = ui::kit().movenavbarfromtop;
    made.bar = image_button(view, "graphics/theme0/navBar.png", 384, y, options.onBarTap, "title bar");
    made.bar->xScale = made.bar->yScale = 2.5;

    TextOptions text;
    text.text = options.title;
    text.font = app::state().systemFontBold;
    text.fontSize = 32;
    made.title = Display::newText(&view, text);
    made.title->setTextColor(255, 255, 255);
    made.title->x = 384;
    made.title->y = y;
    made.title->name = "title";

    made.back = image_button(view, options.backImage, ui::min_vis_x() + 60, y, options.onBack, "back");
    // The end controls sit 60 inside the visible edges, not the content edges. Without a trash
    // picture, made.trash stays null, so callers must test it before use.
    if (!options.trashImage.empty())
        made.trash = image_button(view, options.trashImage, ui::min_vis_x() + ui::visible_width() - 60, y,
                                  options.onTrash, "trash");
    return made;
}

} // namespace day
