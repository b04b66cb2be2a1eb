/*
 * The year overview `pelun-landscape` (see landscape.h): the colouring of
 * the days, the turned view with its title bar and twelve month grids, the
 * year change by a tap in the title bar, the way back to the calendar when
 * the device stands upright again, and the scene's keys and system events.
 */
#include "calendar/landscape.h"

#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "calendar/daycells.h"
#include "calendar/drawing.h"
#include "calendar/pelun.h"
#include "core/backup_transport.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace calendar {

using namespace platform;

namespace {

// The first character of a text, whole: a weekday name in a script outside
// Latin begins with a character of several bytes. The Arabic weekday names
// begin with the article "ال", which every one of them shares; the initial
// is the first letter of the name after it.
std::string first_character(const std::string& text) {
    static const std::string article = "\u0627\u0644";
    const std::size_t from =
        text.size() > article.size() && text.compare(0, article.size(), article) == 0 ? article.size() : 0;
    if (text.size() <= from)
        return text;
    std::size_t n = from + 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return text.substr(from, n - from);
}

bool is_landscape(const std::string& orientation) {
    return orientation == "landscapeLeft" || orientation == "landscapeRight";
}

// The classic look's number colour of a mark, none for an uncoloured day.
std::optional<Rgba> classic_colour(YearMark mark) {
    switch (mark) {
    case YearMark::period_start:
        return Rgba{255, 0, 0, 255};
    case YearMark::period_end:
    case YearMark::in_period:
    case YearMark::predicted_period:
        return Rgba{255, 0, 0, 190};
    case YearMark::old_intercourse:
        return Rgba{255, 0, 255, 190};
    case YearMark::ovulation:
    case YearMark::predicted_ovulation:
        return Rgba{100, 150, 0, 190};
    case YearMark::highly_fertile:
    case YearMark::predicted_fertile:
        return Rgba{200, 200, 0, 190};
    case YearMark::intercourse:
    case YearMark::none:
        break;
    }
    return std::nullopt;
}

} // namespace

// ---- Colouring ----------------------------------------------------------------

YearContext year_context(bool theme50) {
    const core::Prefs& p = core::prefs();
    YearContext c;
    c.today_s = core::date_to_string(p.tdyear, p.tdmonth, p.tdday);
    c.last_start = core::db_getlastperiod("");
    c.last_real_start = core::db_getlastperiod("", 1);
    c.theme50 = theme50;
    return c;
}

namespace {

// What decides the mark of a day, taken from the diary.
struct DayFacts {
    bool pregnant = false;
    bool start = false, end = false, old_intercourse = false;
    std::optional<std::string> ovulation;
    bool in_period = false;
    bool intercourse = false;
};

// The mark of a day from its facts.
YearMark decide(const std::string& key, const YearContext& c, const DayFacts& f) {
    const core::Prefs& p = core::prefs();
    const bool predict = !f.pregnant && !c.last_start.empty() &&
                         (p.showoldpredicts == "1" || (p.showoldpredicts == "0" && c.last_start <= key));
    if (predict) {
        // A prediction replaces any recorded colour.
        const std::string cls = core::calc_actdaywhat(c.last_start, key, 0, c.last_real_start);
        if (cls == "ppe" || cls == "ppr")
            return YearMark::predicted_period;
        if (cls == "pov")
            return YearMark::predicted_ovulation;
        if (cls == "pfe")
            return YearMark::predicted_fertile;
    }
    if (f.start)
        return YearMark::period_start;
    if (f.end)
        return YearMark::period_end;
    if (f.old_intercourse)
        return YearMark::old_intercourse;
    if (f.ovulation) {
        if (f.ovulation->empty())
            return YearMark::ovulation;
        if (*f.ovulation == "1")
            return YearMark::highly_fertile;
        // Any other value (a negative test) ends the search without a colour.
        return YearMark::none;
    }
    if (f.in_period)
        return YearMark::in_period;
    if (c.theme50 && f.intercourse)
        return YearMark::intercourse;
    return YearMark::none;
}

struct Mark {
    std::string day;
    int order = 0; // on one day a start (0) comes before its end (1)
};

bool mark_before(const Mark& a, const Mark& b) {
    return a.day != b.day ? a.day < b.day : a.order < b.order;
}

// The rows of the diary that colour one year, read with a few queries
// instead of several for every day; the answers are those of the core's
// day queries (`db_ifpregnant`, `db_istodayinperiod`, `db_ifset`,
// `db_getvalue`, the intercourse count).
class YearDiary {
  public:
    YearDiary(int year, bool theme50) {
        const std::string& user = core::prefs().actuserid;
        const std::string first = core::date_to_string(year, 1, 1);
        const std::string last = core::date_to_string(year, 12, 31);
        auto& db = core::db();
        // Period and pregnancy marks of every year: the days of this one
        // depend on the nearest marks around them, wherever they lie.
        auto st =
            db.prepare("SELECT day, kind FROM data WHERE userid = ? AND kind IN (?, ?, ?, ?) ORDER BY day");
        st.bind_all({user, core::keys::sp, core::keys::ep, core::keys::pr, core::keys::pe});
        while (st.step()) {
            const std::string day = st.text(0), kind = st.text(1);
            if (kind == core::keys::sp || kind == core::keys::ep)
                m_period.push_back({day, kind == core::keys::sp ? 0 : 1});
            else if (kind == core::keys::pr)
                m_preg_start.push_back(day);
            else
                m_preg_end.push_back(day);
            if (kind == core::keys::sp && day >= first && day <= last)
                m_facts[day].start = true;
            if (kind == core::keys::ep && day >= first && day <= last)
                m_facts[day].end = true;
        }
        std::sort(m_period.begin(), m_period.end(), mark_before);
        auto flags = db.prepare("SELECT day, kind, value FROM data WHERE userid = ? AND kind IN (?, ?) AND "
                                "day >= ? AND day <= ?");
        flags.bind_all({user, core::keys::hs, core::keys::ov, first, last});
        while (flags.step()) {
            DayFacts& f = m_facts[flags.text(0)];
            if (flags.text(1) == core::keys::hs)
                f.old_intercourse = true;
            else
                f.ovulation = flags.text(2);
        }
        if (theme50) {
            auto sex =
                db.prepare("SELECT DISTINCT day FROM multisex WHERE userid = ? AND day >= ? AND day <= ?");
            sex.bind_all({user, first, last});
            while (sex.step())
                m_facts[sex.text(0)].intercourse = true;
        }
    }

    DayFacts facts(const std::string& key) const {
        auto it = m_facts.find(key);
        DayFacts f = it == m_facts.end() ? DayFacts{} : it->second;
        f.pregnant = pregnant(key);
        f.in_period = in_period(key);
        return f;
    }

  private:
    // db_istodayinperiod: the nearest mark on or before the day is a start
    // and the nearest on or after it an end.
    bool in_period(const std::string& key) const {
        auto after = std::upper_bound(m_period.begin(), m_period.end(), Mark{key, 2}, mark_before);
        if (after == m_period.begin() || std::prev(after)->order != 0)
            return false;
        auto next = std::lower_bound(m_period.begin(), m_period.end(), Mark{key, -1}, mark_before);
        return next != m_period.end() && next->order == 1;
    }
    // db_ifpregnant: the latest pregnancy start on or before the day has no
    // pregnancy end after it up to the day.
    bool pregnant(const std::string& key) const {
        auto it = std::upper_bound(m_preg_start.begin(), m_preg_start.end(), key);
        if (it == m_preg_start.begin())
            return false;
        const std::string& start = *std::prev(it);
        auto end = std::upper_bound(m_preg_end.begin(), m_preg_end.end(), start);
        return end == m_preg_end.end() || *end > key;
    }

    std::vector<Mark> m_period;
    std::vector<std::string> m_preg_start, m_preg_end;
    std::map<std::string, DayFacts, std::less<>> m_facts;
};

// fn as it is, or kept to the guard when there is one.
template <typename Fn> auto kept_to(const std::optional<Guard>& guard, Fn fn) {
    using Kept = decltype(std::function(fn));
    return guard ? Kept((*guard)(std::move(fn))) : Kept(std::move(fn));
}

} // namespace

ListenerId listen_for_landscape(std::function<void()> open, std::optional<Guard> guard) {
    return Runtime::get().add_listener(
        "orientation", kept_to(guard, [open = std::move(open), guard](const Event& e) {
            auto& st = app::state();
            if (st.orientationTimer) {
                Runtime::get().cancel_timer(*st.orientationTimer);
                st.orientationTimer.reset();
            }
            const std::string type = e.text("type");
            if (type == "landscapeLeft" || type == "landscapeRight") {
                st.showyear_land = st.showyear;
                st.orientationTimer =
                    Runtime::get().perform_with_delay(1, kept_to(guard, [open](const Event&) {
                                                          app::state().orientationTimer.reset();
                                                          open();
                                                      }));
            }
            return false;
        }));
}

YearMark year_mark(const std::string& key, const YearContext& c) {
    DayFacts f;
    f.pregnant = core::db_ifpregnant(key) == 1;
    f.start = core::db_ifset(key, core::keys::sp) == 1;
    f.end = core::db_ifset(key, core::keys::ep) == 1;
    f.old_intercourse = core::db_ifset(key, core::keys::hs) == 1;
    f.ovulation = core::db_getvalue(key, core::keys::ov);
    f.in_period = core::db_istodayinperiod(key) == "1";
    f.intercourse = core::db_count_multisex(key) > 0;
    return decide(key, c, f);
}

std::vector<YearMonth> describe_year(int year, const YearContext& c) {
    const YearDiary diary(year, c.theme50);
    std::vector<YearMonth> months;
    months.reserve(12);
    for (int m = 1; m <= 12; ++m) {
        YearMonth month;
        month.month = m;
        month.blanks = core::blank_days(std::to_string(weekday_of(year, m, 1)));
        const int days = core::get_days_in_month(m, year);
        for (int d = 1; d <= days; ++d) {
            const int place = month.blanks + d - 1;
            YearDay day;
            day.day = d;
            day.key = core::date_to_string(year, m, d);
            day.column = place % 7 + 1;
            day.row = place / 7 + 1;
            day.today = day.key == c.today_s;
            day.mark = decide(day.key, c, diary.facts(day.key));
            month.days.push_back(std::move(day));
        }
        months.push_back(std::move(month));
    }
    return months;
}

// ---- Build ----------------------------------------------------------------------

LandscapeScene::~LandscapeScene() {
    remove_own_listeners();
}

void LandscapeScene::remove_own_listeners() {
    if (m_touch_listener)
        Display::stage().removeListener(m_touch_listener);
    m_touch_listener = 0;
    if (m_orientation_listener)
        Runtime::get().remove_listener(m_orientation_listener);
    m_orientation_listener = 0;
}

void LandscapeScene::build(Group& view, const Json&) {
    app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    remove_own_listeners();
    m_year = s.showyear_land;
    m_theme50 = p.acttheme == core::globals().derirThemeID;
    // The part of the notch strip behind the upright calendar's month title
    // has nothing to stand behind in the year overview; the calendar shows
    // it again when it is built.
    if (s.iPhoneXBGMonthRect)
        s.iPhoneXBGMonthRect->isVisible = false;
    // The text factor of the device held upright: the screen's long side
    // over its short side. The pixel size is turned with the device, so
    // the factor of the turned screen would shrink every text to a quarter.
    const DisplayMetrics& dm = Display::metrics();
    const double long_px = std::max(dm.pixelWidth, dm.pixelHeight);
    const double short_px = std::max(1.0, std::min<double>(dm.pixelWidth, dm.pixelHeight));
    m_text_factor = long_px / short_px / 1.5;

    // 1. The banner stays hidden while the overview shows.
    app::shell_host().hideAds();
    // 2. Turn the view.
    turn_view(view);

    // 3. Background, a little larger than the turned screen.
    const core::ThemeColours& t = core::theme();
    Rgba back = ui::rgba(t.listpageback);
    if (!m_theme50) {
        back.r = std::max(0.0, back.r - 20);
        back.g = std::max(0.0, back.g - 20);
        back.b = std::max(0.0, back.b - 20);
    }
    auto bg = Display::newRect(&view, 0, 0, 1.2 * s._H, 1.2 * s._W);
    bg->fill = Paint::solid(back);
    bg->name = "year background";
    // The classic texts are dark for the white list style; on the dark
    // list style's black page they would not show, and take white.
    const bool dark_page = (back.r + back.g + back.b) / 3 < 128;
    m_plain = dark_page ? Rgba{255, 255, 255, 190} : Rgba{0, 0, 0, 190};

    // 4. The title bar.
    draw_title_bar(view);

    // 5. The month grids.
    m_context = year_context(m_theme50);
    m_months = describe_year(m_year, m_context);
    m_row_height = m_theme50 ? (s.maxVisX - m_bar_bottom) / 3 : 200;
    for (int i = 0; i < 12; ++i)
        draw_month(view, m_months[i], i % 4, i / 4);

    // 6. Listeners: the screen-wide touch and the device's turns; the base
    // adds the resize (ignored), key and system listeners.
    m_touch_listener =
        Display::stage().addTouchListener([this](const TouchEvent& e) { return screen_touch(e); });
    m_orientation_listener = Runtime::get().add_listener(
        "orientation", while_alive([this](const Event& e) {
            auto& st = app::state();
            if (st.orientationTimer) {
                Runtime::get().cancel_timer(*st.orientationTimer);
                st.orientationTimer.reset();
            }
            const std::string type = e.text("type");
            if (type == "portrait" || type == "portraitUpsideDown") {
                auto back = while_alive([this] {
                    // A turn back in the frame in which this screen opens
                    // waits for the end of the change that brings it in,
                    // which would drop it; it counts when the device still
                    // stands upright then.
                    when_no_change_runs([this] {
                        if (is_landscape(platform::device().orientation) || !this->view())
                            return;
                        // resumeAds: the banner shows again on the way back.
                        app::shell_host().showBannerAd();
                        removeall();
                        app::director().changeScene(core::scenes::pelun);
                    });
                });
                st.orientationTimer = Runtime::get().perform_with_delay(1, [back](const Event&) mutable {
                    app::state().orientationTimer.reset();
                    back();
                });
            }
            return false;
        }));
}

void LandscapeScene::turn_view(Group& view) {
    const app::RunState& s = app::state();
    if (!is_landscape(platform::device().orientation))
        return;
    // The turned axes onto the upright canvas: _H turned units across the
    // canvas's width, _W down its height.
    view.anchorX = view.anchorY = 0;
    view.x = s.minVisX;
    view.y = s.minVisY;
    view.xScale = s._W / s._H;
    view.yScale = s._H / s._W;
}

Point LandscapeScene::to_turned(double x, double y) const {
    if (!view())
        return {x, y};
    return view()->contentToLocal(x, y);
}

void LandscapeScene::draw_title_bar(Group& view) {
    const app::RunState& s = app::state();
    const core::ThemeColours& t = core::theme();
    const double u = s.unStretchScale;
    const double size = 32 * text_factor();
    const std::string year = core::numbersToLang(m_year);
    if (m_theme50) {
        const core::DerirColours& roles = ui::derir();
        auto bar = Display::newRect(&view, 0, 0, s._H, 101);
        bar->fill = Paint::solid(ui::rgba(t.listpageback));
        bar->name = "title bar";
        m_bar_bottom = 101;
        const double w = s._W / 3;
        auto rect = Display::newRect(&view, 0, 0, w, 101);
        rect->fill = Paint::solid(ui::rgba(roles.titleRect));
        rect->name = "year title box";
        TextPtr title = bold_text(&view, year, size, ui::rgba(roles.navHeaderTitle));
        title->x = w / 2;
        title->y = 101 / 2.0;
        title->xScale = u;
        title->name = "year";
        const Rgba arrows = ui::rgba(roles.chDayArrows);
        const double centres[] = {s._H - 40 - 0.825 * s._W, s._H - 20 - 0.165 * s._W};
        for (int i = 0; i < 2; ++i) {
            TextPtr label = bold_text(&view, core::numbersToLang(m_year + (i == 0 ? -1 : 1)), size, arrows);
            label->x = centres[i];
            label->y = 101 / 2.0;
            label->xScale = u;
            label->name = i == 0 ? "previous year" : "next year";
            ImagePtr arrow = Display::newImageRect(&view, ui::theme50_folder() + "cal_arrow.png",
                                                   Folder::Resource, 27.9, 31.05);
            const double half = label->width() * u / 2;
            arrow->x = i == 0 ? label->x - half - 30 : label->x + half + 30;
            arrow->y = label->y;
            arrow->xScale = i == 0 ? u : -u;
            arrow->fill = Paint::solid(arrows);
        }
        return;
    }
    ImagePtr bar = Display::newImage(&view, t.listnavbarimg, Folder::Resource);
    bar->xScale = bar->yScale = 2.5;
    bar->x = s._W * 0.5 + 100;
    bar->y = ui::kit().movenavbarfromtop;
    bar->name = "title bar";
    m_bar_bottom = bar->y + bar->height() * 2.5 / 2;
    TextPtr title = bold_text(&view, year, size, ui::rgba(t.listpagetoptxt));
    title->x = s._W * 0.5 + 100;
    title->y = bar->y;
    title->name = "year";
    for (int i = 0; i < 2; ++i) {
        ImagePtr arrow = Display::newImage(&view, "graphics/theme0/redarrow.png", Folder::Resource);
        arrow->x = i == 0 ? 250 : 750;
        arrow->y = 45;
        arrow->xScale = i == 0 ? 0.8 : -0.8;
        arrow->yScale = 0.8;
        arrow->name = i == 0 ? "previous year" : "next year";
    }
}

void LandscapeScene::draw_month(Group& view, const YearMonth& month, int c, int r) {
    const app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    const double u = s.unStretchScale;
    const double fr = text_factor();
    GroupPtr g = Display::newGroup(&view);
    g->name = "month " + std::to_string(month.month);
    const std::string name = l10n::lg_entry("lg_months_s", month.month);
    const int start = std::atoi(p.startwkday.c_str());

    // The centre line of the month name, from which the theme-50 rows count.
    double name_centre = 0;
    Rgba arrows{0, 0, 0, 255};
    if (m_theme50) {
        arrows = ui::rgba(ui::derir().chDayArrows);
        TextPtr t = bold_text(g.get(), name, 25 * fr, arrows);
        t->anchorX = t->anchorY = 0;
        t->x = 250 * c + 30;
        t->y = m_bar_bottom + r * m_row_height;
        t->xScale = u;
        t->name = "month name";
        name_centre = t->y + t->height() / 2;
    } else {
        TextPtr t = bold_text(g.get(), name, 100 * fr, with_alpha(m_plain, 15));
        t->anchorX = t->anchorY = 0;
        t->x = 250 * c;
        t->y = 200 * r + 134;
        t->name = "month name";
    }

    TextPtr name_text =
        m_theme50 ? std::static_pointer_cast<TextObject>(g->child(g->numChildren())) : nullptr;
    std::vector<TextPtr> initials;
    for (int i = 0; i < 7; ++i) {
        const std::string initial = first_character(l10n::lg_entry("lg_wkdays", (start + i) % 7 + 1));
        TextPtr t = bold_text(g.get(), initial, 18 * fr, m_theme50 ? arrows : m_plain);
        if (m_theme50) {
            t->x = 31 * (i - 1) + 75 + 250 * c;
            t->y = name_centre + 25;
            t->xScale = u;
        } else {
            t->anchorY = 0;
            t->x = 31 * (i - 1) + 65 + 250 * c;
            t->y = 200 * r + 115;
            t->xScale = 0.8;
            t->yScale = 1.5;
        }
        t->name = "weekday";
        initials.push_back(t);
    }
    // With a large text factor the initials' descenders (those of the Arabic
    // letters) reach down into the marks of the first row, which cover them.
    // The seven initials then shrink alike about their middle line until the
    // lowest of them ends just above the first row's marks.
    if (m_theme50) {
        const double first_row_top = name_centre + 25 + 25 - 10;
        double f = 1;
        for (const TextPtr& t : initials) {
            const double below = text_ink_bounds(*t).yMax * t->yScale;
            const double room = first_row_top - 1 - t->y;
            if (below > room && room > 0)
                f = std::min(f, room / below);
        }
        if (f < 1)
            for (const TextPtr& t : initials) {
                t->xScale *= f;
                t->yScale *= f;
            }
    }
    double initials_top = std::numeric_limits<double>::max();
    for (const TextPtr& t : initials)
        initials_top = std::min(initials_top, t->y + text_ink_bounds(*t).yMin * t->yScale);
    // With a large text factor (tall phones) the month name reaches down
    // into the weekday initials; it then shrinks from its top-left corner
    // until its line ends just above them, and the grid keeps its place.
    // The line's height, not the glyphs', sets the factor, so that all
    // twelve names keep one size, with descenders or without.
    if (name_text) {
        const double bottom = name_text->height();
        const double room = initials_top - 2 - name_text->y;
        if (bottom * name_text->yScale > room && bottom > 0 && room > 0) {
            const double f = room / (bottom * name_text->yScale);
            name_text->xScale *= f;
            name_text->yScale *= f;
        }
    }

    using namespace core::palette;
    const core::DerirColours& roles = ui::derir();
    for (const YearDay& d : month.days) {
        const double right =
            m_theme50 ? 31 * (d.column - 1) + 50 + 250 * c : 31 * (d.column - 1) + 40 + 250 * c;
        const double y = m_theme50 ? name_centre + 25 + 25 * d.row : 35 * d.row + 130 + 200 * r;
        if (m_theme50 && d.mark != YearMark::none) {
            auto sq = Display::newRect(g.get(), 0, 0, 20, 20);
            sq->x = right - 8;
            sq->y = y;
            Rgba fill{0, 0, 0, 0};
            switch (d.mark) {
            case YearMark::period_start:
            case YearMark::in_period:
                fill = ui::rgba(colourPeach);
                break;
            case YearMark::period_end:
                fill = ui::rgba(colourLightBrown);
                break;
            case YearMark::old_intercourse:
                fill = ui::rgba(colourCerise);
                break;
            case YearMark::ovulation:
                fill = ui::rgba(roles.positiveResult);
                break;
            case YearMark::highly_fertile:
                fill = ui::rgba(roles.neutralResult);
                break;
            case YearMark::intercourse:
                fill = with_alpha(ui::rgba(colourCerise), 128);
                break;
            case YearMark::predicted_period:
                fill = with_alpha(ui::rgba(colourPeach), 64);
                sq->stroke = ui::rgba(colourPeach);
                sq->strokeWidth = 2;
                break;
            case YearMark::predicted_ovulation:
                fill = ui::rgba(colourYellow);
                break;
            case YearMark::predicted_fertile:
                fill = ui::rgba(colourOlive);
                break;
            case YearMark::none:
                break;
            }
            sq->fill = Paint::solid(fill);
            sq->name = "day mark";
        }
        if (d.today) {
            ShapePtr mark;
            if (m_theme50) {
                mark = Display::newPolygon(g.get(), 0, 0, {{0, 0}, {20, 0}, {0, 20}});
                mark->x = right - 10;
                mark->y = y;
                mark->xScale = u;
                mark->fill = Paint::solid(ui::rgba(colourCyan));
            } else {
                mark = Display::newCircle(g.get(), right - 12, y, 15);
                mark->yScale = 1.3;
                mark->fill = Paint::solid({0, 255, 0, 150});
            }
            mark->name = "today";
        }
        Rgba colour = m_theme50 ? arrows : m_plain;
        if (!m_theme50)
            if (auto c2 = classic_colour(d.mark))
                colour = *c2;
        TextPtr t = bold_text(g.get(), core::numbersToLang(d.day), 16 * fr, colour);
        t->anchorX = 1;
        t->x = right;
        t->y = y;
        if (m_theme50) {
            t->xScale = u;
        } else {
            t->xScale = 0.8;
            t->yScale = 1.5;
        }
        t->name = "day";
    }
}

// ---- Touch, keys, system ------------------------------------------------------

bool LandscapeScene::screen_touch(const TouchEvent& e) {
    if (e.phase != TouchPhase::ended || !view())
        return true;
    // The title bar runs along the top of the turned view; a touch that
    // ends within one and a half of its thickness changes the year, to the
    // next one in the half of the bar that shows the next year.
    const Point turned = to_turned(e.x, e.y);
    if (turned.y < 1.5 * m_bar_bottom)
        change_year(turned.x > app::state()._H / 2 ? +1 : -1);
    return true;
}

void LandscapeScene::change_year(int by) {
    core::audiotap();
    app::state().showyear_land = m_year + by;
    removeall();
    Runtime::get().perform_with_delay(1, while_alive([](const Event&) {
                                          app::director().changeScene({core::scenes::landscape,
                                                                       app::SceneEffect::none,
                                                                       app::SceneMark::reload});
                                      }));
}

void LandscapeScene::on_remove(app::RemoveReason) {
    remove_own_listeners();
    native::setKeyboardFocus(nullptr);
}

bool LandscapeScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "menu") {
        gotoscene(core::scenes::prefs);
        return true;
    }
    if (key == "back") {
        ask_before_leaving(*this, [this] { leave_app(); });
        return true;
    }
    return false;
}

void LandscapeScene::leave_app() {
    native::setActivityIndicator(native::Indicator::on);
    remove_listeners();
    exit_app();
}

void LandscapeScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        app::shell_host().dowhenappexit();
    } else if (type == "applicationResume") {
        if (app::shell_host().shouldShowPasswordScreen(scene_name())) {
            // Every listener goes, the turns of the device too: from here on
            // the lock screen alone decides which scene follows.
            removeall();
            app::director().changeScene(core::scenes::getpassword);
        }
    }
}

} // namespace calendar
