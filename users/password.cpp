/*
 * The passcode settings screen.
 */
#include "users/password.h"

#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/kit.h"
#include "users/email_check.h"
#include "users/touchidmanager.h"

#include <algorithm>

namespace users {

using namespace platform;
using l10n::lg;

namespace {

// Shows why save() refused the entries. Only the title differs between refusals; nothing has been
// stored and the fields keep their text, so the user can correct them and press save again.
void alert(const char* title) {
    native::showAlert(lg(title), lg("lg_pw_tryagain"), {lg("lg_ok")});
}

} // namespace

std::string PasswordScene::title() const {
    return lg("lg_pw_password");
}

std::string PasswordScene::title_icon() const {
    return ui::theme50_folder() + "list_pref_password.png";
}

void PasswordScene::build(Group& view, const Json&) {
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    // The column is at most 600 wide and keeps 40 free at either side on a narrow page: a visible
    // width of 640 gives w = 560.
    const double w = std::min(600.0, ui::visible_width() - 80);
    const double left = cx - w / 2;

    add_field_label(view, lg("lg_pw_password"), left, 170);
    m_passcode = add_field(left, 170, w, 70);
    m_passcode->isSecure = true;
    m_passcode->maxLength = ui::k_passcode_length;
    m_passcode->name = "passcode";

    // The stored address goes into both address fields, so a user who changes only the passcode
    // passes the comparison in save() without retyping it. The passcode field starts empty
    // instead, and saving it that way takes the branch that clears the passcode.
    const std::string address = core::db_getvaluepref(0, core::keys::empw, "");
    add_field_label(view, lg("lg_pwr_email"), left, 305);
    m_email = add_field(left, 305, w, 70);
    m_email->inputType = native::InputType::email;
    m_email->setText(address);
    m_email->maxLength = ui::k_address_length;
    m_email->name = "email";

    add_field_label(view, lg("lg_pwr_emailrep"), left, 440);
    m_repeat = add_field(left, 440, w, 70);
    m_repeat->inputType = native::InputType::email;
    m_repeat->setText(address);
    m_repeat->maxLength = ui::k_address_length;
    m_repeat->name = "email repeat";

    if (ui::is_theme50()) {
        const Rgba c = ui::rgba(core::theme().listcattext);
        for (auto* f : {&m_passcode, &m_email, &m_repeat})
            (*f)->setTextColor(c.r, c.g, c.b, c.a);
    }

    TextOptions o;
    o.text = lg("lg_pw_info2");
    o.font = app::state().systemFont;
    o.fontSize = 24 * font_resize();
    o.width = w;
    o.align = l10n::mirrored_layout() ? TextAlign::right : TextAlign::left;
    TextPtr info = Display::newText(&view, o);
    const Rgba c = text_colour();
    info->setTextColor(c.r, c.g, c.b, c.a);
    // With the anchor at the top, y is the upper edge and the text grows downwards. The controls
    // below are placed from its measured height: a height of 90 puts the save button at 530 + 90 +
    // 60 = 680, the switch at 790 and the note at 835.
    info->anchorY = 0;
    info->x = cx;
    info->y = 530;
    info->name = "info";

    const double save_y = info->y + info->height() + 60;
    add_button(
        view, lg("lg_pw_savepassword"), cx, save_y, 400, 80, [this] { save(); }, "save");

    if (touchIDManager::supportsTouchLogin()) {
        // Must be set before paint_switch() runs, which places the image at this height, both here
        // and on later repaints.
        m_switch_y = save_y + 110;
        std::string label = lg("lg_allow_touch_id");
        TextPtr touch_label = add_label(view, label, left, m_switch_y, 26);
        paint_switch();
        // A long label (German, Russian, Arabic) shrinks to end before the
        // switch instead of running under it; in the right-to-left layout
        // the label starts at the right and the switch stands at the left.
        const Bounds sw = m_switch->contentBounds();
        // Room between the label's starting edge and the near edge of the switch, less a gap of
        // 10. With a visible and content width of 640 starting at 0, left is 40 and the switch
        // spans 470 to 535 + 65, so 420 remains; a label 525 wide is then scaled to 0.8. The check
        // for a positive room keeps the scale from becoming zero or negative.
        const double room = l10n::mirrored_layout() ? (Display::metrics().contentWidth - left) - sw.xMax - 10
                                                    : sw.xMin - left - 10;
        if (room > 0 && touch_label->width() > room)
            touch_label->xScale = touch_label->yScale = room / touch_label->width();
        TextOptions n;
        n.text = lg("lg_touch_id_note");
        n.font = app::state().systemFont;
        n.fontSize = 20 * font_resize();
        n.width = w;
        n.align = TextAlign::center;
        TextPtr note = Display::newText(&view, n);
        note->setTextColor(c.r, c.g, c.b, c.a);
        note->anchorY = 0;
        note->x = cx;
        note->y = m_switch_y + 45;
        note->name = "touch note";
    }

    native::setKeyboardFocus(m_passcode);
}

// Draws the switch from the stored preference, not from a state kept in the scene. The picture is
// chosen when the image is created, so a change of state replaces the image, and the new one needs
// its position, name, colour and listener again.
void PasswordScene::paint_switch() {
    if (!view())
        return;
    const bool on = core::db_getvaluepref(0, core::keys::tchID, "0") == "1";
    const std::string folder = ui::is_theme50() ? ui::theme50_folder() : std::string("graphics/theme0/");
    if (m_switch)
        m_switch->removeSelf();
    m_switch = Display::newImageRect(view().get(), folder + (on ? "switch_on.png" : "switch_off.png"),
                                     Folder::Resource, 130, 60);
    // The image is 130 wide and placed by its centre, so 65 is half of it and 40 the margin to the
    // page edge.
    const double right = ui::min_vis_x() + ui::visible_width() - 40 - 65;
    m_switch->x = l10n::mirrored_layout() ? Display::metrics().contentWidth - right : right;
    m_switch->y = m_switch_y;
    m_switch->name = on ? "touch switch on" : "touch switch off";
    if (ui::is_theme50())
        ui::fill_with(*m_switch, on ? ui::derir().listItemOn : ui::derir().listItemOff);
    // Reacts to the end of the touch alone, so one tap flips the switch once.
    m_switch->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            toggle_touch();
        return true;
    });
}

void PasswordScene::toggle_touch() {
    core::audiotap();
    // Any stored value other than "1" counts as off, as in paint_switch(); the two tests must
    // agree or a tap would not flip what is shown.
    const bool on = core::db_getvaluepref(0, core::keys::tchID, "0") == "1";
    if (!core::db_insertpref(0, core::keys::tchID, on ? "0" : "1"))
        core::tell_not_saved();
    core::saveanychange("1");
    paint_switch();
}

// Tests everything before the first write of a new passcode, so a refused entry leaves the stored
// passcode and address as they were.
void PasswordScene::save() {
    if (!m_passcode || !m_email || !m_repeat)
        return;
    const std::string passcode = m_passcode->text();
    const std::string address = m_email->text();
    // Clearing the passcode comes before the address tests, so it works with empty, differing or
    // invalid addresses. The stored recovery address is left alone and fills the fields again next
    // time.
    if (passcode.empty()) {
        core::saveanychange("1");
        hide_keyboard();
        if (!core::db_insertpref(0, core::keys::pw, ""))
            core::tell_not_saved();
        native::showAlert(lg("lg_pw_info"), lg("lg_pw_nopw"), {lg("lg_ok")});
        backBtnRelease();
        return;
    }
    // Compared before the test for empty: one empty field is reported as a difference, while two
    // empty fields are equal and reach the message that an address is required.
    if (address != m_repeat->text())
        return alert("lg_pwr_notsame");
    if (address.empty())
        return alert("lg_pwr_emailreq");
    if (!passes_email_test(address))
        return alert("lg_pwr_notvalid");
    core::saveanychange("1");
    hide_keyboard();
    if (!core::db_insertpref(0, core::keys::pw, passcode))
        core::tell_not_saved();
    if (!core::db_insertpref(0, core::keys::empw, address))
        core::tell_not_saved();
    backBtnRelease();
}

} // namespace users
