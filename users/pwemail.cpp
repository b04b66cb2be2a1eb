/*
 * The recovery address screen.
 */
#include "users/pwemail.h"

#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/kit.h"
#include "users/email_check.h"

#include <algorithm>

namespace users {

using namespace platform;
using l10n::lg;

// Builds a form with two address fields and stores the address once both agree. build creates the
// fields that save reads, so without them save returns at once. save compares the two entries,
// then tests the address, and on either failure shows an alert and stays on the screen. Otherwise
// it writes the preference and leaves through backBtnRelease. on_remove looks at the first field
// once more on the way out.
void PwEmailScene::build(Group& view, const Json&) {
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    // At most 600 wide, else 40 free on each side: a visible width of 500 gives 420.
    const double w = std::min(600.0, ui::visible_width() - 80);
    const double left = cx - w / 2;

    add_field_label(view, lg("lg_pwr_email"), left, 170);
    m_email = add_field(left, 170, w, 70);
    m_email->maxLength = ui::k_address_length;
    m_email->name = "email";
    add_field_label(view, lg("lg_pwr_emailrep"), left, 305);
    m_repeat = add_field(left, 305, w, 70);
    m_repeat->maxLength = ui::k_address_length;
    m_repeat->name = "email repeat";

    add_button(
        view, lg("lg_pwr_saveemail"), cx, 450, 400, 80, [this] { save(); }, "save");

    TextOptions o;
    o.text = lg("lg_pwr_info");
    o.font = app::state().systemFont;
    o.fontSize = 24 * font_resize();
    o.width = w;
    o.align = l10n::mirrored_layout() ? TextAlign::right : TextAlign::left;
    TextPtr info = Display::newText(&view, o);
    const Rgba c = text_colour();
    info->setTextColor(c.r, c.g, c.b, c.a);
    // With the anchor at the top edge, y = 520 is where the text starts, so a longer translation
    // grows downwards and not up into the button.
    info->anchorY = 0;
    info->x = cx;
    info->y = 520;
    info->name = "info";

    // The theme's bar picture with the header over the form, in every
    // theme; tapping the bar does nothing.
    TitleBar bar;
    bar.text = lg("lg_pwr_header");
    bar.look = TitleLook::classic;
    bar.back_place = BackPlace::classic_corner;
    add_title_bar(view, bar);
    native::setKeyboardFocus(m_email);
}

void PwEmailScene::save() {
    if (!m_email || !m_repeat)
        return;
    const std::string address = m_email->text();
    if (address != m_repeat->text()) {
        native::showAlert(lg("lg_pwr_notsame"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    // Both fields hold the same text here, so testing one is enough. Two empty fields pass the
    // comparison above and are judged by this test.
    if (!passes_email_test(address)) {
        native::showAlert(lg("lg_pwr_notvalid"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    hide_keyboard();
    // A failed write is reported, but the screen closes all the same.
    if (!core::db_insertpref(0, core::keys::empw, address))
        core::tell_not_saved();
    backBtnRelease();
}

void PwEmailScene::backBtnRelease() {
    gotoscene(parent_scene());
}

void PwEmailScene::on_remove(app::RemoveReason reason) {
    // The lock's way out on resume passes no removeall, so this reminder
    // shows only when the user leaves.
    if (m_email && m_email->text().empty())
        native::showAlert(lg("lg_pw_recovery"), lg("lg_pwr_remember"), {lg("lg_ok")});
    // The base class's removal comes last, after the field has been read.
    UserScene::on_remove(reason);
}

} // namespace users
