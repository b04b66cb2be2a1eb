/*
 * The backup and community consent pop-up.
 */
#include "users/termspopup_backupcommunity.h"

#include "ads/banner.h"
#include "ads/globals.h"
#include "app/config.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/status.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"
#include "users/consent_panel.h"

#include <memory>

namespace users::termsPopupBackupCommunity {

using namespace platform;

namespace {

// Holds the state of the one consent pop-up and moves it from opening to answer. show() fills this
// record and builds the panel, whose two buttons lead to agree() and refuse(); both end in hide(),
// which drops the panel. A non-null panel is what counts as shown, so show(), agree() and refuse()
// test it first. The callback and the UI flag belong to the current showing and are set again by
// the next one.
struct Popup {
    std::unique_ptr<ConsentPanel> panel;
    std::string kind;
    std::function<void(bool)> callback;
    bool manage_ui = true;
    ListenerId keys = 0;
};

Popup& popup() {
    static Popup p;
    return p;
}

// Any kind other than "community" counts as backup, here, in record_of() and in show(), so the
// three must keep the same rule.
const char* key_of(const std::string& kind) {
    return kind == "community" ? core::keys::tm_com : core::keys::tm_bu;
}

const app::ConsentRecord& record_of(const std::string& kind) {
    const app::PlxConfig& c = app::plxconfig();
    return kind == "community" ? c.community_t_and_c : c.backup_t_and_c;
}

// Returns true for the release of back or menu, and of end in the simulator. It does not close the
// pop-up: an answer comes through the panel.
bool on_key(const Event& e) {
    if (e.text("phase") != "up")
        return false;
    const std::string key = e.text("keyName");
    return key == "back" || key == "menu" || (app::state().isSimulator && key == "end");
}

void agree() {
    Popup& p = popup();
    if (!p.panel)
        return;
    core::audiotap();
    if (!p.panel->all_ticked())
        return;
    // Copied because the recording's outcome may arrive after the pop-up has closed or been reused
    // for the other kind.
    const std::string kind = p.kind;
    const app::ConsentRecord& record = record_of(kind);
    std::vector<std::string> texts;
    for (const auto& item : record.list)
        texts.push_back(item.text);
    // The header goes after the item texts, and is left out when unset or empty.
    if (record.header && !record.header->empty())
        texts.push_back(*record.header);
    // No version: this consent is a yes or no, and its record must leave the
    // accepted main consent alone.
    core::recordTermsAcceptanceTime(std::nullopt, texts, [kind](core::ConsentRecording outcome) {
        if (outcome == core::ConsentRecording::failed) {
            core::core_log("consent: the server did not take the " + kind + " record; it is asked for again");
            return;
        }
        if (!core::db_insertpref(0, key_of(kind), "1"))
            core::tell_not_saved();
    });
    // Taken out of the shared record before the call, so that a second agree() from within the
    // callback cannot call it twice. A moved-from function has no defined content, hence the
    // explicit nullptr.
    std::function<void(bool)> callback = std::move(p.callback);
    p.callback = nullptr;
    if (callback)
        callback(true);
    hide();
}

void refuse() {
    Popup& p = popup();
    if (!p.panel)
        return;
    core::audiotap();
    std::function<void(bool)> callback = std::move(p.callback);
    p.callback = nullptr;
    // Closing first lets the callback open the pop-up again; with the panel still set, show()
    // would return at once.
    hide();
    if (callback)
        callback(false);
}

} // namespace

void show(const std::string& kind, std::function<void(bool)> callback, std::optional<PanelRect> rect,
          bool manage_ui) {
    if (core::db_getvaluepref(0, key_of(kind), "0") == "1")
        return;
    Popup& p = popup();
    if (p.panel)
        return;
    ads::hideAds();
    // Stores one of the two known kinds, so an unknown text such as "x" becomes "backup".
    p.kind = kind == "community" ? "community" : "backup";
    p.callback = std::move(callback);
    p.manage_ui = manage_ui;
    ui::touchBlocker::show();
    ui::touchBlocker::toFront();
    ads::globals().popupIsOpen = true;
    if (app::state().androidbackbutton == 1)
        p.keys = Runtime::get().add_listener("key", on_key);

    ConsentPanelLayout layout = default_consent_layout();
    if (rect) {
        if (rect->x)
            layout.cx = *rect->x;
        if (rect->w)
            layout.width = *rect->w;
        if (rect->h)
            layout.height = *rect->h;
    }
    layout.spacing = p.kind == "backup" ? 40 : 25;
    layout.may_scroll = false;
    p.panel = std::make_unique<ConsentPanel>(layout, l10n::lg("lg_terms_service"), std::nullopt,
                                             record_of(p.kind).list, agree, refuse);
}

void hide() {
    Popup& p = popup();
    if (p.keys)
        Runtime::get().remove_listener(p.keys);
    p.keys = 0;
    // When another pop-up lies beneath, the blocker, the flag and the banner stay as they are.
    // Otherwise the flag falls 250 ms later than the panel.
    if (p.manage_ui) {
        Runtime::get().perform_with_delay(250, [](const Event&) { ads::globals().popupIsOpen = false; });
        ui::touchBlocker::hide();
        ads::reloadBanner();
    }
    p.panel.reset();
}

bool isVisible() {
    return popup().panel != nullptr;
}

ConsentPanel* panel() {
    return popup().panel.get();
}

const std::string& shown_kind() {
    return popup().kind;
}

// The listener must go before the record is overwritten, since its id is lost then. Blocker, flag
// and banner are not touched.
void reset() {
    Popup& p = popup();
    if (p.keys)
        Runtime::get().remove_listener(p.keys);
    p = Popup{};
}

} // namespace users::termsPopupBackupCommunity
