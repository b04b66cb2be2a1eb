/*
 * The older kinds screen `pelun-notification-type`: which reminders are on,
 * as a list of kind rows, and buttons to the badge, days-before and time
 * screens. Only a news link of the month calendar can open it.
 */
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "reminders/older_screen.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

namespace reminders {

using namespace platform;
using l10n::lg;

// Shows the stored set of reminder kinds as a list and flips one kind per tap. The set is a string
// of digits under the key nf: build_content reads it to pick the icon of each row, and tap_kind
// reads it again, adds or removes one digit, stores the result and opens the scene anew, so rows
// are not updated in place. The base class works out the pregnancy before it calls build_content,
// and that state decides which kinds are offered. The buttons go through open, which stores
// nothing.
std::string NotificationTypeScene::bar_title() const {
    return lg("lg_not_choosenot");
}

// A kind has a name only in the state it belongs to: 2 to 4 outside pregnancy, 5 and 6 during it.
// So "3" gives entry 3 normally but the "nothing" text when pregnant. Text that is not a number
// counts as 0 and gives "nothing" too.
std::string NotificationTypeScene::badge_name(const std::string& actbadge, bool pregnant) {
    const int kind = static_cast<int>(core::to_number(actbadge).value_or(0));
    const bool none = kind <= 1 || kind > 6 || (pregnant && kind <= 4) || (!pregnant && kind >= 5);
    return none ? lg("lg_not_nothing") : l10n::option_entry(l10n::option_lists().myBadges, kind);
}

void NotificationTypeScene::build_content(Group& view) {
    const core::Prefs& p = core::prefs();
    const bool preg = pregnant();
    const bool ring = core::to_number(p.nuvaring).value_or(0) == 1;
    // A kind is on when its digit occurs anywhere in this string. The default "0" matches no row,
    // as the rows use 1 to 6.
    const std::string kinds = core::db_getvaluepref(p.actuserid, core::keys::nf, "0");
    const l10n::OptionList& names = l10n::option_lists().myNotifications;
    std::vector<Row> rows;
    auto add = [&](int digit) {
        const bool on = kinds.find(static_cast<char>('0' + digit)) != std::string::npos;
        rows.push_back(
            {digit, l10n::option_entry(names, digit),
             on ? "graphics/theme0/notification_icon_90.png" : "graphics/theme0/notification_icon_90_off.png",
             1});
    };
    // Kinds of the other state get no row, but their digits stay in the stored string. In
    // pregnancy the first row holds digit 4, so a row's position must not be taken for its digit.
    if (!preg) {
        add(1);
        add(2);
        if (ring)
            add(3);
    } else {
        add(4);
        add(5);
    }
    add(6);
    // The page covers the list below its rows (100 units each, from 90).
    const double cover_top = 90 + 100.0 * static_cast<double>(rows.size()) + 10;
    // The last argument equals the height of the cover drawn below, so both have to use the same
    // cover_top. With three rows it is 90 + 300 + 10 = 400.
    build_list(view, rows, false, while_alive([this](int digit) { tap_kind(digit); }),
               ui::min_vis_y() + ui::visible_height() - cover_top);

    // The page background over the lower part of the list, for the buttons.
    const double left = ui::min_vis_x(), w = ui::visible_width();
    ShapePtr cover =
        Display::newRect(&view, left, cover_top, w, ui::min_vis_y() + ui::visible_height() - cover_top);
    ui::fill_with(*cover, core::theme().listpageback);
    cover->name = "lower page";
    // Returning true consumes the touch, so it does not reach the part of the list under the
    // cover.
    cover->addTouchListener([](const TouchEvent&) { return true; });
    const Rgba colour = text_colour();
    // The label takes the colour that stands out on the button picture.
    const bool light_button = core::theme().listlnkbtn.find("white") != std::string::npos;
    const Rgba label_colour = light_button ? Rgba{60, 60, 60, 255} : Rgba{255, 255, 255, 255};
    auto button = [&](const std::string& label, double y, const std::string& scene, const char* name) {
        ImagePtr img = Display::newImageRect(&view, core::theme().listlnkbtn, Folder::Resource, w * 0.8, 70);
        img->x = left + w / 2;
        img->y = y;
        img->name = name;
        on_release(*img, while_alive([this, scene] { open(scene); }));
        TextOptions o;
        o.text = label;
        o.fontSize = 28;
        o.font = app::state().systemFontBold;
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(label_colour.r, label_colour.g, label_colour.b, label_colour.a);
        // Labels are only ever shrunk. On a page 640 wide the limit is 486.4, so a label 608 wide
        // is scaled by 0.8 and stays inside the button.
        if (t->width() > w * 0.76 && t->width() > 0)
            t->xScale = t->yScale = w * 0.76 / t->width();
        t->x = left + w / 2;
        t->y = y;
    };
    double y = cover_top + 55;
    // Without the badge button y does not advance, and everything below moves up by 90.
    if (app::state().whatplatform != "Android") {
        button(core::lgformat(lg("lg_not_iconbadge"), badge_name(p.actbadge, preg)), y,
               core::scenes::notification_badge, "badge button");
        y += 90;
    }
    TextPtr info =
        add_text(view, lg("lg_not_info"), left + 40, y - 35, w - 80, 24, colour, TextAlign::center);
    info->name = "info";
    // Taken from the laid-out text, so a translation that wraps to more lines pushes the next
    // buttons down.
    y = info->y + info->height() / 2 + 60;
    button(core::numbersToLang(core::lgformat(lg("lg_not_startdays"), p.NfDays)), y,
           core::scenes::notification_setdays, "days button");
    y += 90;
    button(core::numbersToLang(
               core::lgformat(lg("lg_not_starttime"), p.NfHour,
                              core::makeprezero(static_cast<int>(core::to_number(p.NfMinute).value_or(0))))),
           y, core::scenes::notification_settime, "time button");
}

// Works on the stored string, not on the mirror in the preferences. From "12", a tap on 6 gives
// "126" and a tap on 2 gives "1"; the order is that of switching on. A leading "0" from the
// default stays in place.
void NotificationTypeScene::tap_kind(int digit) {
    core::audiotap();
    const std::string& u = core::prefs().actuserid;
    const std::string kinds = core::db_getvaluepref(u, core::keys::nf, "0");
    const char d = static_cast<char>('0' + digit);
    std::string after;
    if (kinds.find(d) == std::string::npos) {
        after = kinds + d;
    } else {
        for (char c : kinds)
            if (c != d)
                after += c;
    }
    core::saveanychange("1");
    if (!core::db_insertpref(u, core::keys::nf, after))
        core::tell_not_saved();
    core::prefs().actnotification = after;
    // The screen again, so that the icons show the new state.
    leave_for(core::scenes::notification_type);
}

void NotificationTypeScene::open(const std::string& scene) {
    core::audiotap();
    leave_for(scene);
}

} // namespace reminders
