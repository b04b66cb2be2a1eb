/*
 * The reminder settings screen (see derir_notification.h).
 */
#include "reminders/derir_notification.h"

#include "ads/globals.h"
#include "app/services.h"
#include "app/state.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/planner.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "reminders/derir_manager.h"
#include "reminders/derir_pickerpopups.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

#include <algorithm>

namespace reminders {

using namespace platform;
using l10n::lg;

namespace {

// The list starts here and build takes this value off its height as well, so a change moves the
// top edge and leaves the bottom where it is.
constexpr double k_list_top = 104;
// The band at the bottom of the screen that the ad banner takes; the list
// ends above it.
constexpr double k_banner_band = 100;

// The reminder kinds of the switch rows.
char digit_of(const std::string& row) {
    // These digits are the characters stored in the preference under the key nf. Those of pill,
    // period and ovulation must stay equal to what kind_digit promises in derir_manager.h.
    if (row == "pill")
        return '6';
    if (row == "period")
        return '1';
    if (row == "ovulation")
        return '2';
    if (row == "nuvaring")
        return '3';
    if (row == "pregDueDate")
        return '4';
    if (row == "pregWeek")
        return '5';
    // Rows without a switch, such as the header, the badge and the footer, end here. toggle stops
    // on 0, so no null character gets into the stored kinds.
    return 0;
}

// The partner reminder type of a switch row, "" for the rows the partner
// service does not take.
std::string partner_type(const std::string& row) {
    if (row == "pill")
        return k_pill;
    if (row == "period")
        return k_period;
    if (row == "ovulation")
        return k_ovulation;
    // For the pregnancy rows and the ring, toggle finds this empty text and changes only the
    // stored kinds.
    return {};
}

// The id under which this screen reads and writes the settings. It is looked up on each call, so a
// change of the active user is followed.
const std::string& user() {
    return core::prefs().actuserid;
}

// n is an entry number of the list myBadges, not a position on the screen. The badge label and the
// titles of the pregnancy and ring rows both come from this list.
std::string badge_entry(int n) {
    return l10n::option_entry(l10n::option_lists().myBadges, n);
}

} // namespace

// Kinds 2, 3 and 4 belong to the time outside a pregnancy, 5 and 6 to a pregnancy. The search
// follows the order of `own`, not of the stored text: "43" outside a pregnancy gives entry 3. When
// nothing fits, entry keeps its default of 1.
BadgeLabel badge_label_for(const std::string& stored, bool pregnant) {
    BadgeLabel out;
    const std::string own = pregnant ? "56" : "234";
    const std::string other = pregnant ? "234" : "56";
    for (char c : own)
        if (stored.find(c) != std::string::npos) {
            out.entry = c - '0';
            break;
        }
    // One digit of the other state is enough to ask for a reset. "5" outside a pregnancy gives
    // entry 1 with a reset, while "0" gives entry 1 without one.
    out.reset = stored.find_first_of(other) != std::string::npos;
    return out;
}

// The other digits keep their order, and the "0" used as the default text is carried along as an
// ordinary character: "0" with 6 becomes "06", and "06" with 6 becomes "0" again. "161" with 1
// becomes "6".
std::string toggle_kind(const std::string& kinds, char digit) {
    if (kinds.find(digit) == std::string::npos)
        return kinds + digit;
    std::string out;
    for (char c : kinds)
        if (c != digit)
            out += c;
    return out;
}

// The order of this list is the order on the screen. Every row is always inserted; row_height
// gives 0 to those that do not apply. The empty id at the end is a spacer.
const std::vector<std::string>& DerirNotificationScene::row_ids() {
    static const std::vector<std::string> ids = {"header",   "pill",     "period", "pregDueDate", "ovulation",
                                                 "pregWeek", "nuvaring", "badge",  "footer",      ""};
    return ids;
}

// Reads m_live, m_pregnant and m_android, so its answers hold only after build has set them.
// Outside a pregnancy, with the service not live, no ring and no Android, the heights are 196 +
// 192 + 192 + 156 + 70 + 14 = 820.
double DerirNotificationScene::row_height(const std::string& id) const {
    // The ring preference is kept as text. Text that is not a number counts as 0 and hides the
    // row.
    const bool ring = core::to_number(core::prefs().nuvaring).value_or(0) >= 1;
    double h = 0;
    // render_header places its parts from this height, so the two numbers and the layout there
    // have to be changed together.
    if (id == "header")
        h = !m_live ? 0 : (derirManager().getListViewShrunk() ? 130 : 330);
    else if (id == "pill")
        h = 196;
    else if (id == "period" || id == "ovulation")
        h = m_pregnant ? 0 : 192;
    else if (id == "pregDueDate" || id == "pregWeek")
        h = m_pregnant ? 120 : 0;
    else if (id == "nuvaring")
        h = ring ? 120 : 0;
    else if (id == "badge")
        h = (!m_live && !m_android) ? 156 : 0;
    else if (id == "footer")
        h = m_live ? 200 : 70;
    else
        h = 14;
    return h;
}

// Asks the manager instead of reading m_live, so the title does not depend on build having run.
std::string DerirNotificationScene::title() const {
    return derirManager().getIsLive() ? lg("lg_my_int_reminders") : lg("lg_not_choosenot");
}

std::string DerirNotificationScene::title_icon() const {
    return ui::theme50_folder() + "reminders_icon_main_screen_small.png";
}

// Serves the back button, the keys and parent_scene alike. Without a recorded previous scene the
// way leads to the preferences, and the introduction is replaced by pelun so that leaving does not
// show it again.
std::string DerirNotificationScene::leave_target() const {
    const auto prev = app::director().getPrevScene();
    if (!prev || prev->empty())
        return core::scenes::prefs;
    if (*prev == core::scenes::derir_introduction)
        return core::scenes::pelun;
    return *prev;
}

// The order matters: the partner state, the pregnancy and the device flag come before the rows,
// because row_height reads them, and the text colour comes before the table can render a row.
void DerirNotificationScene::build(Group& view, const Json&) {
    // 1. to 5. The partner state, a fresh plan, the come-back notices from
    // now on, the pregnancy of today, and days-before values within 1 to 7.
    m_live = derirManager().getIsLive();
    core::setNotifications();
    // This mark is stored under user 0, not under the active user.
    core::bookkeeping(core::db_insertpref(0, core::keys::setnot, "1"));
    core::Prefs& p = core::prefs();
    m_pregnant = core::db_ifpregnant(core::date_to_string(p.tdyear, p.tdmonth, p.tdday)) == 1;
    // The stepper ends at 7, so a larger stored value, say 9, is brought down in memory and in the
    // store. The value in memory changes even when the write fails.
    if (p.NfDays > 7) {
        p.NfDays = 7;
        if (!core::db_insertpref(user(), core::keys::nfd, "7"))
            core::tell_not_saved();
    }
    if (p.NfOvuDays > 7) {
        p.NfOvuDays = 7;
        if (!core::db_insertpref(user(), core::keys::nfod, "7"))
            core::tell_not_saved();
    }
    // The simulator counts as a phone with a badge.
    m_android = is_android() && !is_simulator();
    const core::ThemeColours& th = core::theme();
    m_colour = modern_look() ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                             : ui::rgba(th.listtextcolor);

    // These maps may still point to objects of an earlier build. The row renderers fill them
    // again, and the redraw methods skip a row that has no entry yet.
    m_switches.clear();
    m_rows.clear();
    m_values.clear();
    m_plus.clear();
    m_minus.clear();
    native::TableViewOptions o;
    o.left = ui::min_vis_x();
    o.top = k_list_top;
    o.width = ui::visible_width();
    // The bottom edge is the visible bottom less the banner's band. With a visible area from 0 to
    // 1136 the height is 1136 - 100 - 104 = 932.
    o.height = ui::min_vis_y() + ui::visible_height() - k_banner_band - k_list_top;
    o.hideBackground = true;
    o.onRowRender =
        while_alive([this](Group& row, const native::TableRowInfo& info) { render_row(row, info); });
    m_table = native::newTableView(nullptr, o);
    // The rows show only in the list's window, between the title bar and
    // the banner's band, so that none lies under the banner or runs off the
    // screen; the rows of the screen's usual settings fit the window whole.
    GroupPtr window = Display::newGroup(nullptr);
    window->name = "reminder list";
    view.insert(2, window);
    window->insert(m_table);
    window->setMask("graphics/listmask.png");
    // The mask picture is stretched to the window: a mask 320 wide over a window 640 wide gets a
    // scale of 2. The lower limit of 1 keeps a picture without a size from causing a division by
    // zero. Without a mask the list is still built.
    if (const auto& mask = window->mask()) {
        window->maskX = o.left + o.width / 2;
        window->maskY = o.top + o.height / 2;
        window->maskScaleX = o.width / std::max(1.0, mask->width);
        window->maskScaleY = o.height / std::max(1.0, mask->height);
    }
    // Each height is handed over once, at insertion. A change that affects a height, such as
    // shrinking the header, therefore goes through rebuild.
    for (const std::string& id : row_ids())
        m_table->insertRow({id, row_height(id)});
}

// x means the left edge, the right edge or the middle of the text, depending on align. A text
// anchored at its right edge grows to the left when setText makes it longer.
TextPtr DerirNotificationScene::text(Group& group, const std::string& s, double x, double y, double size,
                                     bool bold, TextAlign align) {
    TextOptions o;
    o.text = s;
    o.fontSize = size;
    o.font = bold ? app::state().systemFontBold : app::state().systemFont;
    TextPtr t = Display::newText(&group, o);
    t->setTextColor(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
    t->anchorX = align == TextAlign::left ? 0 : align == TextAlign::right ? 1 : 0.5;
    t->x = x;
    t->y = y;
    return t;
}

void DerirNotificationScene::render_row(Group& row, const native::TableRowInfo& info) {
    const double w = ui::visible_width();
    // Has to come before the rendering: render_badge ends in draw_badge, which looks up its row
    // here to place the tap area and would return without one.
    m_rows[info.id] = std::static_pointer_cast<Group>(row.shared_from_this());
    if (info.id == "header")
        render_header(row, info.height);
    else if (info.id == "pill")
        render_pill(row);
    else if (info.id == "period" || info.id == "ovulation") {
        render_switch_row(row, info.id,
                          lg(info.id == "period" ? "lg_derirPeriodTitle" : "lg_derirOvulationTitle"),
                          digit_of(info.id));
        render_stepper(row, info.id, 70);
    } else if (info.id == "pregDueDate" || info.id == "pregWeek")
        render_switch_row(row, info.id, badge_entry(info.id == "pregDueDate" ? 5 : 6), digit_of(info.id));
    else if (info.id == "nuvaring")
        render_switch_row(row, info.id, badge_entry(7), digit_of(info.id));
    else if (info.id == "badge")
        render_badge(row);
    else if (info.id == "footer")
        render_footer(row);
    // The line lies just above the row's lower edge. The footer and the spacer with the empty id
    // close the list and get none.
    if (info.id != "footer" && !info.id.empty()) {
        ShapePtr line = Display::newRect(&row, 20, info.height - 2, w - 40, 2);
        line->setFillColor(m_colour.r, m_colour.g, m_colour.b, 50);
        line->name = "separator";
    }
}

// Shared by all the rows with a switch. In a mirrored layout the title starts at the right edge
// and the switch moves to the left.
void DerirNotificationScene::render_switch_row(Group& row, const std::string& id, const std::string& title,
                                               char digit) {
    const double us = ui::unstretch_scale();
    const double w = ui::visible_width();
    const bool rtl = l10n::mirrored_layout();
    const double y = 42;
    TextPtr t = text(row, title, rtl ? w - 30 : 30, y, 34, true, rtl ? TextAlign::right : TextAlign::left);
    t->name = id + " title";
    // A long title leaves room for the switch.
    if (t->width() > w - 200 && t->width() > 0)
        t->xScale = t->yScale = (w - 200) / t->width();
    // The state comes from the database. With nothing stored the default "0" contains none of the
    // kinds' digits, so all switches are off.
    const std::string kinds = core::db_getvaluepref(user(), core::keys::nf, "0");
    const bool on = kinds.find(digit) != std::string::npos;
    ImagePtr sw = add_switch(row, switch_image(on), on, 100, 64 * us);
    sw->x = rtl ? 80 : w - 80;
    sw->y = y;
    sw->name = id + " switch";
    // The id is captured by value because the handler runs long after this method has returned.
    on_release(*sw, while_alive([this, id] { toggle(id); }));
    m_switches[id] = sw;
}

// Used for period and ovulation only; any id other than "period" shows the ovulation days. top is
// the distance from the row's upper edge and leaves room for the title and the switch.
void DerirNotificationScene::render_stepper(Group& row, const std::string& id, double top) {
    const double us = ui::unstretch_scale();
    const double cx = ui::visible_width() / 2;
    const double y = top + 42;
    const int value = id == "period" ? core::prefs().NfDays : core::prefs().NfOvuDays;
    TextPtr v = text(row, core::numbersToLang(value), cx, y, 90, true, TextAlign::center);
    v->name = id + " days";
    m_values[id] = v;
    auto button = [&](const char* file, double x, int by) {
        ImagePtr b = Display::newImageRect(&row, image_folder() + file, Folder::Resource, 80, 80 * us);
        b->x = x;
        b->y = y;
        if (modern_look())
            ui::fill_with(*b, ui::derir().listArrows);
        on_release(*b, while_alive([this, id, by] { step(id, by); }));
        return b;
    };
    ObjectPtr minus = button("reminder_control_minus.png", cx - 150, -1);
    minus->name = id + " minus";
    ObjectPtr plus = button("reminder_control_plus.png", cx + 150, 1);
    plus->name = id + " plus";
    m_minus[id] = minus;
    m_plus[id] = plus;
    TextPtr label = text(row, lg("lg_days_before"), cx, y + 64, 24, false, TextAlign::center);
    label->name = id + " days before";
    // Comes last because it finds the number and the two buttons through the maps filled above,
    // and dims a button that is already at its limit.
    draw_stepper(id);
}

void DerirNotificationScene::render_pill(Group& row) {
    const double cx = ui::visible_width() / 2;
    render_switch_row(row, "pill", lg("lg_derirPillTitle"), '6');
    const double y = 112;
    // The hour ends 15 left of the middle and the minute starts 15 right of it, so the colon keeps
    // its place however wide the digits are. Both start empty and are filled by draw_time.
    m_hour = text(row, "", cx - 15, y, 90, true, TextAlign::right);
    m_hour->name = "reminder hour";
    m_colon = text(row, ":", cx, y, 90, true, TextAlign::center);
    m_minute = text(row, "", cx + 15, y, 90, true, TextAlign::left);
    m_minute->name = "reminder minute";
    TextPtr hint = text(row, lg("lg_derir_tap_to_change"), cx, y + 64, 24, false, TextAlign::center);
    hint->name = "time hint";
    draw_time();
    // The tap area covers the three texts of the time.
    ShapePtr area = Display::newRect(&row, cx - 160, y - 56, 320, 136);
    area->isVisible = false;
    area->isHitTestable = true;
    area->name = "reminder time";
    on_release(*area, while_alive([this] { open_time_picker(); }));
}

void DerirNotificationScene::render_badge(Group& row) {
    const double w = ui::visible_width();
    const bool rtl = l10n::mirrored_layout();
    TextPtr t = text(row, lg("lg_show_badge"), rtl ? w - 30 : 30, 42, 34, true,
                     rtl ? TextAlign::right : TextAlign::left);
    t->name = "badge title";
    m_badge_label = text(row, "", w / 2, 92, 44, true, TextAlign::center);
    m_badge_label->name = "badge label";
    TextPtr hint = text(row, lg("lg_derir_tap_to_change"), w / 2, 134, 24, false, TextAlign::center);
    hint->name = "badge hint";
    // Needs the label made above and the row recorded by render_row. It fills in the text and then
    // lays the tap area over it.
    draw_badge();
}

void DerirNotificationScene::render_footer(Group& row) {
    const double us = ui::unstretch_scale();
    const double w = ui::visible_width();
    TextPtr info = add_text(row, lg("lg_derir_not_info"), 30, 16, w - 60, 24, m_colour, TextAlign::center);
    info->name = "footer";
    if (!m_live)
        return;
    const double y = 140;
    TextPtr by = text(row, lg("lg_powered_by"), w / 2 - 20, y, 24, false, TextAlign::right);
    by->name = "powered by";
    // The dark logo on a light page: the white list themes and the modern
    // theme's white page; the white logo on the dark pages.
    const core::Colour& page = core::theme().listpageback;
    // The average of the three colour parts decides: 255, 255, 255 counts as light, while 30, 30,
    // 60 averages 40 and counts as dark.
    const bool light_page = white_list_theme() || (page.r + page.g + page.b) / 3 > 128;
    ImagePtr logo = Display::newImageRect(&row,
                                          light_page ? "graphics/theme0/derir_logo_small.png"
                                                     : "graphics/theme0/derir_logo_small_white.png",
                                          Folder::Resource, 200, 60 * us);
    logo->x = w / 2 + 100;
    logo->y = y;
    logo->name = "partner logo";
}

// Takes one of three forms, tested in this order: signed in, with the button to turn the service
// off; shrunk, with a single line and a switch; or the full offer. The simulator never gets the
// signed-in form.
void DerirNotificationScene::render_header(Group& row, double h) {
    const double us = ui::unstretch_scale();
    const double w = ui::visible_width();
    DerirManager& derir = derirManager();
    ImagePtr badge =
        Display::newImageRect(&row, "graphics/theme0/derir_badge_large.png", Folder::Resource, 100, 100 * us);
    badge->x = 90;
    badge->y = derir.getListViewShrunk() ? h / 2 : 80;
    badge->name = "partner badge";
    const std::string symbol = "graphics/theme0/derir_symbol_white_small.png";
    // The button sits 70 above the row's lower edge, with the symbol 40 inside its right end. At a
    // width of 640 the button reaches from 64 to 576 and the symbol is centred at 536.
    auto wide = [&](const std::string& label, std::function<void()> fn, const char* name) {
        GroupPtr b = add_wide_button(row, label, w / 2, h - 70, w * 0.8, 80, 28, std::move(fn), name);
        ImagePtr mark = Display::newImageRect(b.get(), symbol, Folder::Resource, 40, 40 * us);
        mark->x = w / 2 + w * 0.4 - 40;
        mark->y = h - 70;
    };
    if (derir.isLoggedIn() && !is_simulator()) {
        text(row, lg("lg_int_remind"), 160, 50, 34, true)->name = "header title";
        add_text(row, lg("lg_derir_new_remind"), 160, 80, w - 190, 24, m_colour)->name = "header text";
        wide(lg("lg_disable_int_remind"), while_alive([this] { turn_off(); }),
             "disable intelligent reminders");
        return;
    }
    if (derir.getListViewShrunk()) {
        text(row, lg("lg_make_intelligent"), 160, h / 2, 30, true)->name = "header title";
        // This switch is always drawn off and signs nobody in: a tap only opens the full header,
        // where the button starts the sign-in.
        ImagePtr sw = add_switch(row, switch_image(false), false, 100, 64 * us);
        sw->x = w - 80;
        sw->y = h / 2;
        sw->name = "header switch";
        on_release(*sw, while_alive([this] { shrink_header(false); }));
        return;
    }
    add_close_button(row, w - 45, 40, while_alive([this] { shrink_header(true); }));
    text(row, lg("lg_int_remind"), 160, 50, 34, true)->name = "header title";
    add_text(row, lg("lg_derir_new_remind"), 160, 80, w - 230, 24, m_colour)->name = "header text";
    wide(lg("lg_derir_enable_now"), while_alive([this] { enable_now(); }), "enable now");
}

// Puts a new picture in place of the old one, taking over its size, place and name. The state is
// read from the database again, so the switch shows what is stored and not merely what was tapped.
// A row not yet rendered is skipped and reads the store when it is.
void DerirNotificationScene::draw_switch(const std::string& row) {
    auto it = m_switches.find(row);
    auto group = m_rows.find(row);
    if (it == m_switches.end() || !it->second || group == m_rows.end() || !group->second)
        return;
    const std::string kinds = core::db_getvaluepref(user(), core::keys::nf, "0");
    ImagePtr old = it->second;
    const bool on = kinds.find(digit_of(row)) != std::string::npos;
    ImagePtr sw = add_switch(*group->second, switch_image(on), on, old->width(), old->height());
    sw->x = old->x;
    sw->y = old->y;
    sw->name = old->name;
    on_release(*sw, while_alive([this, row] { toggle(row); }));
    // A tap gets here from inside the old picture's own release handler; the local pointer holds
    // the picture until the method ends.
    old->removeSelf();
    it->second = sw;
}

void DerirNotificationScene::draw_time() {
    if (!m_hour || !m_minute)
        return;
    const core::Prefs& p = core::prefs();
    // An hour that is not a number is shown as 7 and such a minute as 0. Only the display falls
    // back; the preferences are not changed.
    const int h = static_cast<int>(core::to_number(p.NfHour).value_or(7));
    const int m = static_cast<int>(core::to_number(p.NfMinute).value_or(0));
    m_hour->setText(core::numbersToLang(core::makeprezero(h)));
    m_minute->setText(core::numbersToLang(core::makeprezero(m)));
}

void DerirNotificationScene::draw_badge() {
    if (!m_badge_label)
        return;
    const std::string stored = core::db_getvaluepref(user(), core::keys::bg, "1");
    const BadgeLabel label = badge_label_for(stored, m_pregnant);
    // Drawing can also write. A kind left over from the other pregnancy state, such as "5" after a
    // pregnancy, is replaced by "0" in the store and in memory. Once that is stored, later calls
    // find nothing to reset.
    if (label.reset) {
        if (!core::db_insertpref(user(), core::keys::bg, "0"))
            core::tell_not_saved();
        core::prefs().actbadge = "0";
    }
    m_badge_label->setText(core::numbersToLang(badge_entry(label.entry)));
    // The tap area is the size of the label.
    auto group = m_rows.find("badge");
    if (group == m_rows.end() || !group->second)
        return;
    // The label's width changes with its text, so the former area is removed first. The loop must
    // stop right after the removal, which changes the very list it walks through.
    for (const ObjectPtr& child : group->second->children())
        if (child->name == "badge area") {
            child->removeSelf();
            break;
        }
    // The bounds are in screen coordinates while the area is a child of the row, so the corner is
    // converted. A side shorter than 40 is raised to 40 to stay easy to hit: a label 25 wide gets
    // an area 40 wide.
    const Bounds b = m_badge_label->contentBounds();
    const Point tl = group->second->contentToLocal(b.xMin, b.yMin);
    ShapePtr area = Display::newRect(group->second.get(), tl.x, tl.y, std::max(40.0, b.xMax - b.xMin),
                                     std::max(40.0, b.yMax - b.yMin));
    area->isVisible = false;
    area->isHitTestable = true;
    area->name = "badge area";
    on_release(*area, while_alive([this] { open_badge_picker(); }));
}

// The dimmed buttons stay active; a tap at the limit still reaches step, which keeps the value in
// range.
void DerirNotificationScene::draw_stepper(const std::string& row) {
    const int value = row == "period" ? core::prefs().NfDays : core::prefs().NfOvuDays;
    if (auto v = m_values.find(row); v != m_values.end() && v->second)
        v->second->setText(core::numbersToLang(value));
    if (auto p = m_plus.find(row); p != m_plus.end() && p->second)
        p->second->alpha = value >= 7 ? 0.5 : 1;
    if (auto m = m_minus.find(row); m != m_minus.end() && m->second)
        m->second->alpha = value <= 1 ? 0.5 : 1;
}

// Works from the stored kinds, so a tap always reverses what the database holds: "06" and a tap on
// period give "061", switched on. The reminders are not planned here; that happens when the screen
// is left or rebuilt.
void DerirNotificationScene::toggle(const std::string& row) {
    const char digit = digit_of(row);
    if (!digit)
        return;
    core::audiotap();
    const std::string before = core::db_getvaluepref(user(), core::keys::nf, "0");
    const std::string after = toggle_kind(before, digit);
    const bool on = after.find(digit) != std::string::npos;
    core::saveanychange("1");
    if (!core::db_insertpref(user(), core::keys::nf, after))
        core::tell_not_saved();
    // The copy in memory follows the new kinds even when the write has failed and the user was
    // told.
    core::prefs().actnotification = after;
    if (const std::string type = partner_type(row); !type.empty()) {
        if (on)
            derirManager().enableReminder(type);
        else
            derirManager().disableReminder(type);
    }
    // Has to follow the write, since draw_switch reads the kinds back from the database.
    draw_switch(row);
}

void DerirNotificationScene::step(const std::string& row, int by) {
    core::audiotap();
    core::Prefs& p = core::prefs();
    // A reference into the preferences, so the clamped value is in memory before it is stored. At
    // 7 a step up gives 8 and is brought back to 7; at 1 a step down gives 0 and is brought back
    // to 1.
    int& value = row == "period" ? p.NfDays : p.NfOvuDays;
    value = std::clamp(value + by, 1, 7);
    if (!core::db_insertpref(user(), row == "period" ? core::keys::nfd : core::keys::nfod, value))
        core::tell_not_saved();
    core::saveanychange("1");
    draw_stepper(row);
}

void DerirNotificationScene::open_time_picker() {
    core::audiotap();
    // The pop-up gets draw_time as its callback, which reads the preferences again, so no time has
    // to be passed back.
    derirTimePickerPopup::show(while_alive([this] { draw_time(); }));
}

void DerirNotificationScene::open_badge_picker() {
    core::audiotap();
    // The first argument tells the pop-up whether today falls in a pregnancy. draw_badge as the
    // callback renews the label together with its tap area.
    derirBadgePickerPopup::show(m_pregnant ? 1 : 0, while_alive([this] { draw_badge(); }));
}

void DerirNotificationScene::shrink_header(bool shrunk) {
    core::audiotap();
    // The flag is kept in the manager and not in the scene, so it outlasts the rebuild, during
    // which row_height and render_header read it.
    derirManager().setListViewShrunk(shrunk);
    rebuild();
}

void DerirNotificationScene::enable_now() {
    core::audiotap();
    // The analytics service may be absent; the sign-in goes ahead without it.
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent({{"category", "Notifications"},
                      {"action", "action"},
                      {"label", "EVENT_NAME_ENABLE_INTELLIGENT_REMINDERS_BUTTON_CLICKED_REMINDER_SCREEN"},
                      {"value", 0},
                      {"customDimension10", true}});
    // No phone number is passed. The answer can come after the view is gone, hence the check; a
    // failed sign-in leaves the header as it was.
    derirManager().authenticate(std::nullopt, while_alive([this](bool ok) {
                                    if (ok && view())
                                        rebuild();
                                }));
}

void DerirNotificationScene::turn_off() {
    core::audiotap();
    ask(lg("lg_neuralogout_title"), lg("lg_neuralogout_body"),
        {lg("lg_neuralogout_yes"), lg("lg_neuralogout_no")}, [this](const Event& e) {
            if (e.text("action") != "clicked" || e.number("index") != 2)
                return;
            native::setActivityIndicator(native::Indicator::on);
            // The result is not used: after either outcome the screen is loaded again and
            // render_header asks the manager whether the user is still signed in.
            derirManager().logout(while_alive([this](bool) {
                if (view())
                    rebuild();
            }));
        });
}

// Loads the whole scene again instead of changing single rows, so build reads the partner state,
// the pregnancy and all heights afresh.
void DerirNotificationScene::rebuild() {
    core::setNotifications();
    removeall();
    // The same screen again, as a reload: the previous-scene record stays,
    // so the back button still leads where the user came from.
    app::SceneChange change;
    change.scene = app::director().getCurrScene();
    change.mark = app::SceneMark::reload;
    app::change_scene_soon(change);
}

void DerirNotificationScene::leave(LeaveBy how) {
    const std::string target = leave_target();
    // toggle and step only store their changes, so this call is what turns them into planned
    // reminders. It has to stay on both ways out, by button and by key.
    core::setNotifications();
    removeall();
    if (how == LeaveBy::button)
        app::change_scene_soon(target);
    else
        app::director().changeScene(target);
}

void DerirNotificationScene::backBtnRelease() {
    core::audiotap();
    leave(LeaveBy::button);
}

bool DerirNotificationScene::onKeyEvent(const Event& event) {
    // An open pop-up handles the keys itself; the flag clears 250 ms after
    // it closed.
    if (ads::globals().popupIsOpen)
        return false;
    // Acts on the release only, so one press leaves the screen once. False is returned for every
    // event not used here.
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    const bool sim = app::state().isSimulator;
    // In the simulator the keys m and end work as well as menu and back.
    if (key == "menu" || key == "back" || (sim && (key == "m" || key == "end"))) {
        leave(LeaveBy::key);
        return true;
    }
    return false;
}

void DerirNotificationScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    // A suspend is passed to the app shell and ends here, before the lock is considered.
    if (type == "applicationSuspend") {
        app::shell_host().dowhenappexit();
        return;
    }
    if (lock_takes_over(event)) {
        // Both pop-ups are closed, whichever is open, before the password scene comes, so that
        // neither stays above it.
        derirTimePickerPopup::hide();
        derirBadgePickerPopup::hide();
        remove_listeners();
        app::director().changeScene(core::scenes::getpassword);
    }
}

} // namespace reminders
