/*
 * Shared look of the community screens (see look.h).
 */
#include "community/look.h"

#include "app/state.h"
#include "core/state.h"
#include "core/theme.h"
#include "ui/kit.h"

#include <cmath>

namespace community {

using namespace platform;

// A 3:2 screen is the reference: 960 by 640 pixels gives 960 / 640 / 1.5 = 1, and 1136 by 640
// gives about 1.18, so text grows on longer screens. Without a known pixel width the factor is 1,
// which also avoids dividing by zero.
double text_factor() {
    const DisplayMetrics& m = Display::metrics();
    return m.pixelWidth > 0 ? static_cast<double>(m.pixelHeight) / m.pixelWidth / 1.5 : 1;
}

bool white_list_theme() {
    const std::string& t = core::prefs().acttheme;
    return t == "16" || t == "18" || t == "19";
}

Rgba button_label_colour() {
    return white_list_theme() ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
}

core::Colour page_text_colour() {
    return ui::is_theme50() ? core::theme().listcattext : core::theme().listtextcolor;
}

GroupPtr make_button(Group& parent, const std::string& label, double x, double y, const ButtonLook& look,
                     std::function<void()> action) {
    GroupPtr button = Display::newGroup(&parent);
    TextOptions o;
    o.text = label;
    o.font = app::state().systemFontBold;
    o.fontSize = look.label_size * text_factor();
    if (ui::is_theme50()) {
        // The rectangle starts at minus half its size, so its centre falls on the group's origin,
        // where the label is placed as well.
        auto rect =
            Display::newRect(button.get(), -look.width / 2, -look.height / 2, look.width, look.height);
        ui::fill_with(*rect, ui::derir().confirmButton);
        rect->name = "button";
        TextPtr text = Display::newText(button.get(), o);
        ui::fill_with(*text, ui::derir().confirmButtonText);
        text->x = 0;
        text->y = 0;
    } else {
        ImagePtr image = Display::newImage(button.get(), core::theme().listbtn, Folder::Resource);
        image->x = 0;
        image->y = 0;
        image->xScale = look.image_width_factor;
        image->yScale = look.image_height_factor;
        image->name = "button";
        TextPtr text = Display::newText(button.get(), o);
        const Rgba c = button_label_colour();
        text->setTextColor(c.r, c.g, c.b, c.a);
        text->x = 0;
        text->y = 0;
    }
    // A label wider than its button (a long translation) is shrunk to fit.
    if (TextPtr text = button_label(*button)) {
        // Child 1 is the shape or picture. Its width is multiplied by its scale because the
        // classic picture is stretched by xScale. The factor 0.92 leaves 4% free on each side: a
        // 200 wide button has room for 184, so a 230 wide label is scaled to 0.8.
        const double room = button->child(1)->width() * std::abs(button->child(1)->xScale) * 0.92;
        if (text->width() > room && text->width() > 0)
            text->xScale = text->yScale = room / text->width();
    }
    button->x = x;
    button->y = y;
    button->name = label;
    button->addTouchListener([action = std::move(action)](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended && action)
            action();
        return true;
    });
    // Taps arrive separately from touches, so they need a listener of their own to stay away from
    // what lies beneath the button.
    button->addTapListener([](const TapEvent&) { return true; });
    return button;
}

TextPtr button_label(const Group& button) {
    // The cast gives null when the second child is no text, so callers have to test the result.
    return button.numChildren() >= 2 ? std::dynamic_pointer_cast<TextObject>(button.child(2)) : nullptr;
}

void close_web_popup_soon(const native::WebViewPtr& popup) {
    // The weak pointer does not keep the view alive until the timer fires. If it has gone by then,
    // or another pop-up has taken its place, nothing is closed.
    std::weak_ptr<native::WebView> weak = popup;
    Runtime::get().perform_with_delay(0, [weak](const Event&) {
        auto view = weak.lock();
        if (view && native::webPopup() == view)
            native::cancelWebPopup();
    });
}

} // namespace community
