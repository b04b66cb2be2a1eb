/*
 * The history list's time range (see stat_list_time.h).
 */
#include "stats/stat_list_time.h"

#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/textfield.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace stats {

using namespace platform;
using l10n::lg;

namespace {

// The numbers of a day key "YYYY-MM-DD"; a part that is no number gives 0.
StatListTimeScene::Wheels key_numbers(const std::string& key) {
    StatListTimeScene::Wheels w;
    // The length is tested before substr, so a short key is no error: "2024-03" gives year 2024,
    // month 3 and day 0. The offsets 0, 5 and 8 step over the dashes.
    auto part = [&](std::size_t from, std::size_t n) {
        if (key.size() < from + n)
            return 0;
        const auto v = core::to_number(key.substr(from, n));
        return v && *v == std::floor(*v) ? static_cast<int>(*v) : 0;
    };
    w.year = part(0, 4);
    w.month = part(5, 2);
    w.day = part(8, 2);
    return w;
}

// The globals hold either a number or a day key. A number becomes an empty text, which key_numbers
// reads as three zeros.
std::string text_of(const Json& v) {
    return v.is_string() ? v.get<std::string>() : std::string();
}

// The three wheels and two gaps take 640 units together, and add_end centres that width in the
// visible area.
constexpr double k_day_w = 150, k_month_w = 260, k_year_w = 190, k_gap = 20;

} // namespace

// A month or day of 0 is written out too: 2024, 2, 0 gives "2024-02-00".
std::string range_key(int year, int month, int day) {
    return core::number_text(static_cast<long long>(year)) + "-" + core::makeprezero(month) + "-" +
           core::makeprezero(day);
}

// Positions count from 1. A result of 0 means that there is no wheel or that the native one
// reports no value, and read() has to allow for it.
int StatListTimeScene::Wheel::index() const {
    if (native) {
        const auto values = native->getValues();
        return values.empty() ? 0 : values.front().index;
    }
    return modern ? modern->getIndex() : 0;
}

// The 1 is the column: each native wheel is made with a single one. Without a wheel the call does
// nothing.
void StatListTimeScene::Wheel::set(int index) {
    if (native)
        native->selectValue(1, index);
    else if (modern)
        modern->setIndex(index);
}

// The steps depend on each other: the unset ends are filled first, then the year span is fixed,
// and only then are the wheels made, because add_end takes its year labels from that span.
void StatListTimeScene::build(Group& view, const Json&) {
    m_modern = ui::is_theme50();
    core::CoreGlobals& g = core::globals();

    // 1 and 2: today from the device clock; an unset end gets its value at once.
    const std::string today = core::day_key_of(core::now_seconds());
    const std::string oldest = core::db_getoldestdate("2005-01-01");
    // The type is tested first because get<double>() on a day key would throw. A key chosen
    // earlier in this app run is kept.
    if (g.historytimerange_start.is_number() && g.historytimerange_start.get<double>() == 0)
        g.historytimerange_start = oldest;
    if (g.historytimerange_end.is_number() && g.historytimerange_end.get<double>() == 0)
        g.historytimerange_end = today;

    // The year wheels run from the oldest entry's year to this year; an
    // oldest entry in a later year (a clock set back) extends them to it.
    const int this_year = key_numbers(today).year;
    int oldest_year = key_numbers(oldest).year;
    // key_numbers gives 0 for an unreadable year, and the wheel would then start at year 0.
    if (oldest_year <= 0)
        oldest_year = 2005;
    // Taking the minimum and the maximum keeps the first year at or below the last, which the
    // clamp in show() requires. An oldest year of 2019 in 2024 gives 2019 to 2024; an oldest year
    // of 2026 gives 2024 to 2026.
    m_first_year = std::min(oldest_year, this_year);
    m_last_year = std::max(oldest_year, this_year);

    // The list picture is 179 by 128 pixels.
    add_title_bar(view,
                  stat_title_bar(lg("lg_hi_hitimerange"), "listview.png", 1.4, core::theme().listbackbtn));

    // In the flat look the upper wheels reach from 210 to 475, which leaves room above the second
    // caption at 550.
    add_end(view, m_start, 150, lg("lg_hi_startdate"), text_of(g.historytimerange_start));
    add_end(view, m_end, 530, lg("lg_hi_enddate"), text_of(g.historytimerange_end));

    // The clear control at the right end of the bar.
    const double x = ui::min_vis_x() + ui::visible_width() - 60;
    if (!m_modern) {
        ui::ButtonOptions o;
        o.parent = &view;
        o.defaultFile = core::theme().listtrashbtn;
        o.onRelease = [this](const TouchEvent&) {
            trashBtnRelease();
            return true;
        };
        GroupPtr trash = ui::newImageButton(o);
        trash->x = x;
        trash->y = ui::kit().movenavbarfromtop;
        trash->name = "clear";
        return;
    }
    ImagePtr trash =
        Display::newImageRect(&view, ui::theme50_folder() + "trash.png", Folder::Resource, 44, 56);
    trash->x = x;
    trash->y = 50;
    ui::fill_with(*trash, ui::derir().trashButton);
    trash->name = "clear";
    on_release(*trash, [this] { trashBtnRelease(); });
}

// Makes the caption and three wheels of one end and then turns them to the key. The same code
// serves both ends, with only the top, caption and key different.
void StatListTimeScene::add_end(Group& view, EndWheels& end, double top, const std::string& caption,
                                const std::string& key) {
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const double left = ui::min_vis_x() + (w - (k_day_w + k_month_w + k_year_w + 2 * k_gap)) / 2;
    // The white looks' category colour is a faint black; the captions take
    // it at a strength that can be read.
    Rgba c = ui::rgba(core::theme().listcattext);
    c.a = std::max(c.a, 170.0);
    TextOptions o;
    o.text = caption;
    o.font = app::state().systemFontBold;
    o.fontSize = 30;
    TextPtr label = Display::newText(&view, o);
    label->setTextColor(c.r, c.g, c.b, c.a);
    label->anchorX = rtl ? 1 : 0;
    label->x = rtl ? ui::min_vis_x() + w - 40 : ui::min_vis_x() + 40;
    label->y = top + 20;
    label->name = caption;

    std::vector<std::string> days, months, years;
    // There are 31 entries whatever the month, so a position on the day wheel is the day number
    // itself.
    for (int d = 1; d <= 31; ++d)
        days.push_back(core::numbersToLang(core::makeprezero(d)));
    if (m_modern) {
        // This extra entry moves January to position 2 in the flat look. show() adds one to the
        // month and read() takes it off again, so the three places must agree.
        months.push_back("---");
        for (int m = 1; m <= 12; ++m)
            months.push_back(l10n::lg_entry("lg_months", m));
    } else {
        for (int m = 1; m <= 12; ++m)
            months.push_back(l10n::lg_entry("lg_months_s", m));
    }
    // Position 1 is m_first_year. The span holds at least one year, so this wheel is never empty.
    for (int y = m_first_year; y <= m_last_year; ++y)
        years.push_back(core::numbersToLang(y));

    const double wheel_top = top + 60;
    // Fills just one of the wheel's two pointers, according to the look. index() and set() later
    // choose by which pointer is there, without asking for the theme.
    auto make = [&](Wheel& wheel, const std::vector<std::string>& labels, double x, double width,
                    const char* name) {
        if (m_modern) {
            std::vector<Json> entries(labels.begin(), labels.end());
            ui::newPicker::Made made = ui::newPicker::create(&view, x, wheel_top, width, 265, entries);
            made.group->name = name;
            wheel.modern = made.picker;
            return;
        }
        native::PickerOptions po;
        po.left = x;
        po.top = wheel_top;
        po.width = width;
        po.height = 250;
        po.rowHeight = 50;
        po.fontSize = 32;
        native::PickerColumn column;
        column.labels = labels;
        po.columns = {column};
        wheel.native = native::newPickerWheel(&view, po);
        wheel.native->name = name;
    };
    make(end.day, days, left, k_day_w, "day wheel");
    make(end.month, months, left + k_day_w + k_gap, k_month_w, "month wheel");
    make(end.year, years, left + k_day_w + k_month_w + 2 * k_gap, k_year_w, "year wheel");
    // The wheels must exist by now, since setting a missing one has no effect.
    show(end, key);
}

void StatListTimeScene::show(EndWheels& end, const std::string& key) {
    const Wheels n = key_numbers(key);
    // A year outside the wheel (entries deleted since the range was set)
    // opens on the nearest year the wheel holds.
    const int year = std::clamp(n.year, m_first_year, m_last_year);
    // Positions count from 1: with 2019 as the first year, 2024 is position 6.
    end.year.set(year - m_first_year + 1);
    // In the flat look month 0 opens on "---" and March on position 4. The other look has no such
    // entry, so month 0 opens on January.
    end.month.set(m_modern ? n.month + 1 : std::max(1, n.month));
    end.day.set(std::max(1, n.day));
}

// The reverse of show(), with the same offsets for year and month.
StatListTimeScene::Wheels StatListTimeScene::read(const EndWheels& end) const {
    Wheels w;
    // A position of 0 counts as 1, so a wheel without a value gives the first year. Position 6
    // from 2019 gives 2019 + 6 - 1 = 2024.
    w.year = m_first_year + std::max(1, end.year.index()) - 1;
    w.month = m_modern ? end.month.index() - 1 : end.month.index();
    w.day = end.day.index();
    return w;
}

StatListTimeScene::Wheels StatListTimeScene::start_wheels() const {
    return read(m_start);
}

StatListTimeScene::Wheels StatListTimeScene::end_wheels() const {
    return read(m_end);
}

// Going through a day key and show() gives these numbers the same treatment as a stored range: a
// year outside the wheel is moved to the nearest one.
void StatListTimeScene::set_wheels(bool start, int year, int month, int day) {
    show(start ? m_start : m_end, range_key(year, month, day));
}

void StatListTimeScene::backBtnRelease() {
    // Both ends are read before leaving, because on_remove drops the wheels.
    const Wheels a = start_wheels();
    const Wheels b = end_wheels();
    core::saveanychange("1");
    core::CoreGlobals& g = core::globals();
    g.historytimerange_start = range_key(a.year, a.month, a.day);
    g.historytimerange_end = range_key(b.year, b.month, b.day);
    leave_to(parent_scene());
}

void StatListTimeScene::trashBtnRelease() {
    core::CoreGlobals& g = core::globals();
    // The number 0 is the mark build() tests for. When the scene opens again under its own name,
    // it fills both ends anew with the oldest day and today.
    g.historytimerange_start = 0;
    g.historytimerange_end = 0;
    core::audiotap();
    removeall();
    app::change_scene_soon(scene_name());
}

void StatListTimeScene::on_remove(app::RemoveReason) {
    // The keyboard goes with the screen.
    native::setKeyboardFocus(nullptr);
    // Fresh values release the pickers of both looks, and index() then reports 0.
    m_start = {};
    m_end = {};
}

} // namespace stats
