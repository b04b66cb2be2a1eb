/*
 * The in-app reminder dialog (see derir_notificationpopup.h).
 */
#include "reminders/derir_notificationpopup.h"

#include "app/scene.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "reminders/derir_manager.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

namespace reminders::derirNotificationPopup {

using namespace platform;
using l10n::lg;

namespace {

// The single dialog's state: type holds the reminder being shown and is emptied by hide(), so it
// names a reminder only between show() and hide().
struct Dialog {
    PopupFrame frame;
    std::string type;
};

// One dialog for the whole process, built on first use. The button handlers capture nothing and
// reach the state through here.
Dialog& dialog() {
    static Dialog d;
    return d;
}

// Appends the open dialog's type to the label, so "EVENT_NAME_REMINDER_DONE_FROM_DIALOG" goes out
// with "pill" at its end. It must therefore run before hide() empties the type. Without an
// analytics service it does nothing.
void send(const std::string& label, int dimension) {
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent({{"category", "Notifications"},
                      {"action", "action"},
                      {"label", label + dialog().type},
                      {"value", 0},
                      {"customDimension" + std::to_string(dimension), true}});
}

// Shared by the second button and the touch outside. The type is copied first because hide()
// clears the field; each caller sends its own event before calling this.
void snooze() {
    const std::string type = dialog().type;
    derirManager().clearNotification(type);
    derirManager().snoozeReminder(type);
    hide();
}

// The event goes out first, while the type is still set. For period and ovulation the rest is only
// clearing the notification and closing.
void confirm() {
    core::audiotap();
    send("EVENT_NAME_REMINDER_DONE_FROM_DIALOG", 13);
    const std::string type = dialog().type;
    derirManager().clearNotification(type);
    if (type == k_pill) {
        // Without an active user nothing is recorded, yet the calendar still opens. A failed
        // insert is reported to the user and does not stop the scene change either.
        if (!core::prefs().actuserid.empty())
            if (!core::db_insert(core::day_key_of(core::now_seconds()), core::keys::tp, ""))
                core::tell_not_saved();
        // The scene under the dialog can be any scene; it leaves as scenes
        // do (listeners and view removed), then the calendar shows.
        if (auto* scene = dynamic_cast<app::Scene*>(app::director().current_module()))
            scene->gotoscene(core::scenes::pelun);
        else
            app::change_scene_soon(core::scenes::pelun);
    }
    hide();
}

// Everything below 1 counts as today, including a negative count for a date already past; 1 gives
// "tomorrow" and 2 gives "in 2 days".
std::string when_words(int days) {
    if (days < 1)
        return "today";
    if (days < 2)
        return "tomorrow";
    return "in " + std::to_string(days) + " days";
}

} // namespace

std::string title_for(const std::string& type) {
    if (type == k_pill)
        return lg("lg_notification_pill_title");
    // An unknown type gets an empty title, before the database is asked for anything.
    if (type != k_period && type != k_ovulation)
        return {};
    const std::string today = core::day_key_of(core::now_seconds());
    const std::string start = core::db_getlastperiod("");
    std::string when;
    // With no period start on record there is nothing to count from, so the template is filled
    // with an empty word.
    if (!start.empty())
        when = when_words(type == k_period ? core::calc_tillnextpeold(start, today)
                                           : core::calc_tillnextov(start, today));
    const std::string& templ =
        lg(type == k_period ? "lg_notification_period_title" : "lg_notification_ovulation_title");
    return core::lgformat(templ, when) + "you";
}

GroupPtr show(const std::string& type) {
    if (!is_simulator() && !derirManager().getIsLive())
        return nullptr;
    Dialog& d = dialog();
    // The type is left alone here, so the title, the buttons and the events all stay with the
    // first reminder.
    if (d.frame.is_open()) {
        d.frame.open("in-app reminder", {}, [] {
            send("EVENT_NAME_REMINDER_CANCEL_FROM_DIALOG", 12);
            snooze();
        });
        return d.frame.group_ptr();
    }
    // Set before the frame opens, since the handlers given to it read the type when they run.
    d.type = type;
    // The first handler serves the back and menu keys and leaves the reminder as it is at the
    // service; the second serves the touch outside and snoozes it.
    d.frame.open(
        "in-app reminder",
        [] {
            core::audiotap();
            hide();
        },
        [] {
            send("EVENT_NAME_REMINDER_CANCEL_FROM_DIALOG", 12);
            snooze();
        });
    Group& g = *d.frame.group();
    const double left = d.frame.left(), top = d.frame.top(), size = d.frame.size();
    const double cx = d.frame.centre_x();
    const double us = ui::unstretch_scale();

    ImagePtr picture = Display::newImageRect(&g, "graphics/theme0/notification_icon_large.png",
                                             Folder::Resource, size * 0.3, size * 0.3 * us);
    picture->x = cx;
    // The picture is placed by its centre: a margin of 0.05 plus half its height of 0.3. With size
    // 600 and us 1 it is 180 high, its centre lies at top + 120 and its lower edge at top + 210,
    // so the title starts 20 below that, at top + 230.
    picture->y = top + size * 0.05 + size * 0.15 * us;
    picture->name = "reminder picture";

    const Rgba colour =
        modern_look() ? ui::rgba(core::theme().listtextcolorDerir, ui::rgba(core::theme().listtextcolor))
                      : ui::rgba(core::theme().listtextcolor);
    const double title_top = picture->y + size * 0.15 * us + 20;
    TextPtr title = add_text(g, title_for(type), left + size * 0.05, title_top, size * 0.9, 34, colour,
                             TextAlign::center, true);
    title->name = "reminder title";

    // A type other than the three leaves both labels empty, as title_for() leaves the title.
    std::string first, second;
    if (type == k_pill) {
        first = lg("lg_notification_pill_button1");
        second = lg("lg_notification_pill_button2");
    } else if (type == k_period || type == k_ovulation) {
        first = lg(type == k_period ? "lg_notification_period_button1" : "lg_notification_ovulation_button1");
        second =
            lg(type == k_period ? "lg_notification_period_button2" : "lg_notification_ovulation_button2");
    }
    // Both buttons are measured up from the panel's lower edge. With size 600 a button is 72 high
    // and the two stand 1.4 heights, 100.8, apart, which leaves 28.8 between them.
    const double bh = size * 0.12;
    add_wide_button(g, first, cx, top + size - bh * 2.6, size * 0.9, bh, 30, confirm, "reminder confirm");
    // Does the same as a touch outside, but reports its own event and dimension, so the two ways
    // of snoozing can be told apart.
    add_wide_button(
        g, second, cx, top + size - bh * 1.2, size * 0.9, bh, 30,
        [] {
            core::audiotap();
            send("EVENT_NAME_REMINDER_SNOOZE_FROM_DIALOG", 11);
            snooze();
        },
        "reminder snooze");
    return d.frame.group_ptr();
}

void hide() {
    Dialog& d = dialog();
    d.frame.close();
    d.type.clear();
}

bool is_open() {
    return dialog().frame.is_open();
}

// A reference to the live field: it reads empty after hide(), so a caller that needs the type past
// closing must copy it.
const std::string& open_type() {
    return dialog().type;
}

} // namespace reminders::derirNotificationPopup
