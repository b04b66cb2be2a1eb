/*
 * The shared frame of the reminder pop-ups (see popup_frame.h).
 */
#include "reminders/popup_frame.h"

#include "ads/globals.h"
#include "app/state.h"
#include "core/state.h"
#include "core/theme.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"

namespace reminders {

using namespace platform;

// Builds the body of a reminder pop-up and the controls that go on it, drawn in one of two looks
// that modern_look() picks at each call. PopupFrame::open() raises the dimming, sets the shared
// flag and makes a group with the panel; the free functions add texts, buttons and switches to the
// group they are given, and close() removes the frame's group with its content. Buttons and the
// close area hand their touches to on_release, which runs the handler from a timer instead of
// inside the touch event.
bool modern_look() {
    return ui::is_theme50();
}

std::string image_folder() {
    return modern_look() ? ui::theme50_folder() : std::string("graphics/theme0/");
}

bool white_list_theme() {
    const std::string& t = core::prefs().acttheme;
    return t == "16" || t == "18" || t == "19";
}

std::string switch_image(bool on) {
    return image_folder() + (on ? "switch_on.png" : "switch_off.png");
}

// The parameter `on` sets only the tint of the modern look and never picks the picture, so the
// caller passes a file that fits it, such as switch_image(on).
ImagePtr add_switch(Group& group, const std::string& file, bool on, double width, double height) {
    ImagePtr img = Display::newImageRect(&group, file, Folder::Resource, width, height);
    if (modern_look())
        ui::fill_with(*img, on ? ui::derir().listItemOn : ui::derir().listItemOff);
    return img;
}

// Takes back the key listener, which the runtime holds apart from the frame; hiding the dimming
// and clearing popupIsOpen is left to close().
PopupFrame::~PopupFrame() {
    if (m_keys)
        Runtime::get().remove_listener(m_keys);
}

bool PopupFrame::open(const std::string& name, std::function<void()> on_key,
                      std::function<void()> on_dimming) {
    ui::touchBlocker::show();
    ui::touchBlocker::toFront();
    if (on_dimming)
        ui::touchBlocker::addTouchCallback(std::move(on_dimming));
    if (m_group) {
        // The raised dimming would otherwise cover the panel.
        m_group->toFront();
        // False tells the caller that the group still holds its earlier content, so adding the
        // controls again would double them.
        return false;
    }
    ads::globals().popupIsOpen = true;
    if (app::state().androidbackbutton == 1) {
        m_keys = Runtime::get().add_listener("key", [on_key](const Event& e) {
            const std::string key = e.text("keyName");
            const bool back = key == "back" || key == "menu" || (app::state().isSimulator && key == "end");
            if (!back)
                return false;
            // Both phases of the key are consumed, but only "up" calls on_key, so one press counts
            // once. The zero delay lets on_key close the pop-up, which removes this listener,
            // after the listener has returned.
            if (e.text("phase") == "up" && on_key)
                Runtime::get().perform_with_delay(0, [on_key](const Event&) { on_key(); });
            return true;
        });
    }
    const DisplayMetrics& m = Display::metrics();
    // The height of the square follows the width: with 320 by 480 visible, the side is 256, the
    // left margin 32 and the top margin 112.
    m_size = 0.8 * ui::visible_width();
    m_left = ui::min_vis_x() + (ui::visible_width() - m_size) / 2;
    m_top = m.screenOriginY + (m.viewableContentHeight - m_size) / 2;
    m_group = Display::newGroup();
    m_group->name = name;
    const bool modern = modern_look();
    ShapePtr panel = modern ? Display::newRect(m_group.get(), m_left, m_top, m_size, m_size)
                            : Display::newRoundedRect(m_group.get(), m_left, m_top, m_size, m_size, 20);
    ui::fill_with(*panel, core::theme().listpageback);
    if (!modern) {
        panel->setStrokeColor(128, 128, 128);
        panel->strokeWidth = 4;
    }
    panel->name = name + " panel";
    // The panel swallows touches and taps, so they never reach the dimming.
    panel->addTouchListener([](const TouchEvent&) { return true; });
    panel->addTapListener([](const TapEvent&) { return true; });
    return true;
}

void PopupFrame::close() {
    if (m_keys)
        Runtime::get().remove_listener(m_keys);
    // Zero stands for no listener, so a second close() or the destructor does not remove it again.
    m_keys = 0;
    // A pop-up that is not open leaves the shared dimming and the flag
    // alone: they may belong to another pop-up that is up.
    if (!m_group)
        return;
    Runtime::get().perform_with_delay(250, [](const Event&) { ads::globals().popupIsOpen = false; });
    ui::touchBlocker::hide();
    if (m_group)
        m_group->removeSelf();
    m_group.reset();
}

// Every phase is answered with true, so the touch counts as handled, though only its end runs fn.
// The timer holds its own copy of fn, because fn may remove obj and the listener with it.
void on_release(DisplayObject& obj, std::function<void()> fn) {
    obj.addTouchListener([fn](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            Runtime::get().perform_with_delay(0, [fn](const Event&) { fn(); });
        return true;
    });
}

TextPtr add_text(Group& group, const std::string& text, double left, double top, double width, double size,
                 const Rgba& colour, TextAlign align, bool bold) {
    TextOptions o;
    o.text = text;
    o.left = left;
    o.top = top;
    o.width = width;
    o.fontSize = size;
    o.align = align;
    o.font = bold ? app::state().systemFontBold : app::state().systemFont;
    TextPtr t = Display::newText(&group, o);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    return t;
}

GroupPtr add_wide_button(Group& group, const std::string& label, double centre_x, double centre_y,
                         double width, double height, double text_size, std::function<void()> fn,
                         const std::string& name) {
    GroupPtr button = Display::newGroup(&group);
    button->name = name;
    const bool modern = modern_look();
    Rgba text_colour{255, 255, 255, 255};
    if (modern) {
        // The rectangle is placed by its top-left corner, the picture in the other branch by its
        // centre: centre 160 and width 200 give a left edge of 60.
        ShapePtr r =
            Display::newRect(button.get(), centre_x - width / 2, centre_y - height / 2, width, height);
        ui::fill_with(*r, ui::derir().confirmButton);
        text_colour = ui::rgba(ui::derir().confirmButtonText);
        on_release(*r, fn);
    } else {
        ImagePtr img =
            Display::newImageRect(button.get(), core::theme().listbtn, Folder::Resource, width, height);
        img->x = centre_x;
        img->y = centre_y;
        text_colour = ui::rgba(core::theme().listtextcolor);
        on_release(*img, fn);
    }
    TextOptions o;
    o.text = label;
    o.fontSize = text_size;
    o.font = app::state().systemFontBold;
    // No width is set, so the label is not wrapped and its natural width can be measured. In a
    // button 200 wide the limit is 180, and a label of 240 gets the scale 0.75.
    TextPtr t = Display::newText(button.get(), o);
    t->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    // A label wider than the button shrinks to fit.
    if (t->width() > width * 0.9 && t->width() > 0)
        t->xScale = t->yScale = width * 0.9 / t->width();
    t->x = centre_x;
    t->y = centre_y;
    return button;
}

ObjectPtr add_close_button(Group& group, double x, double y, std::function<void()> fn) {
    const bool modern = modern_look();
    ImagePtr close = Display::newImageRect(&group,
                                           modern ? ui::theme50_folder() + "closebtn.png"
                                                  : std::string("graphics/theme0/close_button_small.png"),
                                           Folder::Resource, 50, 50 * ui::unstretch_scale());
    if (modern)
        ui::fill_with(*close, ui::derir().confirmButton);
    close->x = x;
    close->y = y;
    close->name = "close";
    // The touch area is larger than the cross, for a finger.
    ShapePtr area = Display::newRect(&group, x - 40, y - 40, 80, 80);
    // An invisible object takes touches only when it is marked hit-testable. The area reaches 40
    // units from the centre each way, against 25 across for the cross.
    area->isVisible = false;
    area->isHitTestable = true;
    area->name = "close area";
    on_release(*area, std::move(fn));
    return close;
}

} // namespace reminders
