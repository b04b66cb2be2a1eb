/*
 * The shared pieces of the settings screens (see look.h).
 */
#include "settings/look.h"

#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/state.h"
#include "core/theme.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

namespace settings {

using namespace platform;

// Answers which look is in force and gives the settings screens the pieces that depend on it or on
// the room they have: image paths, the banner strip and texts cut to a width. The path functions
// and the strip ask modern() anew at each call, so nothing here has to be refreshed when the look
// changes.
bool modern() {
    return ui::is_theme50();
}

std::string image_folder() {
    return modern() ? ui::theme50_folder() : std::string("graphics/theme0/");
}

std::string look_image(const std::string& classic, const std::string& modern_file) {
    return modern() ? ui::theme50_folder() + modern_file : "graphics/theme0/" + classic;
}

void add_banner_strip(Group& view) {
    const double banner = app::state().bannerHeight;
    const double top = ui::min_vis_y() + ui::visible_height() - banner;
    auto box = Display::newRect(&view, ui::min_vis_x(), top, ui::visible_width(), banner);
    ui::fill_with(*box, core::theme().listadbottombox);
    box->name = "banner box";
    if (modern())
        return;
    ImagePtr ad = Display::newImage(&view, "graphics/theme0/pelun-ad.png", Folder::Resource);
    if (ad) {
        ad->x = ui::min_vis_x() + ui::visible_width() / 2;
        ad->y = top + banner / 2;
        ad->alpha = 0.1;
        ad->name = "banner placeholder";
    }
}

void shorten_to_fit(TextObject& text, double room) {
    if (text.width() <= room)
        return;
    std::string shown = text.text();
    // The width is measured again with the dots already attached, so text and dots must fit
    // together. If no character fits beside them, "..." alone remains and the loop ends, whatever
    // the room.
    while (!shown.empty() && text.width() > room) {
        // One whole UTF-8 character from the end.
        do
            shown.pop_back();
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80);
        if (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0x80))
            shown.pop_back();
        text.setText(shown + "...");
    }
}

} // namespace settings
