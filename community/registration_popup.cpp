/*
 * The registration pop-up (see registration_popup.h).
 */
#include "community/registration_popup.h"

#include "ads/globals.h"
#include "app/state.h"
#include "community/hooks.h"
#include "community/loginmanager.h"
#include "community/look.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/newsletter.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/textfield.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"

namespace community::registrationPopup {

using namespace platform;

namespace {

// The pop-up is open exactly while group is set; show, isOpen and late answers go by that. The two
// buttons are children of the group and are kept for access from outside. A key_listener of 0
// means that none is registered.
struct PopupState {
    GroupPtr group;
    GroupPtr consent;
    GroupPtr refusal;
    ListenerId key_listener = 0;
    // Counts the openings, so that the flag of an earlier closing does not
    // clear that of a later opening.
    unsigned generation = 0;
};

PopupState& popup() {
    static PopupState s;
    return s;
}

// Reached directly when consent is already stored, or from the answer of the consent pop-up. The
// settings are saved first; without a stored e-mail nothing is saved, but the pop-up still closes.
void take_offer() {
    host().tagEngagement("autobackup", "success");
    saveBackupSettings();
    hide();
}

void consent_pressed() {
    core::audiotap();
    if (app::state().isSimulator)
        if (!core::db_insertpref(0, core::keys::tm_bu, "0"))
            core::tell_not_saved(); // the simulator always asks
    // A stored "1" means that the terms were accepted before, so the question is skipped and the
    // offer taken at once.
    if (core::db_getvaluepref(0, core::keys::tm_bu, "0") == "1") {
        take_offer();
        return;
    }
    native::setKeyboardFocus(nullptr);
    // The consent pop-up opens over this one, which keeps the touch blocker,
    // its key listener and the pop-up flag.
    if (popup().group)
        popup().group->isVisible = false;
    const unsigned generation = popup().generation;
    host().termsPopupBackupCommunity_show(
        "backup",
        [generation](bool accepted) {
            // The answer may come after this pop-up has closed. An empty group catches a plain
            // closing, which leaves the generation as it was; the generation catches a closing
            // followed by a new opening, whose panel must not react to the old answer.
            if (!popup().group || popup().generation != generation)
                return;
            // The panel returns on a refusal too, so the user can choose again or decline with the
            // other button.
            popup().group->isVisible = true;
            if (accepted)
                take_offer();
        },
        false);
}

void refusal_pressed() {
    core::audiotap();
    hide();
}

TextPtr add_text(Group& panel, const std::string& text, double y, double width) {
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    // The panel is square on the screen; its texts keep their size to it.
    o.fontSize = 39 * text_factor() * ui::unstretch_scale();
    o.width = width;
    o.align = TextAlign::center;
    TextPtr t = Display::newText(&panel, o);
    ui::fill_with(*t, page_text_colour());
    // With the anchor at the top, y is the upper edge of the text, and a long translation that
    // wraps grows downwards only.
    t->anchorY = 0;
    t->x = 0;
    t->y = y;
    return t;
}

} // namespace

GroupPtr show() {
    // The blocker goes up before the group is created, so the panel lies above it. A touch outside
    // the panel reaches the blocker and closes the pop-up.
    ui::touchBlocker::show();
    ui::touchBlocker::addTouchCallback([] { hide(); });
    PopupState& p = popup();
    // A call while the pop-up is open gives back the existing panel and builds nothing twice.
    if (p.group)
        return p.group;
    // The new number makes a closing timer still pending from an earlier hide() leave popupIsOpen
    // alone.
    ++p.generation;
    ads::globals().popupIsOpen = true;
    if (app::state().androidbackbutton == 1)
        p.key_listener = Runtime::get().add_listener("key", [](const Event& e) {
            const std::string key = e.text("keyName");
            const bool closes = key == "menu" || key == "back" || (app::state().isSimulator && key == "end");
            if (!closes)
                return false;
            // The pop-up closes on release, but the press is claimed as well, so that no other key
            // listener acts on the first half of the same key stroke. Other keys return false
            // above and pass on.
            if (e.text("phase") == "up") {
                core::audiotap();
                hide();
            }
            return true;
        });

    const double w = ui::visible_width() * 0.9;
    // Heights take the unstretch factor and widths do not; the text and button heights below
    // follow the same rule to keep their proportions on the screen.
    const double h = w * ui::unstretch_scale();
    p.group = Display::newGroup();
    p.group->name = "registration pop-up";
    p.group->x = ui::min_vis_x() + ui::visible_width() / 2;
    p.group->y = ui::min_vis_y() + ui::visible_height() / 2;
    Group& panel = *p.group;

    ShapePtr back;
    if (ui::is_theme50()) {
        back = Display::newRect(&panel, -w / 2, -h / 2, w, h);
    } else {
        back = Display::newRoundedRect(&panel, -w / 2, -h / 2, w, h, ui::visible_width() * 0.05);
        back->strokeWidth = 4;
        back->setStrokeColor(128, 128, 128);
    }
    ui::fill_with(*back, core::theme().listpageback);
    back->name = "panel";
    // The panel keeps its touches and taps from the blocker below.
    back->addTouchListener([](const TouchEvent&) { return true; });
    back->addTapListener([](const TapEvent&) { return true; });

    // Positions count from the panel's centre, with the top edge at -0.5 h: the first text starts
    // 8% of the height below that edge, the second just under the middle.
    add_text(panel, l10n::lg("lg_check_email"), -h * 0.42, w * 0.9)->name = "check e-mail";
    add_text(panel, l10n::lg("lg_autobackupFromSub"), h * 0.02, w * 0.9)->name = "backup offer";

    host().tagEngagement("autobackup", "attempt");

    ButtonLook look;
    look.width = w * 0.4;
    look.height = w * 0.15 * ui::unstretch_scale();
    // make_button multiplies this by the text factor itself, so it is left out here, unlike in
    // add_text.
    look.label_size = 30 * ui::unstretch_scale();
    if (!ui::is_theme50()) {
        // The list button picture, 40% by 12.5% of the panel.
        const ImagePtr probe = Display::newImage(nullptr, core::theme().listbtn, Folder::Resource);
        // The picture is loaded once without a parent just to measure it, then removed. The scale
        // is wanted size over own size: for w = 900 and a picture 200 wide, 360 / 200 = 1.8. A
        // size of 0 is replaced by 1 to avoid dividing by zero.
        const double iw = probe->width() > 0 ? probe->width() : 1;
        const double ih = probe->height() > 0 ? probe->height() : 1;
        probe->removeSelf();
        look.image_width_factor = w * 0.4 / iw;
        look.image_height_factor = w * 0.125 * ui::unstretch_scale() / ih;
    }
    // The centre of the buttons, half a button and a margin of 5% above the bottom edge. With w =
    // h = 1000 and no stretch, the modern look gives 500 - 75 - 50 = 375.
    const double button_y = h / 2 - look.height / 2 - w * 0.05 * ui::unstretch_scale();
    // Each button is 0.4 w wide and centred 0.22 w from the middle, which leaves a gap of 0.04 w
    // between them and 0.08 w at either side.
    p.consent = make_button(panel, l10n::lg("lg_d_remtookpilli"), -w * 0.22, button_y, look, consent_pressed);
    p.consent->name = "consent button";
    p.refusal = make_button(panel, l10n::lg("lg_pw_no"), w * 0.22, button_y, look, refusal_pressed);
    p.refusal->name = "refusal button";
    // Replaces the white or black label colour set by make_button with the row text colour of the
    // theme.
    if (!ui::is_theme50())
        for (const GroupPtr& b : {p.consent, p.refusal})
            if (TextPtr label = button_label(*b))
                ui::fill_with(*label, core::theme().listtextcolor);
    return p.group;
}

void hide() {
    PopupState& p = popup();
    if (p.key_listener)
        Runtime::get().remove_listener(p.key_listener);
    p.key_listener = 0;
    const unsigned generation = p.generation;
    // The flag stays set for 250 ms after the panel has gone. It is cleared only if no opening has
    // happened since, which takes both tests: the same generation and no group.
    Runtime::get().perform_with_delay(250, [generation](const Event&) {
        if (popup().generation == generation && !popup().group)
            ads::globals().popupIsOpen = false;
    });
    ui::touchBlocker::hide();
    if (p.group)
        p.group->removeSelf();
    // Removing the group from the display does not empty these pointers. Until group is reset,
    // isOpen() would stay true and show() would hand out the removed panel.
    p.group.reset();
    p.consent.reset();
    p.refusal.reset();
}

bool isOpen() {
    return popup().group != nullptr;
}

GroupPtr group() {
    return popup().group;
}
GroupPtr consent_button() {
    return popup().consent;
}
GroupPtr refusal_button() {
    return popup().refusal;
}

// Turns the automatic backup on for the stored account e-mail; without one, all settings stay as
// they are. A failed write is reported but does not stop the rest, and the settings in memory
// change regardless.
void saveBackupSettings() {
    const std::string e = loginManager::getUserEmail();
    if (e.empty())
        return;
    // Compared before the next write replaces the old address; afterwards the two would match. It
    // is true for a first address as well as for a changed one.
    const bool mail_id = core::db_getvaluepref(0, core::keys::pelbem, "") != e;
    if (!core::db_insertpref(0, core::keys::pelbem, e))
        core::tell_not_saved();
    core::Prefs& m = core::prefs();
    m.autobackup_pelun = 1;
    if (!core::db_insertpref(0, core::keys::aub_m, "1"))
        core::tell_not_saved();
    m.autobackup_dropbox = 0;
    if (!core::db_insertpref(0, core::keys::aub_d, "0"))
        core::tell_not_saved();
    // The user's choice is kept and a missing one is stored as "0"; in memory, anything but "1"
    // counts as off. The badays value below is treated the same way, with "5" as its default.
    const std::string sync = core::db_getvaluepref(0, core::keys::aus, "0");
    m.autosync = sync == "1" ? 1 : 0;
    if (!core::db_insertpref(0, core::keys::aus, sync))
        core::tell_not_saved();
    if (!core::db_insertpref(0, core::keys::badays, core::db_getvaluepref(0, core::keys::badays, "5")))
        core::tell_not_saved();
    // An existing id is reused, so repeated calls keep the same one; a new id is made only when
    // none is stored.
    std::string id = core::db_getvaluepref(0, core::keys::pelbid, "");
    if (id.empty())
        id = core::make_installation_id();
    if (!core::db_insertpref(0, core::keys::pelbid, id))
        core::tell_not_saved();
    core::doautobackup();
    // The id is sent only when the address is new or changed, so accepting the offer again with
    // the same e-mail sends no second message.
    if (mail_id)
        core::sendAutoBackupID(e, id, [] {});
}

} // namespace community::registrationPopup
