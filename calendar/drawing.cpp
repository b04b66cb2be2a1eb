/*
 * The calendar's shared drawing helpers (see drawing.h).
 */
#include "calendar/drawing.h"

#include "app/state.h"
#include "core/fileops.h"
#include "core/state.h"

#include <algorithm>

namespace calendar {

using namespace platform;

// Theme "18" without its photo file ends with an empty path, as do other ids, so nothing is drawn.
void draw_wallpaper(Group& view, const std::string& image_folder, double w, double h) {
    const std::string& id = core::prefs().acttheme;
    std::string wallpaper;
    Folder folder = Folder::Resource;
    if (id == "18" && core::fileexists("Images/dphoto-wallpaper.jpg")) {
        wallpaper = "Images/dphoto-wallpaper.jpg";
        folder = Folder::Documents;
    } else if (id == "19") {
        wallpaper = image_folder + "/bg_background_sunrise.jpg";
    }
    if (wallpaper.empty())
        return;
    ImagePtr img = Display::newImage(&view, wallpaper, folder);
    // Each axis scales on its own, so proportions may change: a 384-wide image on a 768 canvas
    // gets xScale 2. The floor of 1.0 prevents division by zero.
    img->xScale = w / std::max(1.0, img->width());
    img->yScale = h / std::max(1.0, img->height());
    img->x = w / 2;
    img->y = h / 2;
}

// Another cell clears the earlier press, so two cells never form a pair. Presses at 1000 and 1400
// on one cell set `second`; one at 1800 sets it again, because every press becomes the new
// reference.
void DoubleTap::began(int cday, double time) {
    second = false;
    if (cday != last_cday)
        last_press = 0;
    last_cday = cday;
    if (app::state().doubleclickneeded == 1) {
        if (time - last_press < 500)
            second = true;
        last_press = time;
    }
}

bool DoubleTap::acts() const {
    return app::state().doubleclickneeded != 1 || second;
}

TextPtr bold_text(Group* parent, const std::string& text, double size, const Rgba& colour, TextAlign align,
                  double width) {
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    o.fontSize = size;
    o.align = align;
    o.width = width;
    TextPtr t = Display::newText(parent, o);
    t->fill = Paint::solid(colour);
    return t;
}

} // namespace calendar
