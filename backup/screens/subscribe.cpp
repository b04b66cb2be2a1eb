/*
 * The e-mail subscription screen (see subscribe.h).
 */
#include "backup/screens/subscribe.h"

#include "app/director.h"
#include "app/state.h"
#include "backup/screens/account.h"
#include "backup/screens/look.h"
#include "backup/screens/screens.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/newsletter.h"
#include "core/passcode.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// Takes an e-mail address, stores it on the device and sends it to the server as a newsletter
// subscription. build lays out the controls and fills in a known address; confirm_pressed checks
// and stores what was typed and passes it to subscribe. The server's success answer marks the user
// as subscribed, sets up the automatic backup if the switch was on, and then leaves the screen.
// The switch turns on only with consent, either stored already or given in the host's pop-up, so a
// host must be installed before the screen is used.
void network_alert() {
    native::showAlert(lg("lg_chat_network2"), lg("lg_pwr_network"), {lg("lg_ok")});
}

void change_soon(const std::string& scene) {
    // The change waits for a timer, so the handler that asked for it returns first. The name is
    // captured by value and nothing of the scene is held.
    Runtime::get().perform_with_delay(1, [scene](const Event&) { app::director().changeScene(scene); });
}

// The automatic backup with the subscribed address. An automatic backup
// that is on already keeps its settings; one that was off is switched on
// for the app's server, without sync, every 5 days.
void automatic_backup_step(const std::string& address) {
    // Both questions are answered before the writes below, which would otherwise make every
    // address look known and every backup look switched on. Either kind of automatic backup
    // counts: aub_d at "1" alone keeps the settings as they are.
    const bool new_account = core::db_getvaluepref(0, core::keys::pelbem, "") != address;
    const bool on_already = core::db_getvaluepref(0, core::keys::aub_m, "") == "1" ||
                            core::db_getvaluepref(0, core::keys::aub_d, "") == "1";
    if (!core::db_insertpref(0, core::keys::pelbem, address))
        core::tell_not_saved();
    if (!on_already) {
        // The three switches are set in core::prefs() for the running app and in the database for
        // the next start, and the two must agree. The number of days is written to the database
        // only.
        core::Prefs& p = core::prefs();
        p.autobackup_pelun = 1;
        if (!core::db_insertpref(0, core::keys::aub_m, "1"))
            core::tell_not_saved();
        p.autobackup_dropbox = 0;
        if (!core::db_insertpref(0, core::keys::aub_d, "0"))
            core::tell_not_saved();
        p.autosync = 0;
        if (!core::db_insertpref(0, core::keys::aus, "0"))
            core::tell_not_saved();
        if (!core::db_insertpref(0, core::keys::badays, "5"))
            core::tell_not_saved();
    }
    const std::string id = stored_or_new_backup_id();
    if (!id.empty())
        if (!core::db_insertpref(0, core::keys::pelbid, id))
            core::tell_not_saved();
    // An address that was already stored is not announced to the server again. For a new one
    // without a connection the user gets the network alert, while the settings above stay saved.
    if (!new_account)
        return;
    if (core::hasInternet())
        core::sendAutoBackupID(address, id, [] { core::core_log("backup id registered"); });
    else
        network_alert();
}

} // namespace

std::string SubscribeScene::title() const {
    return lg("lg_subscribe_title");
}

void SubscribeScene::build(Group& view, const Json&) {
    // The scene object can be built again, so the state and the field of an earlier showing are
    // cleared first.
    m_switch_on = false;
    m_left = false;
    drop_field(m_email);
    // The page colour, a little darker in the white list style.
    if (view.numChildren() > 0) {
        core::Colour c = core::theme().listpageback;
        // Only red is tested, and at 255 it cannot fall below zero; the other two can, hence the
        // limits. White (255, 255, 255) becomes 235 in each part.
        if (c.r >= 255) {
            c.r -= 20;
            c.g = std::max(0, c.g - 20);
            c.b = std::max(0, c.b - 20);
        }
        ui::fill_with(*view.child(1), c);
    }

    const double w = ui::visible_width() * 0.9;
    const double left = ui::min_vis_x() + (ui::visible_width() - w) / 2;
    const double top = ui::min_vis_y() + 140;
    // The right-to-left language sets the texts against the right edge.
    const bool rtl = l10n::mirrored_layout();
    const double text_x = rtl ? left + w : left;
    const double anchor = rtl ? 1 : 0;
    TextPtr info = add_text(view, lg("lg_subscribe_info1"), text_x, top, 30 * font_resize(), anchor, w);
    // With the anchor at the top, y plus height is the lower edge of the text, which the next line
    // builds on however many lines the text takes.
    info->anchorY = 0;
    info->name = "info";

    const double label_y = info->y + info->height() + 40;
    add_text(view, lg("lg_pwr_email"), text_x, label_y, 28 * font_resize(), anchor, 0, true)->name =
        "email label";
    std::string prefill = app::state().subscriptionEmail;
    // The first address that is not empty wins: the one in the run state, then empw, then pelbem.
    for (const char* key : {core::keys::empw, core::keys::pelbem})
        if (prefill.empty())
            prefill = core::db_getvaluepref(0, key, "");
    const double size = app::state().whatdevice == "iPad" ? 48 : 48 * font_resize();
    m_email = add_field(left, label_y + 35, w, 80, prefill, size);
    m_email->maxLength = ui::k_address_length;
    if (ui::is_theme50()) {
        const Rgba c = ui::rgba(core::theme().listcattext);
        m_email->setTextColor(c.r, c.g, c.b, c.a);
    }

    // The field starts 35 below the label's y and is 80 high; the switch's centre lies 70 below
    // its lower edge.
    const double switch_y = label_y + 35 + 80 + 70;
    const double switch_x = ui::min_vis_x() + ui::visible_width() * 0.8;
    m_switch = add_switch(view, false, switch_x, switch_y);
    on_release(*m_switch, [this] { switch_pressed(); });
    // The label ends 80 left of the switch's centre. The picture is 120 wide, so a gap of 20
    // remains.
    TextPtr label =
        add_text(view, lg("lg_autobackupFromSub"), switch_x - 80, switch_y, 28 * font_resize(), 1, 0, true);
    label->name = "switch label";
    // A long label is made smaller rather than run off the screen.
    const double room = switch_x - 80 - left;
    if (label->width() > room && label->width() > 0)
        label->xScale = label->yScale = room / label->width();

    ButtonLook look;
    look.width = std::min(500.0, w);
    look.height = 90;
    look.font_size = 34 * font_resize();
    action_button(view, lg("lg_confirm"), ui::min_vis_x() + ui::visible_width() / 2, switch_y + 130, look,
                  [this] { confirm_pressed(); })
        ->name = "confirm";
}

void SubscribeScene::on_remove(app::RemoveReason) {
    // add_field puts the field into no display group, so the screen has to remove it itself.
    drop_field(m_email);
    native::setKeyboardFocus(nullptr);
}

void SubscribeScene::switch_pressed() {
    // Switching off needs no consent and is done at once.
    if (m_switch_on) {
        m_switch_on = false;
        set_switch(*m_switch, false);
        return;
    }
    // On the simulator the stored consent is cleared first, so that the question comes up at each
    // switching on.
    if (app::state().isSimulator)
        if (!core::db_insertpref(0, core::keys::tm_bu, "0"))
            core::tell_not_saved();
    if (core::db_getvaluepref(0, core::keys::tm_bu, "0") == "1") {
        m_switch_on = true;
        set_switch(*m_switch, true);
        return;
    }
    // The field is hidden while the pop-up is open and shown again whichever answer comes. A
    // refusal leaves the switch off.
    if (m_email)
        m_email->isVisible = false;
    native::setKeyboardFocus(nullptr);
    host().termsPopupBackupCommunity_show("backup", while_alive([this](bool accepted) {
                                              m_switch_on = accepted;
                                              if (m_email)
                                                  m_email->isVisible = true;
                                              if (m_switch)
                                                  set_switch(*m_switch, m_switch_on);
                                          }),
                                          std::nullopt, true);
}

void SubscribeScene::confirm_pressed() {
    const std::string text = m_email ? m_email->text() : std::string();
    app::RunState& s = app::state();
    if (s.isDebug && text.empty()) {
        // A debug build unsubscribes on the device only.
        native::setKeyboardFocus(nullptr);
        s.isSubscribed = false;
        if (!core::db_insertpref(0, core::keys::issubsc, "0"))
            core::tell_not_saved();
        s.subscriptionEmail.clear();
        if (!core::db_insertpref(0, core::keys::subsc, ""))
            core::tell_not_saved();
        backBtnRelease();
        return;
    }
    if (!valid_email(text)) {
        native::showAlert(lg("lg_pwr_notvalid"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    native::setKeyboardFocus(nullptr);
    // The address is kept before anything is sent, so after a failed or offline attempt build
    // offers it again. isSubscribed waits for the server's answer.
    s.subscriptionEmail = text;
    if (!core::db_insertpref(0, core::keys::subsc, text))
        core::tell_not_saved();
    subscribe(text);
}

void SubscribeScene::subscribe(const std::string& address) {
    if (!core::hasInternet()) {
        network_alert();
        return;
    }
    // What the switch says when the user confirmed counts, also when the
    // answer comes after the screen is gone.
    const bool with_backup = m_switch_on && !address.empty();
    core::uploadSubscriptionEmail(
        address,
        [address, with_backup, leave = while_alive([this] { leave_after_success(); })]() mutable {
            app::state().isSubscribed = true;
            if (!core::db_insertpref(0, core::keys::issubsc, "1"))
                core::tell_not_saved();
            if (with_backup)
                automatic_backup_step(address);
            leave();
        },
        [] { subscription_refused_alert(); });
}

void SubscribeScene::leave_after_success() {
    // A second call does nothing until build clears the flag, so the scene is changed once per
    // showing.
    if (m_left)
        return;
    m_left = true;
    // After success the way leads to the previous scene, or to blog when there is none or it was
    // "main". backBtnRelease differs: it goes to pelun in those cases and also when the previous
    // scene was prefs.
    const std::optional<std::string> previous = app::director().getPrevScene();
    removeall();
    change_soon(previous && *previous != "main" ? *previous : core::scenes::blog);
}

void SubscribeScene::backBtnRelease() {
    if (host().termsPopupBackupCommunity_isVisible())
        return;
    const std::optional<std::string> previous = app::director().getPrevScene();
    removeall();
    change_soon(!previous || *previous == "main" || *previous == core::scenes::prefs ? core::scenes::pelun
                                                                                     : *previous);
}

bool SubscribeScene::onKeyEvent(const Event& event) {
    // Acting on "up" alone makes one key press count once. False leaves the key to others, which
    // is also the answer while the consent pop-up is open.
    if (event.text("phase") != "up" || host().termsPopupBackupCommunity_isVisible())
        return false;
    const std::string key = event.text("keyName");
    if (key == "back" || (app::state().isSimulator && key == "end")) {
        backBtnRelease();
        return true;
    }
    return false;
}

} // namespace backup::screens
