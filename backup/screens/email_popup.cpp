/*
 * The e-mail pop-up (see email_popup.h).
 */
#include "backup/screens/email_popup.h"

#include "ads/globals.h"
#include "app/state.h"
#include "backup/screens/account.h"
#include "backup/screens/look.h"
#include "backup/screens/screens.h"
#include "core/backup_transport.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/newsletter.h"
#include "core/passcode.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace backup::screens::emailPopup {

using namespace platform;
using l10n::lg;

namespace {

// Runs one module-wide pop-up whose whole state sits in a single PopupState, where a set view
// means it is open. show() applies the due rule, raises the touch blocker and has build() create
// the controls; these lead to switch_pressed(), ok_pressed() and cancel_pressed(). A valid address
// is stored first, then used for the automatic backup if the switch is on, and only then uploaded.
// hide() takes down what show() set up but keeps the switch, while reset() clears that too.
struct PopupState {
    GroupPtr view;
    native::TextFieldPtr field;
    GroupPtr switch_button;
    bool switch_on = false; // lives as long as the module, off at launch
    ListenerId key_listener = 0;
};

PopupState& state() {
    static PopupState s;
    return s;
}

double pref_number(const char* key, double fallback) {
    return core::to_number(core::db_getvaluepref(0, key, "")).value_or(fallback);
}

// The unsigned char parameter matters: std::tolower() is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void network_alert() {
    native::showAlert(lg("lg_chat_network2"), lg("lg_pwr_network"), {lg("lg_ok")});
}

// ok tells which button was used, not whether an address was accepted: ok_pressed() logs before it
// validates.
void log_answer(bool ok) {
    if (auto* analytics = core::services().googleAnalytics)
        analytics->logEvent({{"category", "Subscription"},
                             {"label", "emailSubbed"},
                             {"screen", "email"},
                             {"action", ok ? "true" : "false"},
                             {"value", ok ? "true" : "false"}});
}

// Does nothing while the pop-up is closed; build() draws the kept switch_on value when it next
// opens.
void paint_switch() {
    PopupState& s = state();
    if (s.switch_button)
        set_switch(*s.switch_button, s.switch_on);
}

// Acts on "up" alone, so one key press cancels once. The "end" key stands in for back on the
// simulator.
bool on_key(const Event& event) {
    if (event.text("phase") != "up" || !is_open())
        return false;
    // The consent pop-up over this one takes the keys while it shows.
    if (host().termsPopupBackupCommunity_isVisible())
        return false;
    const std::string key = event.text("keyName");
    if (key == "back" || key == "menu" || (app::state().isSimulator && key == "end")) {
        cancel_pressed();
        return true;
    }
    return false;
}

// The first text that is not empty wins: the backup address, then the host's user address, then
// the empw value. If all are empty, the field starts blank.
std::string prefill() {
    for (std::string text : {core::db_getvaluepref(0, core::keys::pelbem, ""), host().getUserEmail(),
                             core::db_getvaluepref(0, core::keys::empw, "")})
        if (!text.empty())
            return text;
    return {};
}

// Sizes follow the visible width, and row() divides the panel height into twelfths. At a width of
// 640 the panel is 576 by 384, so row(5.5) lies 176 below its top. Expects no pop-up to be open,
// since it overwrites the view and field in the state.
void build(const std::string& address) {
    PopupState& s = state();
    const double screen_w = ui::visible_width();
    const double w = screen_w * 0.9;
    const double h = screen_w * 0.6;
    const double left = ui::min_vis_x() + (screen_w - w) / 2;
    const double top = ui::min_vis_y() + 20;
    const double cx = left + w / 2;
    const auto row = [&](double twelfths) { return top + h * twelfths / 12; };

    s.view = Display::newGroup();
    s.view->name = "emailPopup";
    const core::ThemeColours& th = core::theme();
    ShapePtr panel = ui::is_theme50() ? Display::newRect(s.view.get(), left, top, w, h)
                                      : Display::newRoundedRect(s.view.get(), left, top, w, h, 30);
    ui::fill_with(*panel, th.listpageback);
    if (!ui::is_theme50()) {
        const Rgba border = ui::rgba(th.listcattext);
        panel->setStrokeColor(border.r, border.g, border.b, border.a);
        panel->strokeWidth = 4;
    }
    panel->name = "panel";
    panel->isHitTestable = true;
    // Answering true keeps touches and taps on the panel's empty areas from going on to what lies
    // beneath.
    panel->addTouchListener([](const TouchEvent&) { return true; });
    panel->addTapListener([](const TapEvent&) { return true; });

    add_text(*s.view, lg("lg_subscribe_title"), cx, row(1), 36, 0.5, 0, true)->name = "title";
    const bool rtl = l10n::mirrored_layout();
    TextPtr info = add_text(*s.view, lg("lg_subscribe_info1"), rtl ? left + w * 0.95 : left + w * 0.05,
                            row(3), 28, rtl ? 1 : 0, w * 0.9, true);
    info->name = "info";

    const double field_w = w * 0.9;
    const double field_h = h * 2 / 12;
    s.field = native::newTextField(cx - field_w / 2, row(5.5) - field_h / 2, field_w, field_h);
    s.field->placeholder = lg("lg_pwr_email");
    s.field->inputType = native::InputType::email;
    s.field->maxLength = ui::k_address_length;
    s.field->fontSize = 34;
    s.field->setText(address);
    native::setKeyboardFocus(s.field);

    s.switch_button = add_switch(*s.view, s.switch_on, left + w - 90, row(8));
    on_release(*s.switch_button, [] { switch_pressed(); });
    TextPtr label = add_text(*s.view, lg("lg_autobackupFromSub"), left + w - 170, row(8), 28, 1, 0, true);
    label->name = "switch label";
    // A long label is made smaller rather than run out of the panel.
    const double room = w - 170 - 20;
    // With a panel 576 wide the room is 386, so a label 500 wide is scaled to about 0.77. Using
    // one factor for both axes keeps the letters' proportions.
    if (label->width() > room && label->width() > 0)
        label->xScale = label->yScale = room / label->width();

    ButtonLook look;
    look.width = w * 0.4;
    look.height = h / 8;
    look.font_size = 30;
    action_button(*s.view, lg("lg_ok"), cx, row(10), look, [] { ok_pressed(); })->name = "ok";
    // The cancel control shows only its text; its invisible shape takes the touches.
    GroupPtr cancel = Display::newGroup();
    s.view->insert(cancel);
    // Drawn around the group's origin, so that moving the group to cx below centres shape and text
    // together.
    auto shape = Display::newRect(cancel.get(), -look.width / 2, -look.height / 2, look.width, look.height);
    shape->isVisible = false;
    shape->isHitTestable = true;
    add_text(*cancel, lg("lg_cancel"), 0, 0, 28, 0.5)->name = "cancel label";
    cancel->x = cx;
    cancel->y = row(10) + look.height;
    cancel->name = "cancel";
    on_release(*cancel, [] { cancel_pressed(); });

    host().tagEngagement("autobackup", "attempt");
}

// The automatic backup with the given address: on for the app's server,
// the account complete, and a first upload at once.
void automatic_backup_step(const std::string& address) {
    // Has to be read before the address is stored below; afterwards the two would match and the id
    // would not be sent for a new address.
    const bool new_account = core::db_getvaluepref(0, core::keys::pelbem, "") != address;
    core::Prefs& p = core::prefs();
    if (!core::db_insertpref(0, core::keys::pelbem, address))
        core::tell_not_saved();
    // Each setting changes in memory as well as in the database. A failed save is reported, but
    // the step carries on with the value in memory.
    p.autobackup_pelun = 1;
    if (!core::db_insertpref(0, core::keys::aub_m, "1"))
        core::tell_not_saved();
    p.autobackup_dropbox = 0;
    if (!core::db_insertpref(0, core::keys::aub_d, "0"))
        core::tell_not_saved();
    const std::string aus = core::db_getvaluepref(0, core::keys::aus, "0");
    p.autosync = static_cast<int>(core::to_number(aus).value_or(0));
    if (!core::db_insertpref(0, core::keys::aus, aus))
        core::tell_not_saved();
    // Writing back what was read keeps an existing interval and stores "5" where there was none;
    // aus above gets "0" the same way.
    if (!core::db_insertpref(0, core::keys::badays, core::db_getvaluepref(0, core::keys::badays, "5")))
        core::tell_not_saved();
    // An empty id is not stored, so it cannot replace an id already saved.
    const std::string id = stored_or_new_backup_id();
    if (!id.empty())
        if (!core::db_insertpref(0, core::keys::pelbid, id))
            core::tell_not_saved();
    core::doautobackup();
    host().tagEngagement("autobackup", "success");
    if (new_account) {
        if (core::hasInternet())
            core::sendAutoBackupID(address, id, [] {});
        else
            network_alert();
    }
}

} // namespace

bool is_open() {
    return static_cast<bool>(state().view);
}

bool switch_on() {
    return state().switch_on;
}

native::TextFieldPtr email_field() {
    return state().field;
}

GroupPtr view() {
    return state().view;
}

void show(Force force) {
    const bool forced = force == Force::yes || app::state().isSimulator;
    const double now = core::now_seconds();
    const ads::AdGlobals& g = ads::globals();
    const double D = g.emailRequestDays;
    const double I = g.emailRequestDaysInterval;
    // Counts whole days: 2.9 days since the first start gives 2.
    const double days = std::floor((now - app::state().firststarttime) / 86400);
    const std::string asked = core::db_getvaluepref(0, core::keys::askedem, "0");
    // Without a stored time the fallback lies one second beyond the interval, so the test below
    // lets a first offer through.
    const double asked_at = pref_number(core::keys::askedemt, now - I * 86400 - 1);

    if (!forced && asked_at + I * 86400 > now)
        return;
    host().tagEngagement("subscribe", "attempt");
    if (!forced && (D < 0 || (asked == "1" && I < 0) || D > days))
        return;
    // An address is already stored, so only the time moves on and this question rests for another
    // interval.
    if (!forced && !core::db_getvaluepref(0, core::keys::subsc, "").empty()) {
        core::bookkeeping(
            core::db_insertpref(0, core::keys::askedemt, static_cast<long long>(std::floor(now))));
        return;
    }
    const std::string address = prefill();
    // A second show would overwrite the view and the key listener's id, leaving hide() unable to
    // remove the first ones.
    if (is_open())
        return;

    ui::touchBlocker::show();
    ads::globals().popupIsOpen = true;
    if (app::state().androidbackbutton == 1)
        state().key_listener = Runtime::get().add_listener("key", on_key);
    // Stored on opening, so the offer counts as made whatever the user answers.
    core::bookkeeping(core::db_insertpref(0, core::keys::askedem, "1"));
    core::bookkeeping(core::db_insertpref(0, core::keys::askedemt, static_cast<long long>(std::floor(now))));
    build(address);
}

void hide() {
    PopupState& s = state();
    if (!is_open())
        return;
    if (s.key_listener)
        Runtime::get().remove_listener(s.key_listener);
    s.key_listener = 0;
    Runtime::get().perform_with_delay(250, [](const Event&) {
        // A pop-up opened again in the meantime keeps the flag.
        if (!is_open())
            ads::globals().popupIsOpen = false;
    });
    ui::touchBlocker::hide();
    // The field was created without the view as its parent, so it is dropped separately.
    drop_field(s.field);
    s.switch_button.reset();
    // Emptying the state before the removal makes is_open() false from here on; the delayed
    // callback above relies on that to tell whether the pop-up was opened again.
    GroupPtr view = std::move(s.view);
    view->removeSelf();
}

// Switching off takes effect at once, while switching on needs the stored consent or a yes in the
// consent pop-up. Nothing is backed up until ok_pressed() reads the switch.
void switch_pressed() {
    PopupState& s = state();
    if (!is_open())
        return;
    // Clearing the consent on the simulator makes the consent pop-up appear each time the switch
    // is turned on there.
    if (app::state().isSimulator)
        if (!core::db_insertpref(0, core::keys::tm_bu, "0"))
            core::tell_not_saved();
    if (s.switch_on) {
        s.switch_on = false;
        paint_switch();
        return;
    }
    if (core::db_getvaluepref(0, core::keys::tm_bu, "0") == "1") {
        s.switch_on = true;
        paint_switch();
        return;
    }
    // The field stays hidden while the consent pop-up shows; its callback brings it back after
    // either answer.
    if (s.field)
        s.field->isVisible = false;
    native::setKeyboardFocus(nullptr);
    ConsentPanel rect;
    rect.w = ui::visible_width() * 0.9;
    host().termsPopupBackupCommunity_show(
        "backup",
        [](bool accepted) {
            // The answer comes later, when the field and button may be gone, so the field is
            // tested here and paint_switch() tests the button.
            PopupState& st = state();
            st.switch_on = accepted;
            if (st.field)
                st.field->isVisible = true;
            paint_switch();
        },
        rect, false);
}

void cancel_pressed() {
    core::audiotap();
    native::setKeyboardFocus(nullptr);
    log_answer(false);
    hide();
}

// An invalid address, a missing connection or a refusal leaves the pop-up open for another try;
// only an accepted upload closes it. The address and the automatic backup settings are stored
// before the connection is checked, so they hold offline too.
void ok_pressed() {
    PopupState& s = state();
    if (!is_open())
        return;
    core::audiotap();
    native::setKeyboardFocus(nullptr);
    log_answer(true);
    // Without a field the text is empty and goes through the same validity check.
    const std::string address = lower(s.field ? s.field->text() : std::string());
    if (!valid_email(address)) {
        native::showAlert(lg("lg_pwr_notvalid"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    host().tagEngagement("subscribe", "success");
    app::state().subscriptionEmail = address;
    if (!core::db_insertpref(0, core::keys::subsc, address))
        core::tell_not_saved();
    if (s.switch_on)
        automatic_backup_step(address);
    if (!core::hasInternet()) {
        network_alert();
        return;
    }
    // The callbacks hold their own copy of the address, because the answer can arrive after this
    // function has returned.
    core::uploadSubscriptionEmail(
        address,
        [address] {
            app::state().isSubscribed = true;
            if (!core::db_insertpref(0, core::keys::issubsc, "1"))
                core::tell_not_saved();
            if (!core::db_insertpref(0, core::keys::subsc, address))
                core::tell_not_saved();
            hide();
        },
        [] { subscription_refused_alert(); });
}

// The listener, field and view are released before the state is overwritten, since it holds the
// only handles kept here. Unlike hide(), this leaves the touch blocker and popupIsOpen as they
// are.
void reset() {
    PopupState& s = state();
    if (s.key_listener)
        Runtime::get().remove_listener(s.key_listener);
    drop_field(s.field);
    if (s.view)
        s.view->removeSelf();
    s = PopupState{};
}

} // namespace backup::screens::emailPopup
