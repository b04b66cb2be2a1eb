/*
 * The recovery address screen.
 */
#include "users/pwemail.h"

#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"
#include "users/email_check.h"

#include <algorithm>
#include <cmath>

namespace users {

using namespace platform;
using l10n::lg;

void PwEmailScene::build(Group& view, const Json&) {
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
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
    info->anchorY = 0;
    info->x = cx;
    info->y = 520;
    info->name = "info";

    add_title(view);
    native::setKeyboardFocus(m_email);
}

void PwEmailScene::add_title(Group& view) {
    // The theme's bar picture with the header, in every theme; tapping the
    // bar does nothing.
    const core::ThemeColours& th = core::theme();
    ui::ButtonOptions bar;
    bar.parent = &view;
    bar.defaultFile = th.listnavbarimg;
    GroupPtr b = ui::newImageButton(bar);
    b->x = 384;
    b->y = ui::kit().movenavbarfromtop;
    b->xScale = b->yScale = 2.5;
    b->name = "title bar";
    TextOptions o;
    o.text = lg("lg_pwr_header");
    o.font = app::state().systemFontBold;
    o.fontSize = ui::navbar::title_size();
    TextPtr title = Display::newText(&view, o);
    ui::fill_with(*title, th.listpagetoptxt);
    title->x = 384;
    title->y = ui::kit().movenavbarfromtop;

    ui::ButtonOptions back;
    back.parent = &view;
    back.defaultFile = th.listbackbtn;
    back.onRelease = [this](const TouchEvent&) {
        backBtnRelease();
        return true;
    };
    GroupPtr arrow = ui::newImageButton(back);
    // Where every screen of the classic look places its back arrow.
    const double w = arrow->width();
    arrow->x = ui::min_vis_x() + std::floor(w / 2) + w - 95;
    arrow->y = ui::kit().movenavbarfromtop + 5;
    arrow->name = "back";
}

void PwEmailScene::save() {
    if (!m_email || !m_repeat)
        return;
    const std::string address = m_email->text();
    if (address != m_repeat->text()) {
        native::showAlert(lg("lg_pwr_notsame"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    if (!passes_email_test(address)) {
        native::showAlert(lg("lg_pwr_notvalid"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    hide_keyboard();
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
    UserScene::on_remove(reason);
}

} // namespace users
