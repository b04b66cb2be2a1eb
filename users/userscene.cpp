/*
 * The shared part of the passcode and privacy screens.
 */
#include "users/userscene.h"

#include "app/state.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/kit.h"

#include <algorithm>

namespace users {

using namespace platform;

// Covers a scene destroyed without on_remove having run. After on_remove the list of fields is
// already empty and this does nothing.
UserScene::~UserScene() {
    remove_fields();
}

// The fields go before the base class handles the event, because they lie in the native overlay
// and would otherwise be left standing over the lock screen.
void UserScene::onSystemEvent(const Event& event) {
    if (lock_takes_over(event))
        remove_fields();
    app::Scene::onSystemEvent(event);
}

Rgba UserScene::text_colour() const {
    const core::ThemeColours& th = core::theme();
    return ui::rgba(ui::is_theme50() ? th.listcattext : th.listtextcolor);
}

TextPtr UserScene::add_label(Group& view, const std::string& text, double x, double y, double size) {
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    o.fontSize = size * font_resize();
    TextPtr t = Display::newText(&view, o);
    const Rgba c = text_colour();
    t->setTextColor(c.r, c.g, c.b, c.a);
    // In a mirrored layout x is measured from the right edge of the content: with a width of 768,
    // an x of 40 puts the label's right end at 728.
    const bool rtl = l10n::mirrored_layout();
    t->anchorX = rtl ? 1 : 0;
    t->x = rtl ? Display::metrics().contentWidth - x : x;
    t->y = y;
    return t;
}

TextPtr UserScene::add_field_label(Group& view, const std::string& text, double x, double field_top) {
    // For a field top of 190 the centre starts at 165. A label 40 high could sit as low as 167 and
    // stays; one 60 high moves up to 190 - 3 - 30 = 157, so that it ends at 187.
    TextPtr t = add_label(view, text, x, field_top - 25);
    // A tall label (the Arabic glyphs with a large text factor) moves up so
    // that it ends above its field instead of under it.
    t->y = std::min(t->y, field_top - 3 - t->height() / 2);
    return t;
}

// The size of 40 is a default that a caller may change on the returned field, as the name editor
// does. The field is also noted in m_fields, the list remove_fields works from.
native::TextFieldPtr UserScene::add_field(double left, double top, double width, double height) {
    native::TextFieldPtr field = native::newTextField(left, top, width, height);
    field->fontSize = 40;
    if (l10n::mirrored_layout())
        field->align = TextAlign::right;
    m_fields.push_back(field);
    return field;
}

GroupPtr UserScene::add_button(Group& view, const std::string& text, double cx, double cy, double width,
                               double height, std::function<void()> on_release, const std::string& name) {
    GroupPtr button = Display::newGroup(&view);
    button->name = name;
    const bool modern = ui::is_theme50();
    ObjectPtr face;
    if (modern) {
        // The rectangle takes its top-left corner, while the picture below is placed by its
        // centre: a button 560 wide centred on 384 starts at 104.
        auto rect = Display::newRect(button.get(), cx - width / 2, cy - height / 2, width, height);
        ui::fill_with(*rect, ui::derir().confirmButton);
        face = rect;
    } else {
        face = Display::newImageRect(button.get(), core::theme().listbtn, Folder::Resource, width, height);
        face->x = cx;
        face->y = cy;
    }
    face->name = name;
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    o.fontSize = 30 * font_resize();
    TextPtr label = Display::newText(button.get(), o);
    const Rgba c = modern ? ui::rgba(ui::derir().confirmButtonText) : ui::rgba(core::theme().listtextcolor);
    label->setTextColor(c.r, c.g, c.b, c.a);
    // A long translation shrinks to fit the button.
    if (label->width() > width * 0.92 && label->width() > 0)
        label->xScale = label->yScale = width * 0.92 / label->width();
    label->x = cx;
    label->y = cy;
    // The listener sits on the face, not on the group or the label. It returns true for every
    // phase, so the touch goes no further, and an empty on_release is allowed.
    face->addTouchListener([on_release = std::move(on_release)](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended && on_release)
            on_release();
        return true;
    });
    return button;
}

void UserScene::hide_keyboard() {
    native::setKeyboardFocus(nullptr);
}

void UserScene::remove_fields() {
    // The keyboard is dropped only when one of these fields holds it, and before that field is
    // removed, so focus never stays on a removed field.
    for (auto& field : m_fields) {
        if (native::keyboardFocus() == field)
            native::setKeyboardFocus(nullptr);
        field->removeSelf();
    }
    // Emptying the list makes repeated calls harmless: the system event, on_remove and the
    // destructor may all come here for one scene.
    m_fields.clear();
}

void UserScene::on_remove(app::RemoveReason) {
    remove_fields();
}

} // namespace users
