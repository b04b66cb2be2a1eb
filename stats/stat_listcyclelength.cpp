/*
 * The cycle history (see stat_listcyclelength.h): the rows and the mail
 * text worked out from the period starts, and the screen.
 */
#include "stats/stat_listcyclelength.h"

#include "app/state.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "stats/mail.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace stats {

using namespace platform;
using l10n::lg;

namespace {

// The first day of a subtitle: a leading zero becomes two blanks.
std::string first_date(const std::string& day) {
    // The test looks for the plain character '0', so callers pass the text to numbersToLang only
    // afterwards. The result is one character longer than the date, unlike that of later_date.
    std::string d = cycle_date(day);
    if (!d.empty() && d[0] == '0')
        d = "  " + d.substr(1);
    return d;
}

// A day after " - ": a leading zero becomes one blank.
std::string later_date(const std::string& day) {
    std::string d = cycle_date(day);
    if (!d.empty() && d[0] == '0')
        d[0] = ' ';
    return d;
}

} // namespace

// Text that is not ten characters with dashes at positions 4 and 7 comes back unchanged, which
// also keeps the substr calls in range. "2024-03-05" becomes "05. ", the short name of month 3 and
// " 2024"; languages 3 and 5 get a blank without the full stop.
std::string cycle_date(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-')
        return day;
    const int lang = l10n::actlanguage_number();
    const auto month = core::to_number(day.substr(5, 2));
    const std::string sep = (lang == 3 || lang == 5) ? " " : ". ";
    return day.substr(8, 2) + sep + l10n::lg_entry("lg_months_s", month ? static_cast<int>(*month) : 0) +
           " " + day.substr(0, 4);
}

// Each period start is paired with the next newer one. The starts are read newest first, the
// running cycle is described, the completed ones follow, and the summary is made last because it
// needs their shortest and longest, although it becomes the first row.
CycleHistory cycle_history(const std::string& today) {
    CycleHistory h;
    const core::Prefs& p = core::prefs();
    std::vector<std::string> starts;
    {
        // Day keys sort as text in date order, so the newest start comes first and starts[i - 1]
        // is the one that followed starts[i].
        core::sql::Statement st =
            core::db().prepare("SELECT day FROM data WHERE userid = ? AND kind = ? ORDER BY day DESC");
        st.bind_all({p.actuserid, core::keys::sp});
        while (st.step())
            starts.push_back(st.text(0));
    }
    // Without any start the history keeps no rows, and the screen shows its "no data" text instead
    // of a list.
    if (starts.empty())
        return h;

    // 28 is used both when no setting is stored and when the stored text is no number. A fraction
    // is rounded, so 28.6 counts as 29.
    const auto entered = core::to_number(core::db_getvaluepref(p.actuserid, core::keys::cl, "28"));
    const int cycle_setting = entered ? static_cast<int>(std::lround(*entered)) : 28;
    // The average comes from the core library and not from the loop below, so it need not rest on
    // the same cycles as the shortest and longest.
    h.average = core::calc_avgcyclelength(core::db_latestendpregnancy(""), cycle_setting);

    // Row 2, the running cycle, from the newest start.
    const std::string& newest = starts.front();
    // A period that began today gives 0. The normal texts and the bar count that day as day 1 and
    // add one, while a pregnancy keeps the plain difference.
    const int since = core::day_difference(newest, today);
    CycleRow running;
    // An id is the row's position in the finished list, counted from 1, and build_row relies on
    // that.
    running.id = 2;
    running.subtitle = core::numbersToLang(first_date(newest) + lg("lg_his_today"));
    std::string running_mail;
    if (core::db_ifpregnant(newest) == 1) {
        running.title = core::numbersToLang(lg("lg_his_actpreg"));
        running.diffdays = since;
        running_mail = newest + lg("lg_his_pregnant");
    } else {
        running.title = core::numbersToLang(core::lgformat(lg("lg_his_current"), since + 1));
        running.diffdays = since + 1;
        running_mail = newest + core::lgformat(lg("lg_his_todayp"), since + 1);
    }

    // Rows 3 on, the completed cycles, newest first.
    std::vector<CycleRow> completed;
    std::string completed_mail;
    // counting goes off at the first pregnancy met on the way back and stays off, so only cycles
    // newer than it can be shortest or longest. Lengths 28, 30, a pregnancy and then 26 give 28
    // and 30.
    bool counting = true, counted = false;
    int shortest = 999, longest = 0;
    // The loop starts at 1 because the newest start has no successor: four starts give three
    // completed cycles, with ids 3 to 5. A single start gives none.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const std::string& older = starts[i];
        const std::string& newer = starts[i - 1];
        // Counts from one start to the next, so 1 March to 29 March is a cycle of 28 days.
        const int length = core::day_difference(older, newer);
        CycleRow row;
        row.id = static_cast<int>(i) + 2;
        row.diffdays = length;
        if (core::db_ifpregnant(older) == 1) {
            // This happens before the test further down, so the pregnancy's own length is left out
            // as well. The row still keeps it for its bar.
            counting = false;
            row.title = core::numbersToLang(lg("lg_his_pregnant"));
            row.subtitle = core::numbersToLang(lg("lg_his_restart"));
            completed_mail += lg("lg_his_restart") + "    " + lg("lg_his_pregnant") + "\n";
        } else {
            row.title =
                core::numbersToLang(std::to_string(length) + " " + core::lgformat(lg("lg_p_days"), length));
            row.subtitle = core::numbersToLang(first_date(older) + " - " + later_date(newer));
            // The mail takes the day keys as stored, without the short month names and blanks that
            // the rows use.
            completed_mail += older + " - " + newer + "    " + std::to_string(length) + " " +
                              core::lgformat(lg("lg_p_days"), length) + "\n";
        }
        if (counting) {
            counted = true;
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
        }
        completed.push_back(std::move(row));
    }

    // Row 1, the summary. When no completed cycle counts (the newest one
    // began in a pregnancy) there is no shortest or longest to show, and the
    // average stands alone rather than the start values 999 and 0.
    CycleRow summary;
    summary.id = 1;
    // The summary has a bar as well, as long as the average.
    summary.diffdays = h.average;
    // The start values leave this function only when a cycle has replaced them; the subtitle below
    // depends on that.
    if (counted) {
        h.shortest = shortest;
        h.longest = longest;
    }
    // With a single start no cycle is complete, so the average is worded as the expected length.
    if (starts.size() >= 2) {
        summary.title = core::numbersToLang(core::lgformat(lg("lg_his_average"), h.average));
        if (h.shortest)
            summary.subtitle = core::numbersToLang(core::lgformat(lg("lg_his_shortlong"), shortest, longest));
    } else {
        summary.title = core::numbersToLang(core::lgformat(lg("lg_his_expected"), h.average));
    }
    // The mail must be put together before the rows are moved into the list, since a moved summary
    // may have lost its texts. It holds the summary, a blank line, the running cycle and then the
    // completed ones.
    h.mail = summary.title + "\n";
    if (!summary.subtitle.empty())
        h.mail += summary.subtitle + "\n";
    h.mail += "\n" + running_mail + "\n" + completed_mail;

    // This order has to match the ids: summary 1, running cycle 2, completed cycles from 3.
    h.rows.push_back(std::move(summary));
    h.rows.push_back(std::move(running));
    for (CycleRow& row : completed)
        h.rows.push_back(std::move(row));
    return h;
}

// ---- The screen -------------------------------------------------------------

void StatListCycleLengthScene::build(Group& view, const Json&) {
    // The history is kept in a member because build_row and the mail button read it after build
    // has returned.
    m_history = cycle_history(core::day_key_of(core::now_seconds()));
    const app::RunState& s = app::state();

    if (!m_history.rows.empty()) {
        std::vector<Json> data;
        // The records carry only the id, and build_row looks up everything else in m_history.
        for (const CycleRow& row : m_history.rows)
            data.push_back(Json{{"id", row.id}});
        // A tap on a row does nothing.
        m_list = add_list(
            view, std::move(data), k_button_band_height + s.bannerHeight,
            [this](const Json& record) { return build_row(record); }, nullptr);
    } else {
        TextOptions o;
        o.text = lg("lg_nodatanow");
        o.font = s.systemFontBold;
        o.fontSize = 36;
        TextPtr t = Display::newText(&view, o);
        // White on the dark looks; the white looks take their row text colour.
        const Rgba c = row_text_colour();
        // The red part of the list background alone decides: below 128 of 255 counts as dark.
        const bool dark = ui::rgba(core::theme().listpageback).r < 128;
        if (dark)
            t->setTextColor(255, 255, 255, 160);
        else
            t->setTextColor(c.r, c.g, c.b, 160);
        t->x = ui::min_vis_x() + ui::visible_width() / 2;
        t->y = ui::min_vis_y() + ui::visible_height() / 2;
        t->name = "nodata";
    }

    // Without rows m_list is still null here, and the bar is made all the same.
    add_title_bar(view, list_title_bar(lg("lg_cychistory"), core::theme().listcalbtn, m_list));
    add_mail_button(view, [this] { trashBtnRelease(); });

    add_button_band(
        view,
        {{lg("lg_listhistory"), [this] { leave_to(core::scenes::stat_list); }, "history list"},
         {lg("lg_cychistory"), [this] { leave_to(core::scenes::stat_listcyclelength); }, "cycle history"}},
        LinkTurn::turned);
}

ObjectPtr StatListCycleLengthScene::build_row(const Json& record) {
    const int id = record.value("id", 0);
    // Ids count from 1, so the highest valid one equals the number of rows. Anything else gives no
    // row.
    if (id < 1 || static_cast<std::size_t>(id) > m_history.rows.size())
        return nullptr;
    const CycleRow& row = m_history.rows[static_cast<std::size_t>(id - 1)];
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const core::ThemeColours& th = core::theme();
    GroupPtr g = Display::newGroup();

    // The bar, centred on the row's end and as long as the days (a week is
    // 100 units long); it lies behind the texts. A very long gap stops short
    // of the icon, so that the row stays readable. The mirrored layout of
    // Arabic has the icon at the right, so there the bar starts at the left.
    const double days = std::max(0, row.diffdays);
    // Only half of the bar lies inside the row, so a week shows as 50 units: 28 days make a bar of
    // 400 with 200 visible. The limit leaves at most w - 140 visible, 40 units short of the icon's
    // edge at 100. A start after today counts as 0 days.
    const double bar_w = std::min(100.0 * days / 7, 2 * (w - 140));
    const double bar_x = rtl ? 0 : w;
    // A length of 0 gets no bar object at all.
    if (bar_w > 0) {
        if (modern) {
            // The rectangle is placed by its top left corner and the picture below by its centre,
            // hence the half width taken off here. Both lie around y 50.
            auto rect = Display::newRect(g.get(), bar_x - bar_w / 2, 30, bar_w, 40);
            ui::fill_with(*rect, th.colourLightBrown.value_or(core::palette::colourLightBrown));
            rect->name = "bar";
        } else {
            ImagePtr img =
                Display::newImageRect(g.get(), "graphics/theme0/btn_period.png", Folder::Resource, bar_w, 40);
            img->x = bar_x;
            img->y = 50;
            img->alpha = 0.15;
            img->name = "bar";
        }
    }

    ImagePtr icon =
        Display::newImageRect(g.get(), image_folder() + "list_pref_about.png", Folder::Resource, 60, 60);
    icon->x = rtl ? w - 70 : 70;
    icon->y = 50;
    const Rgba title_colour = row_text_colour();
    if (modern)
        icon->setFillColor(title_colour.r, title_colour.g, title_colour.b, title_colour.a);
    icon->name = "icon";

    TextOptions o;
    o.text = row.title;
    o.font = app::state().systemFontBold;
    o.fontSize = 30;
    TextPtr title = Display::newText(g.get(), o);
    title->setTextColor(title_colour.r, title_colour.g, title_colour.b, title_colour.a);
    title->anchorX = rtl ? 1 : 0;
    title->x = rtl ? w - 130 : 130;
    title->y = 32;
    title->name = "title";

    const Rgba sub = ui::rgba(th.listtext2color);
    // The title's options are used again, so text, font and size must all be set anew before the
    // second text is made.
    o.text = row.subtitle;
    o.font = app::state().systemFont;
    o.fontSize = 26;
    TextPtr subtitle = Display::newText(g.get(), o);
    subtitle->setTextColor(sub.r, sub.g, sub.b, sub.a);
    subtitle->anchorX = rtl ? 1 : 0;
    subtitle->x = title->x;
    subtitle->y = 70;
    subtitle->name = "subtitle";
    return g;
}

void StatListCycleLengthScene::trashBtnRelease() {
    core::audiotap();
    after(1, [this] {
        mail_text(lg("lg_his_cycle"), m_history.mail, "mailto:?subject=Pelun%20Cycle%20History%20&body=");
    });
}

void StatListCycleLengthScene::on_remove(app::RemoveReason) {
    // There is no list when the history was empty.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace stats
