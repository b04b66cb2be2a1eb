/*
 * The contraceptive ring schedule (see nuvaring.h).
 */
#include "reminders/nuvaring.h"

#include "app/services.h"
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
#include "platform/runtime/runtime.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

#include <algorithm>

namespace reminders {

using namespace platform;
using l10n::lg;

namespace {

// Edits a ring schedule through one switch and six wheels. build reads the four stored values,
// turns them into start entries and makes either six modern pickers or three classic widgets;
// wheel_entry and choose hide the difference by testing whether m_wheels50 is empty. Both looks
// take their texts from columns, whose heading entries shift the numbers, so the offsets added in
// build and subtracted in backBtnRelease must change together with it. m_years is filled in build
// and has to be there before the year wheel is read.
constexpr int k_first_year = 2011;
// These limits set both the length of the wheels and the clamping in ring_wheels_for, so a start
// entry always exists. The longest ring-in time the wheels can express is 9 * 365 + 365 = 3650
// days.
constexpr int k_max_in_years = 9;
constexpr int k_max_in_days = 365;
constexpr int k_max_free_days = 99;

const std::string& user() {
    return core::prefs().actuserid;
}

// The fallback applies to text that is not a number; a fraction is cut off.
int number_of(const std::string& text, int fallback) {
    auto n = core::to_number(text);
    return n ? static_cast<int>(*n) : fallback;
}

// Year, month and day of a day key; false when it is not one.
bool split(const std::string& key, int& y, int& m, int& d) {
    // Checks the shape only: "2024-03-09" gives 2024, 3 and 9, but "2024-13-40" passes as well,
    // which is why build clamps month and day. The outputs are written last, so a failed call
    // leaves them as they were.
    if (key.size() != 10 || key[4] != '-' || key[7] != '-')
        return false;
    auto yy = core::to_number(key.substr(0, 4));
    auto mm = core::to_number(key.substr(5, 2));
    auto dd = core::to_number(key.substr(8, 2));
    if (!yy || !mm || !dd)
        return false;
    y = static_cast<int>(*yy);
    m = static_cast<int>(*mm);
    d = static_cast<int>(*dd);
    return true;
}

std::string today_from_clock() {
    return core::day_key_of(core::now_seconds());
}

// Which widget and column of the classic look holds a wheel (1 to 6).
std::pair<std::size_t, int> widget_of(int wheel) {
    // The widget counts from 0 and the column from 1: wheel 2 is {0, 2}, wheel 5 is {1, 2} and
    // wheel 6 is {2, 1}.
    if (wheel <= 3)
        return {0, wheel};
    if (wheel <= 5)
        return {1, wheel - 3};
    return {2, 1};
}

} // namespace

// The years are consecutive and ascending, which lets build find an entry by subtraction. In 2024
// a stored 2009 gives 2009 to 2025, and a stored 2030 gives 2011 to 2030. A stored year of 0 or
// less does not move the start.
std::vector<int> ring_years(int stored_year, int this_year) {
    const int first = std::min(k_first_year, stored_year > 0 ? stored_year : k_first_year);
    const int last = std::max(this_year + 1, stored_year);
    std::vector<int> out;
    for (int y = first; y <= last; ++y)
        out.push_back(y);
    return out;
}

// Splits by years of 365 days: 400 becomes 1 year and 35 days. 4000 is cut to 9 years, and the
// remaining 715 days to 365. Below the year limit the rest is at most 364, so a stored 365 shows
// as 1 year and 0 days. Negative values become 0.
RingWheels ring_wheels_for(long long nrout, long long nrin) {
    RingWheels w;
    nrout = std::max(0LL, nrout);
    w.in_years = static_cast<int>(std::min<long long>(nrout / 365, k_max_in_years));
    w.in_days = static_cast<int>(std::min<long long>(nrout - 365LL * w.in_years, k_max_in_days));
    w.free_days = static_cast<int>(std::clamp<long long>(nrin, 0, k_max_free_days));
    return w;
}

std::string NuvaringScene::title() const {
    return lg("lg_nr_nuvaring");
}

std::string NuvaringScene::title_icon() const {
    return ui::theme50_folder() + "nuvaring_in.png";
}

// Returns the texts in wheel order, so wheel n is element n - 1. It reads m_years, and the year
// column is empty until build has filled that.
std::vector<std::vector<std::string>> NuvaringScene::columns() const {
    std::vector<std::vector<std::string>> c(6);
    for (int y : m_years)
        c[0].push_back(core::numbersToLang(y));
    for (int m = 1; m <= 12; ++m)
        c[1].push_back(l10n::lg_entry("lg_months_s", m));
    for (int d = 1; d <= 31; ++d)
        c[2].push_back(core::numbersToLang(core::makeprezero(d)));
    // Above the numbers the unit stands alone and takes its form without a count.
    c[3].push_back(core::lgformat(lg("lg_p_days")));
    // There is no 0 in this column: the heading is entry 1 and is read back as 0, so d days stand
    // at entry d + 1.
    for (int d = 1; d <= k_max_in_days; ++d)
        c[3].push_back(core::numbersToLang(core::makeprezero(d)));
    // The year counts keep Western digits in every language.
    c[4].push_back(lg("lg_years"));
    // Here a 0 follows the heading, so a value v stands at entry v + 2, as with the ring-free days
    // below. Heading and 0 are both read back as 0.
    for (int y = 0; y <= k_max_in_years; ++y)
        c[4].push_back(core::makeprezero(y));
    c[5].push_back(core::lgformat(lg("lg_p_days")));
    for (int d = 0; d <= k_max_free_days; ++d)
        c[5].push_back(core::numbersToLang(core::makeprezero(d)));
    return c;
}

// With nothing stored the screen starts from today, switched off, 21 days in and 7 days free.
// Those defaults are only shown here; build writes nothing to the database.
void NuvaringScene::build(Group& view, const Json&) {
    core::Prefs& p = core::prefs();
    const std::string today = today_from_clock();
    const std::string date = core::db_getvaluepref(user(), core::keys::nrd, today);
    const std::string on = core::db_getvaluepref(user(), core::keys::nro, "0");
    const long long nrout = number_of(core::db_getvaluepref(user(), core::keys::nrout, "21"), 21);
    const long long nrin = number_of(core::db_getvaluepref(user(), core::keys::nrin, "7"), 7);
    p.nuvaringdate = date;
    p.nuvaring = on;
    // Any stored text other than "0" counts as on.
    m_on = on != "0";

    int y = 0, m = 0, d = 0;
    // A stored value that is not a day key is replaced by today, so the date wheels start on a
    // real day.
    if (!split(date, y, m, d))
        split(today, y, m, d);
    int this_year = 0, tm = 0, td = 0;
    split(today, this_year, tm, td);
    m_years = ring_years(y, this_year);
    const RingWheels w = ring_wheels_for(nrout, nrin);
    // Start entries in wheel order, counted from 1. With years from 2011, a stored "2024-03-09",
    // 400 days in and 7 days free they are 14, 3, 9, 36, 3 and 9.
    const std::vector<int> starts = {y - m_years.front() + 1, std::clamp(m, 1, 12), std::clamp(d, 1, 31),
                                     w.in_days + 1,           w.in_years + 2,       w.free_days + 2};

    const double left = ui::min_vis_x(), width = ui::visible_width();
    const bool rtl = l10n::mirrored_layout();
    const core::ThemeColours& th = core::theme();
    const Rgba colour = modern_look() ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                                      : ui::rgba(th.listtextcolor);
    auto text = [&](const std::string& s, double top, double size, bool bold, const char* name) {
        TextPtr t = add_text(view, s, left + 30, top, width - 60, size, colour,
                             rtl ? TextAlign::right : TextAlign::left, bold);
        t->name = name;
        return t;
    };

    // The switch row.
    const double switch_y = 165;
    // The label keeps clear of the switch at its end of the row: a long
    // one (Russian) wraps beside it instead of running under it.
    const double switch_room = 130;
    TextPtr label =
        add_text(view, lg("lg_nr_usenuva"), left + 30 + (rtl ? switch_room : 0), switch_y - 20,
                 width - 60 - switch_room, 32, colour, rtl ? TextAlign::right : TextAlign::left, true);
    label->name = "use ring";
    label->anchorY = 0.5;
    label->y = switch_y;
    // The position is kept in members because draw_switch runs again after each toggle, when the
    // layout values of build are gone.
    m_switch_x = rtl ? left + 80 : left + width - 80;
    m_switch_y = switch_y;
    // Held weakly, so the scene does not keep the view alive; draw_switch does nothing once the
    // group is gone.
    m_view_group = std::static_pointer_cast<Group>(view.shared_from_this());
    draw_switch();

    // The headings and the wheels.
    const std::vector<std::vector<std::string>> c = columns();
    const double date_top = 250, wheel_h = 230;
    text(lg("lg_nr_linsert"), date_top - 10, 28, false, "last insertion");
    const double dates_y = date_top + 40;
    const double second_top = dates_y + wheel_h + 30;
    const double in_w = width * 0.58, free_w = width - in_w;
    TextPtr removal = add_text(view, lg("lg_nr_removeafter2"), left + 30, second_top - 10, in_w - 40, 26,
                               colour, rtl ? TextAlign::right : TextAlign::left);
    removal->name = "ring in";
    TextPtr insertion = add_text(view, lg("lg_nr_insertafter2"), left + in_w + 10, second_top - 10,
                                 free_w - 40, 26, colour, rtl ? TextAlign::right : TextAlign::left);
    insertion->name = "ring free";
    // Either heading may wrap, so the taller one sets the top for all three duration wheels and
    // they stay level.
    const double durations_y = second_top + std::max(removal->height(), insertion->height()) + 10;

    // Boxes of the six wheels: year, month, day across the width; ring-in
    // days and years under the first heading, ring-free days under the second.
    struct Box {
        double x, y, w;
    };
    const double inner = width - 60;
    // Each row of shares adds up to the full width with a small gap: 0.32 wide at 0, 0.34 and 0.68
    // ends at 1.00, and so does 0.42 at 0.58.
    std::vector<Box> boxes = {{left + 30, dates_y, inner * 0.32},
                              {left + 30 + inner * 0.34, dates_y, inner * 0.32},
                              {left + 30 + inner * 0.68, dates_y, inner * 0.32},
                              {left + 30, durations_y, (in_w - 50) * 0.55},
                              {left + 30 + (in_w - 50) * 0.58, durations_y, (in_w - 50) * 0.42},
                              {left + in_w + 10, durations_y, free_w - 40}};
    // Both lists start empty because wheel_entry and choose take a filled m_wheels50 as the sign
    // of the modern look.
    m_wheels50.clear();
    m_widgets.clear();
    if (modern_look()) {
        for (std::size_t k = 0; k < 6; ++k) {
            std::vector<Json> entries(c[k].begin(), c[k].end());
            ui::newPicker::Made made =
                ui::newPicker::create(&view, boxes[k].x, boxes[k].y, boxes[k].w, wheel_h, entries);
            // A start entry outside the list leaves the wheel on its first entry.
            made.picker->setIndex(starts[k]);
            m_wheels50.push_back(made.picker);
        }
        return;
    }
    auto widget = [&](std::initializer_list<int> wheels, double x, double top, double w) {
        native::PickerOptions o;
        o.left = x;
        o.top = top;
        o.width = w;
        o.height = wheel_h;
        o.fontSize = 30;
        o.rowHeight = 44;
        // Wheels are numbered from 1, while the texts and start entries are indexed from 0.
        for (int k : wheels) {
            native::PickerColumn col;
            col.labels = c[static_cast<std::size_t>(k - 1)];
            col.startIndex = starts[static_cast<std::size_t>(k - 1)];
            o.columns.push_back(col);
        }
        m_widgets.push_back(native::newPickerWheel(&view, o));
    };
    // The order of these three calls, and of the wheels inside each, is what widget_of relies on.
    widget({1, 2, 3}, left + 30, dates_y, inner);
    widget({4, 5}, left + 30, durations_y, in_w - 50);
    widget({6}, left + in_w + 10, durations_y, free_w - 40);
}

// The switch is replaced, not altered: the old picture goes, and a new one gets the picture, name
// and tap handler for the current m_on. The first call comes from build, with no old picture to
// remove.
void NuvaringScene::draw_switch() {
    auto group = m_view_group.lock();
    if (!group)
        return;
    if (m_switch)
        m_switch->removeSelf();
    const double us = ui::unstretch_scale();
    m_switch = add_switch(*group, switch_image(m_on), m_on, 100, 64 * us);
    m_switch->x = m_switch_x;
    m_switch->y = m_switch_y;
    m_switch->name = m_on ? "ring switch on" : "ring switch off";
    on_release(*m_switch, while_alive([this] {
        if (view())
            toggle();
    }));
}

// Changes m_on and the mirror, stores the switch and then redraws it. The wheels are neither read
// nor moved, so values turned but not yet stored survive a tap.
void NuvaringScene::toggle() {
    core::audiotap();
    core::Prefs& p = core::prefs();
    if (!m_on) {
        m_on = true;
        p.nuvaring = "1";
        if (!core::db_insertpref(user(), core::keys::nro, "1"))
            core::tell_not_saved();
        // Without a stored insertion day every preference load would take
        // the day of that load as the origin, and the ring days would move
        // each day; today is stored as the origin at this moment.
        if (!core::db_getvaluepref(user(), core::keys::nrd)) {
            p.nuvaringdate = today_from_clock();
            if (!core::db_insertpref(user(), core::keys::nrd, p.nuvaringdate))
                core::tell_not_saved();
        }
    } else {
        m_on = false;
        p.nuvaring = "0";
        if (!core::db_insertpref(user(), core::keys::nro, "0"))
            core::tell_not_saved();
        // Switching off also takes kind 3, the ring reminder, out of the reminder kinds: "1236"
        // becomes "126". Switching on again does not bring it back.
        std::string kinds;
        for (char ch : core::db_getvaluepref(user(), core::keys::nf, "0"))
            if (ch != '3')
                kinds += ch;
        if (!core::db_insertpref(user(), core::keys::nf, kinds))
            core::tell_not_saved();
        p.actnotification = kinds;
    }
    core::saveanychange("1");
    draw_switch();
}

// Counts headings too: wheel 4 has 366 entries, wheel 5 has 11 and wheel 6 has 101. The size comes
// from the texts, so it does not depend on which look was built.
int NuvaringScene::wheel_size(int wheel) const {
    if (wheel < 1 || wheel > 6)
        return 0;
    return static_cast<int>(columns()[static_cast<std::size_t>(wheel - 1)].size());
}

// Returns 0, which is no valid entry, for a wheel number outside 1 to 6 and for a classic widget
// or column that is not there. Callers have to bring that into range themselves.
int NuvaringScene::wheel_entry(int wheel) const {
    if (wheel < 1 || wheel > 6)
        return 0;
    if (!m_wheels50.empty())
        return m_wheels50[static_cast<std::size_t>(wheel - 1)]->getIndex();
    auto [w, col] = widget_of(wheel);
    if (w >= m_widgets.size() || !m_widgets[w])
        return 0;
    const auto values = m_widgets[w]->getValues();
    return col >= 1 && static_cast<std::size_t>(col) <= values.size()
               ? values[static_cast<std::size_t>(col - 1)].index
               : 0;
}

// Only the wheel number is checked, because it serves as an index; the entry, counted from 1, is
// handed on as it is.
void NuvaringScene::choose(int wheel, int entry) {
    if (wheel < 1 || wheel > 6)
        return;
    if (!m_wheels50.empty()) {
        m_wheels50[static_cast<std::size_t>(wheel - 1)]->setIndex(entry);
        return;
    }
    auto [w, col] = widget_of(wheel);
    if (w < m_widgets.size() && m_widgets[w])
        m_widgets[w]->selectValue(col, entry);
}

void NuvaringScene::backBtnRelease() {
    core::audiotap();
    // 1. The wheels' values.
    const int year_entry = std::clamp(wheel_entry(1), 1, static_cast<int>(m_years.size()));
    const int year = m_years[static_cast<std::size_t>(year_entry - 1)];
    const int month = std::clamp(wheel_entry(2), 1, 12);
    const int day = std::clamp(wheel_entry(3), 1, 31);
    // Undoes the offsets of the columns: entries 36, 3 and 9 give 35 days, 1 year and 7 free days.
    // The max turns a wheel left on its heading, or an entry of 0, into 0.
    const int in_days = std::max(0, wheel_entry(4) - 1);
    const int in_years = std::max(0, wheel_entry(5) - 2);
    const int free_days = std::max(0, wheel_entry(6) - 2);
    // 2. The re-planning mark, changed or not.
    core::saveanychange("1");
    // 3. The mirror of the day and the three keys.
    core::Prefs& p = core::prefs();
    p.nuvaringdate = core::date_to_string(year, month, day);
    if (!core::db_insertpref(user(), core::keys::nrd, p.nuvaringdate))
        core::tell_not_saved();
    // One total is stored, with every year counted as 365 days: 35 + 365 * 1 = 400, which
    // ring_wheels_for splits the same way again.
    if (!core::db_insertpref(user(), core::keys::nrout, in_days + 365 * in_years))
        core::tell_not_saved();
    if (!core::db_insertpref(user(), core::keys::nrin, free_days))
        core::tell_not_saved();
    // 4. Back to the settings hub, which reloads the mirrors.
    gotoscene(core::scenes::prefs);
}

bool NuvaringScene::onKeyEvent(const Event& event) {
    // Only the release of a key counts, so one press leaves the screen once.
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "menu" || key == "back" || (app::state().isSimulator && key == "end")) {
        // The keys store nothing of the wheels.
        gotoscene(core::scenes::prefs);
        return true;
    }
    return false;
}

void NuvaringScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    // Suspending is dealt with first and ends here, so the lock check below sees only the other
    // events.
    if (type == "applicationSuspend") {
        app::shell_host().dowhenappexit();
        return;
    }
    if (lock_takes_over(event)) {
        // The listeners go before the scene change, so this screen does not answer further events
        // while the password screen takes over.
        remove_listeners();
        app::director().changeScene(core::scenes::getpassword);
    }
}

} // namespace reminders
