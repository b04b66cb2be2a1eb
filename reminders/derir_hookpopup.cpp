/*
 * The reminder offer pop-up (see derir_hookpopup.h).
 */
#include "reminders/derir_hookpopup.h"

#include "app/scene.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "reminders/derir_manager.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

namespace reminders::derirHookPopup {

using namespace platform;
using l10n::lg;

namespace {

// Runs one reminder offer at a time, with all its state in a single static Offer, because the
// button callbacks are plain functions that carry no data of their own. show checks the
// conditions, opens the frame and adds the switch and the two buttons; accept, decline and flip
// then read the type back from that Offer. The type outlives hide, which lets accept and decline
// close the pop-up first and still log their events with the right type.
struct Offer {
    PopupFrame frame;
    std::string type;
    bool ask_again = true;
    ImagePtr switch_image;
};

Offer& offer() {
    static Offer o;
    return o;
}

void send(const std::string& label, int dimension) {
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent({{"category", "Notifications"},
                      {"action", "action"},
                      {"label", label + offer().type},
                      {"value", 0},
                      {"customDimension" + std::to_string(dimension), true}});
}

std::string check_image(bool on) {
    return image_folder() + (on ? "selectb_on.png" : "selectb_off.png");
}

// Adds the offered kind to the user's stored kinds and moves on to the reminder settings. The
// reference to the type stays valid after hide, because hide leaves the string alone.
void accept() {
    core::audiotap();
    hide();
    const std::string& type = offer().type;
    // The kinds form a string with one digit each, starting from "0". Accepting the pill turns "0"
    // into "06"; a digit that is already present is not added twice, and a type without a digit
    // changes nothing.
    std::string kinds = core::db_getvaluepref(core::prefs().actuserid, core::keys::nf, "0");
    if (const char digit = kind_digit(type); digit && kinds.find(digit) == std::string::npos)
        kinds += digit;
    if (!core::db_insertpref(core::prefs().actuserid, core::keys::nf, kinds))
        core::tell_not_saved();
    // The value in memory follows the choice even when the save failed, so the running app goes on
    // with it.
    core::prefs().actnotification = kinds;
    send("EVENT_NAME_REMINDER_HOOK_ACCEPTED", 8);
    // The calendar beneath leaves as scenes leave; the reminder settings
    // plan the reminders anew when they open.
    if (auto* scene = dynamic_cast<app::Scene*>(app::director().current_module()))
        scene->gotoscene(core::scenes::derir_notification);
    else
        app::change_scene_soon(core::scenes::derir_notification);
}

void decline() {
    core::audiotap();
    hide();
    send("EVENT_NAME_REMINDER_HOOK_DISMISSED", 9);
}

// Saves the choice at once, so it holds however the pop-up is closed afterwards.
void flip() {
    core::audiotap();
    Offer& o = offer();
    o.ask_again = !o.ask_again;
    if (!core::db_insertpref(0, ask_again_key(o.type), o.ask_again ? "1" : "0"))
        core::tell_not_saved();
    // The picture is replaced by a new object, so position and size are read before the old one
    // goes, and name and release handler are set again on the new one.
    if (o.switch_image && o.frame.group()) {
        const double x = o.switch_image->x, y = o.switch_image->y;
        const double w = o.switch_image->width(), h = o.switch_image->height();
        Group& g = *o.frame.group();
        o.switch_image->removeSelf();
        o.switch_image = add_switch(g, check_image(o.ask_again), o.ask_again, w, h);
        o.switch_image->x = x;
        o.switch_image->y = y;
        o.switch_image->name = o.ask_again ? "ask me later on" : "ask me later off";
        on_release(*o.switch_image, flip);
    }
}

} // namespace

// For "pill" this gives "!neurahookpill!". flip writes this key and show reads it, both under user
// 0.
std::string ask_again_key(const std::string& type) {
    return "!neurahook" + type + "!";
}

GroupPtr show(const std::string& type) {
    Offer& o = offer();
    // An open offer is handed back unchanged, even when another type is asked for.
    if (o.frame.is_open())
        return o.frame.group_ptr();
    o.type = type;
    // A missing value counts as "1", so a type is offered until flip stores "0" for it.
    if (!derirManager().getIsLive() || core::db_getvaluepref(0, ask_again_key(type), "1") == "0")
        return nullptr;
    // The Offer is reused, so a switch turned off in an earlier offer must not carry over.
    o.ask_again = true;
    o.frame.open(
        "reminder offer",
        [] {
            core::audiotap();
            hide();
        },
        [] {
            send("EVENT_NAME_REMINDER_HOOK_CANCELED", 7);
            hide();
        });
    Group& g = *o.frame.group();
    const double left = o.frame.left(), top = o.frame.top(), size = o.frame.size();
    const double cx = o.frame.centre_x();
    const Rgba colour =
        modern_look() ? ui::rgba(core::theme().listtextcolorDerir, ui::rgba(core::theme().listtextcolor))
                      : ui::rgba(core::theme().listtextcolor);
    const bool rtl = l10n::mirrored_layout();

    std::string title, question;
    if (type == k_pill) {
        title = lg("lg_derirPillTitle");
        question = lg("lg_derir_timely_pill");
    } else if (type == k_period) {
        title = lg("lg_derirPeriodTitle");
        question = lg("lg_derir_timely_period");
    }
    double y = top + size * 0.07;
    if (!title.empty()) {
        TextPtr t =
            add_text(g, title, left + size * 0.05, y, size * 0.9, 38, colour, TextAlign::center, true);
        t->name = "offer title";
        y += t->height() + 20;
    }
    if (!question.empty()) {
        TextPtr q = add_text(g, question, left + size * 0.05, y, size * 0.9, 30, colour, TextAlign::center);
        q->name = "offer question";
    }

    // The switch with its label to the right (to the left when mirrored).
    const double bh = size * 0.12;
    // The rows are measured up from the bottom edge. With size 500, bh is 60 and the switch, "yes"
    // and "no" sit at 266, 344 and 428 below the top.
    const double switch_y = top + size - bh * 3.9;
    const double sw = 60, sh = 60 * ui::unstretch_scale();
    o.switch_image = add_switch(g, check_image(true), true, sw, sh);
    o.switch_image->x = rtl ? left + size * 0.9 : left + size * 0.1;
    o.switch_image->y = switch_y;
    o.switch_image->name = "ask me later on";
    on_release(*o.switch_image, flip);
    // With size 500 the label starts at left + 110, beside the switch at left + 50. Mirrored, its
    // box runs from left + 25 to left + 400 and the switch sits at left + 450.
    TextPtr label =
        add_text(g, lg("lg_ask_me_later"), rtl ? left + size * 0.05 : left + size * 0.1 + sw, switch_y - 18,
                 size * 0.75, 30, colour, rtl ? TextAlign::right : TextAlign::left);
    label->y = switch_y;
    label->name = "ask me later";

    add_wide_button(g, lg("lg_yes_please"), cx, top + size - bh * 2.6, size * 0.9, bh, 30, accept,
                    "offer accept");
    add_wide_button(g, lg("lg_no_thanks"), cx, top + size - bh * 1.2, size * 0.9, bh, 30, decline,
                    "offer decline");
    send("EVENT_NAME_REMINDER_HOOK_SHOWN", 6);
    return o.frame.group_ptr();
}

void hide() {
    Offer& o = offer();
    o.frame.close();
    o.switch_image.reset();
}

bool is_open() {
    return offer().frame.is_open();
}

// The reference points into the shared Offer, so its text changes with the next show that finds no
// open pop-up, even if that show is then refused.
const std::string& offer_type() {
    return offer().type;
}

} // namespace reminders::derirHookPopup
