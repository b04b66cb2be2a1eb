/*
 * The consent pop-up.
 */
#include "users/termspopup.h"

#include "ads/admob_manager.h"
#include "ads/banner.h"
#include "ads/globals.h"
#include "ads/sdk_managers.h"
#include "app/config.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/status.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/runtime/runtime.h"
#include "ui/justify.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"
#include "users/consent_panel.h"

#include <memory>
#include <optional>

namespace users::termsPopup {

using namespace platform;
using l10n::lg;

namespace {

// Asks for consent in a panel and keeps the answer together with its effect on the ads. All state
// sits in one Popup object, and a non-null panel means that the pop-up is open. show compares the
// configured version with the accepted one, holds back the ads and builds the panel with agree and
// refuse as its answers. agree records the consent and closes; refuse closes too, or lays a
// message over the panel when the consent is mandatory. The server's answer to a record may come
// after the panel is gone, so pending bridges that time.
struct Popup {
    std::unique_ptr<ConsentPanel> panel;
    GroupPtr refusal;
    GroupPtr refusal_ok;
    double version = 0;
    ListenerId keys = 0;
    // An agreement whose record the server has not answered yet.
    std::optional<double> pending;
};

Popup& popup() {
    static Popup p;
    return p;
}

// A missing or non-numeric stored value counts as 0. With 2 stored and 3 pending the result is 3,
// so show does not ask for version 3 again while its record is under way; if the record fails, the
// result falls back to 2.
double accepted_version() {
    const double stored = core::to_number(core::db_getvaluepref(0, core::keys::tm_ver, "0")).value_or(0);
    const std::optional<double>& pending = popup().pending;
    return pending ? std::max(stored, *pending) : stored;
}

// On the simulator the "end" key stands in for the back key.
bool simulator_key(const std::string& key) {
    return app::state().isSimulator && key == "end";
}

// The back and menu keys do nothing while the pop-up shows.
bool on_key(const Event& e) {
    const std::string key = e.text("keyName");
    if (e.text("phase") != "up")
        return false;
    // True marks the key as handled, which keeps the back key from leaving the screen under the
    // pop-up.
    return key == "back" || key == "menu" || simulator_key(key);
}

// The texts agreed to, from the record in force at the time of the answer:
// every statement, then the introduction when there is one.
std::vector<std::string> accepted_texts(const app::ConsentRecord& record) {
    std::vector<std::string> texts;
    for (const auto& item : record.list)
        texts.push_back(item.text);
    if (record.header && !record.header->empty())
        texts.push_back(*record.header);
    return texts;
}

void resume_ads() {
    ads::reloadBanner();
    const app::RunState& s = app::state();
    const ads::AdGlobals& g = ads::globals();
    // "0" minutes between interstitials switches them off.
    const std::optional<double> minutes = ads::as_number(g.interstitial);
    // A setting that is no number leaves interstitials on: "0" gives false, "5" gives true, and
    // unreadable text gives true.
    const bool interstitials = minutes ? *minutes != 0 : true;
    if (!s.usingIronSource && interstitials && g.intadtype == "5")
        ads::admobManager().loadInterstitial(is_android() ? s.admob_int_android : s.admob_int_iphone);
}

// Both handles are cleared together, so refusal_ok() is null as soon as the message is gone. Does
// nothing when no message shows.
void close_refusal() {
    Popup& p = popup();
    if (p.refusal)
        p.refusal->removeSelf();
    p.refusal.reset();
    p.refusal_ok.reset();
}

void show_refusal() {
    Popup& p = popup();
    // The message needs the panel for its position, and a second refusal must not stack another
    // message on the first.
    if (!p.panel || p.refusal)
        return;
    const ConsentPanelLayout layout = default_consent_layout();
    p.refusal = Display::newGroup();
    p.refusal->name = "consent refusal";
    // The plate takes the panel's corner and the default layout's size, so that it covers the
    // statements and their buttons.
    const double left = p.panel->left(), top = p.panel->top();
    consent_plate(*p.refusal, left, top, layout.width, layout.height);
    ui::justify::JustifyOptions o;
    o.text = lg("lg_refusal_desc");
    o.maxWidth = layout.width * 0.85;
    o.font = app::state().systemFont;
    o.fontSize = 24;
    o.fillColor = consent_text_colour();
    o.rtl = reads_right_to_left(*o.text);
    ui::justify::Justified j = ui::justify::justifyFull(o, p.refusal.get());
    // 0.425 is half of the 0.85 text width, which centres the block: for a width of 600 the text
    // is 510 wide and starts 255 left of the centre.
    j.group->x = layout.cx - layout.width * 0.425;
    j.group->y = top + layout.height / 2 - j.height / 2;
    p.refusal_ok = consent_button(
        *p.refusal, lg("lg_ok"), layout.cx, top + layout.height - 60, layout.width * 0.4, 80,
        [] { close_refusal(); }, "refusal ok");
}

void agree() {
    Popup& p = popup();
    if (!p.panel)
        return;
    core::audiotap();
    native::setKeyboardFocus(nullptr);
    // With a box still open nothing is recorded and the panel stays.
    if (!p.panel->all_ticked())
        return;
    const double version = p.version;
    // The consent counts as given once it needs no record or the server
    // took it; a record that failed leaves the version accepted before.
    p.pending = version;
    // pending is set before this call, so an answer that arrives during the call already finds it.
    // The callback holds its own copy of the version, since p.version may belong to a later pop-up
    // by then.
    core::recordTermsAcceptanceTime(
        version, accepted_texts(app::plxconfig().t_and_c), [version](core::ConsentRecording outcome) {
            Popup& q = popup();
            // Clears only its own agreement: if version 4 is pending when the answer for 3
            // arrives, 4 stays.
            if (q.pending == version)
                q.pending.reset();
            if (outcome == core::ConsentRecording::failed) {
                core::core_log("consent: the server did not take the record; "
                               "the consent is asked for again");
                return;
            }
            // Every outcome but failed ends here, also when no record was needed.
            if (!core::db_insertpref(0, core::keys::tm_ver, core::number_text(version)))
                core::tell_not_saved();
        });
    // The ads return without waiting for the server's answer.
    resume_ads();
    hide();
    ads::vungleManager().optIn();
}

void refuse() {
    Popup& p = popup();
    if (!p.panel)
        return;
    core::audiotap();
    native::setKeyboardFocus(nullptr);
    // Refusing needs no ticked box, and the ads come back here as well. No version is stored, so
    // the accepted one stays as it was.
    resume_ads();
    ads::vungleManager().optOut();
    // The record in force now decides, also when a fresh one arrived
    // while the pop-up was shown.
    if (app::plxconfig().t_and_c.mandatory)
        show_refusal();
    else
        hide();
}

} // namespace

void show() {
    Popup& p = popup();
    if (p.panel)
        return;
    const app::ConsentRecord& record = app::plxconfig().t_and_c;
    // Equal versions do not ask again: configured 3 with 3 accepted returns, 4 with 3 accepted
    // goes on.
    if (!(record.version > accepted_version()) && !app::state().isDebug)
        return;
    // Kept for agree, so that a configuration arriving while the panel shows does not change which
    // version is stored.
    p.version = record.version;
    ads::hideAds();
    ads::globals().popupIsOpen = true;
    if (app::state().androidbackbutton == 1)
        p.keys = Runtime::get().add_listener("key", on_key);
    // The blocker comes to the front before the panel is created, so that it does not end up over
    // the panel's own buttons.
    ui::touchBlocker::show();
    ui::touchBlocker::toFront();
    // Only a missing introduction is replaced by the built-in text; one that is present but empty
    // stays empty.
    const std::optional<std::string> intro = record.header ? record.header : lg("lg_terms_body1");
    p.panel = std::make_unique<ConsentPanel>(default_consent_layout(), lg("lg_terms_service"), intro,
                                             record.list, agree, refuse);
}

void hide() {
    Popup& p = popup();
    if (p.keys)
        Runtime::get().remove_listener(p.keys);
    p.keys = 0;
    // The flag stays set for another 250 ms, so code that checks it still sees an open pop-up just
    // after the closing tap.
    Runtime::get().perform_with_delay(250, [](const Event&) { ads::globals().popupIsOpen = false; });
    ui::touchBlocker::hide();
    // The message goes before the panel it covers. version and pending are left alone, as the
    // server's answer may still be due.
    close_refusal();
    p.panel.reset();
}

bool isVisible() {
    return popup().panel != nullptr;
}

ConsentPanel* panel() {
    return popup().panel.get();
}

GroupPtr refusal_ok() {
    return popup().refusal_ok;
}

// Still gives the last version after hide; only reset sets it back to 0.
double shown_version() {
    return popup().version;
}

// Unlike hide, this starts no timer and leaves the touch blocker and popupIsOpen untouched, but it
// also forgets a pending agreement.
void reset() {
    Popup& p = popup();
    if (p.keys)
        Runtime::get().remove_listener(p.keys);
    p.keys = 0;
    close_refusal();
    p.panel.reset();
    p.pending.reset();
    p.version = 0;
}

} // namespace users::termsPopup
