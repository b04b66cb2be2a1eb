/*
 * The description of the day cells of a month page (see daycells.h). A page
 * reads the rows it shows with a few queries (the period and pregnancy marks
 * of the diary, the day entries and intercourse entries of the month) and
 * answers each day's questions from them, with the same answers as the core
 * library's day queries (`db_istodayinperiod`, `db_ifset`, `db_getvalue`,
 * `db_ifpregnant`, ...), which would ask the database some twenty times a day.
 */
#include "calendar/daycells.h"

#include "app/state.h"
#include "calendar/drawing.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/moon.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "platform/device/files.h"
#include "platform/render/render.h"
#include "ui/kit.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace calendar {

namespace {

// Reads a text as a number; nothing when it does not start with one.
std::optional<double> as_number(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// The heart picture by the day's intercourse entries (theme 50, classic).
std::pair<std::string, std::string> heart_images(bool all_protected, bool all_orgasm, bool several) {
    if (all_protected) {
        if (all_orgasm)
            return several ? std::pair{"action_heart_multi_prot_o.png", "action_heart_prot_multi.png"}
                           : std::pair{"action_heart_prot_o.png", "action_heart_prot.png"};
        return several ? std::pair{"action_heart_prot_multi.png", "action_heart_prot_multi.png"}
                       : std::pair{"action_heart_prot.png", "action_heart_prot.png"};
    }
    if (all_orgasm)
        return several ? std::pair{"action_heart_multi_o.png", "action_heart_multi.png"}
                       : std::pair{"action_heart_o.png", "action_heart.png"};
    return several ? std::pair{"action_heart_multi.png", "action_heart_multi.png"}
                   : std::pair{"action_heart.png", "action_heart.png"};
}

std::string mood_image(const std::string& value) {
    const double v = as_number(value).value_or(0);
    if (v > 67)
        return "mood_red.png";
    if (v > 33)
        return "mood_yellow.png";
    return "mood_green.png";
}

std::string mucus_letter(const std::string& value) {
    if (value == "1")
        return "D";
    if (value == "2")
        return "S";
    if (value == "3")
        return "C";
    if (value == "4")
        return "W";
    if (value == "5")
        return "E";
    return "";
}

// The rows of the diary that one month page shows, read with a few queries.
// Each question is answered as the core library's query of the same name
// answers it for one day.
class MonthDiary {
  public:
    MonthDiary(int year, int month, std::shared_ptr<const DiaryMarks> marks)
        : m_marks(marks ? std::move(marks) : std::make_shared<const DiaryMarks>(read_diary_marks())),
          m_starts(m_marks->starts), m_ends(m_marks->ends), m_preg_starts(m_marks->preg_starts),
          m_preg_ends(m_marks->preg_ends) {
        const std::string& user = core::prefs().actuserid;
        const std::string first = core::date_to_string(year, month, 1);
        const std::string last = core::date_to_string(year, month, 31);
        auto& db = core::db();
        // The day entries of the month, oldest first, so that the first
        // entry of a kind on a day is the one whose value counts.
        auto days =
            db.prepare("SELECT day, kind, value FROM data WHERE userid = ? AND kind IN (?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?) AND day >= ? AND day <= ? ORDER BY id");
        days.bind_all({user, core::keys::sp, core::keys::ep, core::keys::pr, core::keys::pe, core::keys::tp,
                       core::keys::bf, core::keys::we, core::keys::ba, core::keys::cm, core::keys::ov,
                       core::keys::pt, core::keys::ce, core::keys::sy, core::keys::no, core::keys::mo, first,
                       last});
        while (days.step()) {
            std::optional<std::string> value;
            if (!days.column_is_null(2))
                value = days.text(2);
            m_values.emplace(std::pair{days.text(0), days.text(1)}, std::move(value));
        }
        auto sex = db.prepare("SELECT day, protected, orgasm FROM multisex WHERE userid = ? AND day >= ? AND "
                              "day <= ?");
        sex.bind_all({user, first, last});
        while (sex.step())
            m_intercourse[sex.text(0)].push_back({sex.text(1), sex.text(2)});
        list_photos(first.substr(0, 8));
    }

    // core::fileexists of the day's photo "Images/dphoto-DAY.jpg". The
    // folder is listed once for the month; only a name found in it is
    // tested file by file, so a month without photos opens no file.
    bool has_photo(const std::string& day) const {
        const std::string name = "dphoto-" + day + ".jpg";
        if (m_photos_listed && !m_photos.count(name))
            return false;
        return core::fileexists("Images/" + name);
    }

    // db_ifset
    bool is_set(const std::string& day, const char* kind) const { return m_values.count({day, kind}) > 0; }
    // db_getvalue with a fallback: the value of the first entry, the
    // fallback when there is none or it is NULL.
    std::string value(const std::string& day, const char* kind, const std::string& fallback = "") const {
        auto it = m_values.find({day, kind});
        return it != m_values.end() && it->second ? *it->second : fallback;
    }
    // The protected and orgasm columns of the day's intercourse entries.
    const std::vector<std::pair<std::string, std::string>>* intercourse(const std::string& day) const {
        auto it = m_intercourse.find(day);
        return it == m_intercourse.end() ? nullptr : &it->second;
    }

    // db_istodayinperiod: the nearest mark on or before the day (on one day
    // the end) is a start, and the nearest on or after it (on one day the
    // start) an end.
    bool in_period(const std::string& day) const {
        auto before = mark_on_or_before(day);
        if (!before || before->second != 0)
            return false;
        auto after = mark_on_or_after(day);
        return after && after->second == 1;
    }
    // db_islastfromtodayendperiod
    bool last_end_a_cycle_after(const std::string& day, const std::string& period_start) const {
        auto before = mark_on_or_before(day);
        return before && before->second == 1 &&
               core::day_difference(period_start, before->first) >= core::effective_cyclelength();
    }
    // db_ifpregnant: the latest pregnancy start on or before the day has no
    // pregnancy end after it up to the day.
    bool pregnant(const std::string& day) const {
        const std::string start = latest_on_or_before(m_preg_starts, day);
        if (start.empty())
            return false;
        auto end = std::upper_bound(m_preg_ends.begin(), m_preg_ends.end(), start);
        return end == m_preg_ends.end() || *end > day;
    }
    // db_getlastperiod(day, 1): the latest start on or before the day,
    // unless the latest pregnancy end of the diary lies between it and the day.
    std::string last_period(const std::string& day) const {
        std::string start = latest_on_or_before(m_starts, day);
        const std::string end = m_preg_ends.empty() ? std::string() : m_preg_ends.back();
        if (!end.empty() && !start.empty() && start <= end && end <= day)
            start.clear();
        return start;
    }

  private:
    using Mark = std::pair<std::string, int>; // day, 0 start or 1 end

    // The names in "Images" of the month's photos ("dphoto-" and the
    // month's day keys). A folder that cannot be listed for another reason
    // than its absence leaves every day to the test of its own file.
    void list_photos(const std::string& month_prefix) {
        const std::string path = platform::path_for_file("Images", platform::Folder::Documents);
        if (path.empty())
            return;
        const std::string prefix = "dphoto-" + month_prefix;
        std::error_code ec;
        std::filesystem::directory_iterator it(path, ec);
        if (ec) {
            m_photos_listed = ec == std::errc::no_such_file_or_directory;
            return;
        }
        for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (ec)
                return;
            std::string name = it->path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0)
                m_photos.insert(std::move(name));
        }
        m_photos_listed = !ec;
    }

    static std::string latest_on_or_before(const std::vector<std::string>& days, const std::string& day) {
        auto it = std::upper_bound(days.begin(), days.end(), day);
        return it == days.begin() ? std::string() : *std::prev(it);
    }
    static std::optional<std::string> earliest_on_or_after(const std::vector<std::string>& days,
                                                           const std::string& day) {
        auto it = std::lower_bound(days.begin(), days.end(), day);
        return it == days.end() ? std::nullopt : std::optional<std::string>(*it);
    }
    std::optional<Mark> mark_on_or_before(const std::string& day) const {
        const std::string start = latest_on_or_before(m_starts, day);
        const std::string end = latest_on_or_before(m_ends, day);
        if (!end.empty() && (start.empty() || end >= start))
            return Mark{end, 1};
        if (!start.empty())
            return Mark{start, 0};
        return std::nullopt;
    }
    std::optional<Mark> mark_on_or_after(const std::string& day) const {
        const auto start = earliest_on_or_after(m_starts, day);
        const auto end = earliest_on_or_after(m_ends, day);
        if (start && (!end || *start <= *end))
            return Mark{*start, 0};
        if (end)
            return Mark{*end, 1};
        return std::nullopt;
    }

    // Period and pregnancy marks of the whole diary: a day's answers depend
    // on the nearest marks around it, wherever they lie.
    std::shared_ptr<const DiaryMarks> m_marks;
    const std::vector<std::string>&m_starts, &m_ends, &m_preg_starts, &m_preg_ends;
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> m_values;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_intercourse;
    std::set<std::string> m_photos;
    bool m_photos_listed = false;
};

void describe_day(CellInfo& cell, int year, int month, const std::string& S, const PageContext& ctx,
                  CellRun& run, int& periodShown, const MonthDiary& diary) {
    const core::Prefs& p = core::prefs();
    const std::string& K = cell.key;
    const std::string& T = ctx.today_s;

    // Contraceptive ring.
    if (p.nuvaring == "1" && !p.nuvaringdate.empty() && p.nuvaringdate <= K) {
        const std::string r = core::calc_actdaynuva(p.nuvaringdate, K);
        if (r == "in" || r == "out")
            cell.marks.push_back(
                {"ring", "nuvaring_in.png", r == "in" ? "nuvaring_in.png" : "nuvaring_out.png", "", r});
    }
    if (diary.in_period(K)) {
        cell.in_period = true;
        periodShown = 1;
    }
    if (cell.rday == 1 && diary.last_end_a_cycle_after(K, S))
        periodShown = 1;
    if (diary.is_set(K, core::keys::sp)) {
        cell.real_start = true;
        periodShown = 0;
    }
    if (diary.is_set(K, core::keys::ep)) {
        cell.period_end = true;
        periodShown = 1;
    }
    const int q = diary.pregnant(K) ? 1 : 0;
    cell.pregnant = q == 1;

    const bool in_range = p.showoldpredicts == "1" || (p.showoldpredicts == "0" && S <= K);
    if ((!S.empty() || q == 1) && in_range) {
        if (q == 0) {
            const std::string cls = core::calc_actdaywhat(S, K, 0, S);
            cell.predicted_class = cls;
            if (cls != "pfe")
                run.fertileRun = 0;
            const bool hidep = p.hideperiod != "0";
            const bool hideo = p.hideovulation != "0";
            const bool gender = p.showgender == "1";
            if (cls == "ppe" && !cell.real_start && !hidep) {
                cell.drawn_class = cls;
                periodShown = 0;
            } else if (cls == "ppr" && periodShown == 0 && !hidep) {
                cell.drawn_class = cls;
            } else if (cls == "pov" && !hideo) {
                cell.drawn_class = cls;
                if (gender)
                    cell.marks.push_back({"male", "male.png", "male.png", "", ""});
            } else if (cls == "pfe" && !hideo) {
                cell.drawn_class = cls;
                if (gender) {
                    ++run.fertileRun;
                    if (run.fertileRun <= 4)
                        cell.marks.push_back({"female", "female.png", "female.png", "", ""});
                    else
                        cell.marks.push_back({"male", "male.png", "male.png", "", ""});
                }
            }
        } else {
            if (!ctx.dueDateKey.empty() && K == ctx.dueDateKey) {
                cell.due_date = true;
                cell.marks.push_back({"duedate", "day_babymodewhite.png", "day_babymodeblack2.png", "", ""});
            }
            if (K <= T)
                cell.preg_wedge = true;
        }
    }

    // Flow bar.
    const std::string bf = diary.value(K, core::keys::bf);
    if (!bf.empty()) {
        double v = as_number(bf).value_or(0);
        if (v < 0.1)
            v = 0.1;
        cell.flow = std::min(v, 100.0) / 100.0;
    }

    // The marks of the day's entries, in drawing order.
    if (diary.is_set(K, core::keys::tp))
        cell.marks.push_back({"pill", "pill.png", "pill.png", "", ""});
    if (diary.has_photo(K))
        cell.marks.push_back({"photo", "photo.png", "photo.png", "", ""});
    const std::string we = diary.value(K, core::keys::we);
    if (!we.empty())
        cell.marks.push_back({"weight", "", "", core::numbersToLang(weight_text(we, p.weight)), we});
    const std::string ba = diary.value(K, core::keys::ba);
    if (!ba.empty())
        cell.marks.push_back(
            {"temp", "", "", core::numbersToLang(temperature_text(ba, p.temperature, ctx.theme50)), ba});
    if (diary.is_set(K, core::keys::cm)) {
        const std::string cm = diary.value(K, core::keys::cm);
        cell.marks.push_back({"mucus", "", "", mucus_letter(cm), cm});
    }
    {
        if (const auto* rows = diary.intercourse(K)) {
            bool all_protected = true, all_orgasm = true;
            for (const auto& [prot, orgasm] : *rows) {
                if (prot != "1" && prot != "p")
                    all_protected = false;
                if (orgasm != "1")
                    all_orgasm = false;
            }
            auto [modern, classic] = heart_images(all_protected, all_orgasm, rows->size() > 1);
            cell.marks.push_back({"heart", modern, classic, "", std::to_string(rows->size())});
        }
    }
    if (diary.is_set(K, core::keys::ov)) {
        const std::string v = diary.value(K, core::keys::ov);
        const std::string classic =
            v.empty() ? "day_ovulation.png" : (v == "1" ? "day_ovulation_hf.png" : "day_ovulation_neg.png");
        cell.marks.push_back({"ovulation", "day_ovulation.png", classic, "", v});
    }
    if (diary.is_set(K, core::keys::pt)) {
        const std::string v = diary.value(K, core::keys::pt);
        cell.marks.push_back(
            {"ptest", "p_test.png", v == "1" ? "ptest_negative.png" : "ptest_positive.png", "", v});
    }
    if (diary.is_set(K, core::keys::ce))
        cell.marks.push_back({"cervix", "cervix_icon.png", "day_cervix_on.png", "",
                              diary.value(K, core::keys::ce, "0*0*0*0")});
    if (diary.is_set(K, core::keys::pr))
        cell.marks.push_back({"pregstart", "day_babymodewhite.png", "day_babymodered.png", "", ""});
    if (diary.is_set(K, core::keys::pe))
        cell.marks.push_back({"pregend", "day_babymodewhite.png", "day_babymodegreen.png", "", ""});
    if (diary.is_set(K, core::keys::sy))
        cell.marks.push_back({"symptoms", "symptoms_icon.png", "symptoms2.png", "", ""});
    if (diary.is_set(K, core::keys::no))
        cell.marks.push_back({"note", "note.png", "note.png", "", ""});
    if (p.showmoon == 1) {
        const std::string phase = core::moonAge(cell.rday, month, year);
        cell.marks.push_back({"moon", phase, phase, "", phase});
    }
    const std::string mo = diary.value(K, core::keys::mo);
    if (!mo.empty()) {
        const std::string img = mood_image(mo);
        cell.marks.push_back({"mood", img, img, "", mo});
    }

    // Cycle-day number.
    if (p.showcycledays == "1" && q == 0) {
        const std::string P0 = diary.last_period(K);
        if (!P0.empty() && !ctx.l_lastp.empty() && ctx.l_lastrealp <= K) {
            const int C = core::effective_cyclelength();
            const std::string predicted_end = core::add_days(P0, C - 1);
            const std::string E =
                core::day_to_dayts(predicted_end) > core::day_to_dayts(T) ? predicted_end : T;
            if (core::day_to_dayts(K) <= core::day_to_dayts(E))
                cell.cycle_day = core::calc_cycleday(P0, K);
        }
    }
}

// Holds one read transaction while a page asks its questions, so that the
// queries of a page share one lock of the database file and see one state
// of it.
class ReadTransaction {
  public:
    ReadTransaction() {
        auto& db = core::db();
        if (db.is_open() && sqlite3_get_autocommit(db.handle()))
            m_open = db.exec("BEGIN");
    }
    ~ReadTransaction() {
        if (m_open)
            core::db().exec("COMMIT");
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

  private:
    bool m_open = false;
};

} // namespace

DiaryMarks read_diary_marks() {
    DiaryMarks marks;
    auto st = core::db().prepare("SELECT day, kind FROM data WHERE userid = ? AND kind IN (?, ?, ?, ?) AND "
                                 "day IS NOT NULL ORDER BY day");
    st.bind_all({core::prefs().actuserid, core::keys::sp, core::keys::ep, core::keys::pr, core::keys::pe});
    while (st.step()) {
        const std::string kind = st.text(1);
        (kind == core::keys::sp   ? marks.starts
         : kind == core::keys::ep ? marks.ends
         : kind == core::keys::pr ? marks.preg_starts
                                  : marks.preg_ends)
            .push_back(st.text(0));
    }
    return marks;
}

int weekday_of(int year, int month, int day) {
    // Sakamoto's method on the proleptic Gregorian calendar.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    const int w = (year + year / 4 - year / 100 + year / 400 + t[(month + 11) % 12] + day) % 7;
    return (w + 7) % 7;
}

std::string weight_text(const std::string& stored, const std::string& unit) {
    const auto pounds = as_number(stored);
    if (!pounds)
        return stored;
    if (unit == "1")
        return fixed(*pounds * 0.45359237, 1) + " kg";
    if (unit == "0") {
        const std::string first = stored.substr(0, stored.find(' '));
        return fixed(as_number(first).value_or(*pounds), 1) + " lb";
    }
    const long long whole = static_cast<long long>(*pounds);
    return std::to_string(whole / 14) + " st " + std::to_string(whole % 14) + " lb";
}

std::string temperature_text(const std::string& stored, const std::string& unit, bool theme50) {
    const auto f = as_number(stored);
    std::string celsius;
    if (f)
        celsius = fixed((*f - 32) * 0.5555555555555556, unit == "1" ? 2 : 1);
    else
        celsius = stored;
    if (theme50) {
        if (unit != "0")
            return celsius + "°";
        return (f ? fixed(*f, 1) : stored) + "°";
    }
    if (unit != "0")
        return celsius + " c";
    return stored + " F";
}

std::vector<CellInfo> describe_page(int year, int month, const PageContext& ctx, CellRun& run) {
    const core::Prefs& p = core::prefs();
    ReadTransaction transaction;
    const std::string S = p.showoldpredicts == "1"
                              ? core::db_getlastperiod(core::date_to_string(year, month, 31))
                              : core::db_getlastperiod("");
    const int D = core::get_days_in_month(month, year);
    const int w = weekday_of(year, month, 1);
    const int B = core::blank_days(std::to_string(w));
    const std::optional<MonthDiary> diary =
        ctx.plain ? std::nullopt : std::optional<MonthDiary>(std::in_place, year, month, ctx.marks);
    int periodShown = 0;
    std::vector<CellInfo> cells;
    cells.reserve(42);
    for (int n = 1; n <= 42; ++n) {
        CellInfo cell;
        cell.cday = n;
        const int d = n - B;
        cell.rday = (d >= 1 && d <= D) ? d : 0;
        if (cell.rday != 0) {
            cell.key = core::date_to_string(year, month, cell.rday);
            cell.today = cell.key == ctx.today_s;
            if (!ctx.plain)
                describe_day(cell, year, month, S, ctx, run, periodShown, *diary);
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

} // namespace calendar

// ---- Drawing ----------------------------------------------------------------------

namespace calendar {

using namespace platform;

CellColours cell_colours(bool theme50) {
    CellColours r;
    const Rgba white{255, 255, 255, 190};
    if (!theme50) {
        r = {white, white,          white,          white, white, white, white, white, white, white,
             white, {0, 0, 0, 255}, {0, 0, 0, 255}, white, white, white, white, white, white};
        return r;
    }
    using namespace core::palette;
    r.bg = ui::rgba(colourWhite);
    r.dayButtonBGColour = ui::rgba(colourLightGrey);
    r.todayDateText = ui::rgba(colourDarkBrown);
    r.todayCellBG = ui::rgba(colourCyan);
    r.periodRealStart = Rgba{double(colourPeach.r), colourPeach.g * 0.8, colourPeach.b * 0.8, 255};
    r.periodStart = ui::rgba(colourPeach);
    r.periodStartTrans = with_alpha(ui::rgba(colourPeach), 64);
    r.periodFull = ui::rgba(colourLightBrown);
    r.ovuStart = ui::rgba(colourOlive);
    r.ovuFull = ui::rgba(colourYellow);
    r.bloodflow = ui::rgba(colourPink);
    r.nuvaOut = ui::rgba(colourPink);
    r.pregDueDate = ui::rgba(colourBlack);
    r.pregStart = ui::rgba(colourGreen);
    r.todayIcons = ui::rgba(colourDarkBlue);
    r.dailyIconsDefault = ui::rgba(colourBlue);
    r.monthRect = ui::rgba(ui::derir().titleRect);
    r.infobar_title = ui::rgba(ui::derir().titleRect);
    r.infobar_reveal_text = ui::rgba(colourDarkestGrey);
    return r;
}

namespace {

// What the steps of drawing one cell share.
struct CellDrawing {
    Group& cell;
    const CellInfo& info;
    const CellStyle& style;
    const CellColours& r;
    double W, H;
    double u;               // the unstretch factor of the screen
    double newScale = 1;    // the classic background picture's scale
    Rgba daily{};           // the flat look's icon colour of this day
    Rgba icon_colour{};     // the colour of the cycle day and the flat texts
    ObjectPtr today_mark{}; // today's corner, kept in front of the fills
    // The classic temperature and weight texts, kept until the day number
    // is drawn so that they can be kept clear of it.
    TextPtr temp_text{}, weight_text{}, mucus_text{};
    // The classic look's mark pictures, kept clear of those texts.
    std::vector<ImagePtr> classic_marks{};
};

// The numbered icon slots of a theme-50 cell, (row fraction, column fraction).
std::vector<std::pair<double, double>> numbered_slots() {
    std::vector<std::pair<double, double>> s = {{0.36, 0.825}, {0.36, 0.5},   {0.36, 0.165}, {0.12, 0.825},
                                                {0.12, 0.5},   {0.12, 0.165}, {-0.12, 0.825}};
    if (core::prefs().showmoon == 0)
        s.push_back({-0.36, 0.825});
    return s;
}

// With a large text factor (tall phones) the day number's line reaches down
// to the middle of the cell, over the temperature and weight texts at their
// usual places. Those texts then move down under the day number, the weight
// under the temperature, and both are scaled down evenly when they would run
// out of the cell at the bottom or the right. A text's ink leaves about a
// quarter of its line box free (below the digits of the day number, above
// the temperature), so the boxes may overlap by that much less a small gap,
// and the texts keep their usual places wherever they are clear.
void fit_below_day_number(const TextObject& number, const TextPtr& temp, const TextPtr& weight, double W,
                          double H) {
    if (!temp && !weight)
        return;
    const double number_bottom = number.y + number.height();
    const double left = temp ? temp->x : weight->x;
    const double room_w = W - left - 2;
    double widest = 0, total_h = 0;
    for (const TextPtr& t : {temp, weight}) {
        if (t) {
            widest = std::max(widest, t->width());
            total_h += t->height();
        }
    }
    auto clear_top = [&](const TextObject& t, double scale) {
        return number_bottom - (number.height() + t.height() * scale) / 4 + 2;
    };
    const TextObject& first = temp ? *temp : *weight;
    if (first.y >= clear_top(first, 1) && (!temp || !weight || weight->y >= temp->y + temp->height()))
        return;
    // Moved, the texts stack from just under the day number to the bottom of
    // the cell.
    double scale = std::min(1.0, room_w / std::max(1.0, widest));
    for (int i = 0; i < 4; ++i) {
        const double top = std::max(first.y, clear_top(first, scale));
        scale = std::min(scale, (H / 2 - 2 - top) / std::max(1.0, total_h));
    }
    double top = std::max(first.y, clear_top(first, scale));
    for (const TextPtr& t : {temp, weight}) {
        if (!t)
            continue;
        if (scale < 1)
            t->xScale = t->yScale = scale;
        t->y = std::max(t->y, top);
        top = t->y + t->height() * scale;
    }
}

// The glyphs' top and bottom of a text in the cell's coordinates.
std::pair<double, double> ink_rows(const TextObject& t) {
    const Bounds ink = text_ink_bounds(t);
    return {t.y + ink.yMin * t.yScale, t.y + ink.yMax * t.yScale};
}

// In the flat look the temperature and weight texts sit in their slots on
// the left edge, between the day number above and the icons of the slot row
// below the centre. Where the glyphs of the three would touch (large text
// factors, Arabic-Indic digits), the two texts move down just under the day
// number, one under the other, and shrink evenly when they would reach the
// icon row; where they are clear they keep their slots.
void fit_flat_texts(const TextObject& number, const TextPtr& temp, const TextPtr& weight, double W,
                    double H) {
    std::vector<TextPtr> texts;
    for (const TextPtr& t : {temp, weight})
        if (t && !t->text().empty())
            texts.push_back(t);
    if (texts.empty())
        return;
    const double gap = 2;
    const double number_bottom = ink_rows(number).second;
    // The icons of the row below the centre reach up to about 0.12 H less
    // half an icon (a tenth of the cell at the usual sizes).
    const double floor_y = 0.12 * H - 0.1 * H - gap;
    auto clear = [&] {
        double top = number_bottom + gap;
        for (const TextPtr& t : texts) {
            if (ink_rows(*t).first < top)
                return false;
            top = ink_rows(*t).second + gap;
        }
        return true;
    };
    if (clear())
        return;
    double total = 0, widest = 0;
    for (const TextPtr& t : texts) {
        auto [top, bottom] = ink_rows(*t);
        total += bottom - top;
        widest = std::max(widest, t->width() * t->xScale);
    }
    const double room_h = floor_y - number_bottom - gap * static_cast<double>(texts.size());
    double f = std::min(1.0, room_h / std::max(1.0, total));
    f = std::min(f, (W * 0.95) / std::max(1.0, widest));
    f = std::max(f, 0.5);
    double top = number_bottom + gap;
    for (const TextPtr& t : texts) {
        t->xScale *= f;
        t->yScale *= f;
        auto [ink_top, ink_bottom] = ink_rows(*t);
        t->y += top - ink_top;
        top += ink_bottom - ink_top + gap;
    }
}

// The cell's background: a grey rectangle in the flat look, the theme's
// cell picture (fainter for a blank cell) in the classic look. It takes the
// cell's touches.
void draw_background(CellDrawing& d) {
    ObjectPtr body;
    if (d.style.theme50) {
        auto bg = Display::newRect(&d.cell, 0, -d.H / 2, d.W, d.H);
        bg->fill = Paint::solid(d.r.dayButtonBGColour);
        body = bg;
    } else {
        const CalendarTheme& t = d.style.theme;
        ImagePtr bg = Display::newImage(&d.cell, t.imageFolder + t.cellImage, Folder::Resource);
        d.newScale = d.H / std::max(1.0, bg->height());
        bg->yScale = d.newScale;
        bg->anchorX = 0;
        bg->x = 0;
        bg->y = 0;
        bg->alpha = d.info.rday == 0 ? t.cellAlpha / 5 : t.cellAlpha;
        body = bg;
    }
    body->isHitTestable = true;
}

// Today's corner: a triangle in the flat look, a frame picture otherwise.
void draw_today(CellDrawing& d) {
    if (!d.info.today || !app::state().todayframe)
        return;
    if (d.style.theme50) {
        const double leg = 2 * d.H / 2.23;
        auto tri = Display::newPolygon(&d.cell, 0, 0, {{0, 0}, {leg, 0}, {0, leg * d.u}});
        // A polygon is placed by the centre of its vertices' box.
        tri->x = leg / 2;
        tri->y = -d.H / 2 + leg * d.u / 2;
        tri->fill = Paint::solid(d.r.todayCellBG);
        d.today_mark = tri;
    } else {
        ImagePtr img = Display::newImage(&d.cell, "graphics/theme0/today.png", Folder::Resource);
        img->anchorX = 0;
        img->anchorY = 1;
        img->xScale = 1.2;
        img->yScale = 1.9;
        img->x = 0;
        img->y = 3;
    }
}

// The fills of the period and the predictions, the pregnancy wedge and the
// flow bar. Both looks name what a fill means, so that a check can find it.
void draw_fills(CellDrawing& d) {
    const bool flat = d.style.theme50;
    const double W = d.W, H = d.H;
    const CellInfo& info = d.info;
    const CellColours& r = d.r;
    auto fill_cell = [&](const Rgba& c, const char* meaning) {
        auto f = Display::newRect(&d.cell, 0, -H / 2, W, H);
        f->fill = Paint::solid(c);
        f->name = meaning;
    };
    auto classic_over = [&](const std::string& file, double alpha, const char* meaning) {
        ImagePtr img = Display::newImage(&d.cell, "graphics/theme0/" + file, Folder::Resource);
        img->anchorX = 0;
        img->x = 0;
        img->y = 0;
        img->xScale = W / std::max(1.0, img->width());
        img->yScale = H / std::max(1.0, img->height());
        img->alpha = alpha;
        img->name = meaning;
    };

    if (info.in_period)
        flat ? fill_cell(r.periodStart, "period") : classic_over("btn_period.png", 0.5, "period");
    if (info.real_start)
        flat ? fill_cell(r.periodRealStart, "period start")
             : classic_over("btn_period.png", 0.6, "period start");
    if (info.period_end)
        flat ? fill_cell(r.periodFull, "period end") : classic_over("btn_period.png", 0.4, "period end");
    const std::string& cls = info.drawn_class;
    if (cls == "ppe" || cls == "ppr") {
        if (flat) {
            const double bh = 0.25 * H;
            auto bar = Display::newRect(&d.cell, 0, H / 2 - bh, W, bh);
            bar->fill = Paint::solid(r.periodStart);
            bar->name = "predicted period";
        } else {
            ImagePtr img = Display::newImage(&d.cell, "graphics/theme0/img_pre_period.png", Folder::Resource);
            img->anchorX = 0;
            img->anchorY = 1;
            img->x = cls == "ppe" ? 12 : 8;
            img->y = H / 2 - 3;
            img->xScale = 0.3;
            img->yScale = (cls == "ppe" ? 0.15 : 0.07) * d.newScale;
            img->alpha = 0.8;
            img->name = "predicted period";
        }
    } else if (cls == "pov") {
        flat ? fill_cell(r.ovuFull, "ovulation") : classic_over("btn_ovulation.png", 0.5, "ovulation");
    } else if (cls == "pfe") {
        flat ? fill_cell(r.ovuStart, "fertile") : classic_over("btn_ovulation.png", 0.2, "fertile");
    }
    if (info.preg_wedge) {
        const double k = (flat ? 1 : d.newScale) * 2;
        auto wedge = Display::newPolygon(&d.cell, 0, 0, {{0, 0}, {8 * k, 7 * k}, {8 * k, 2 * k}, {6 * k, 0}});
        wedge->x = W - 2 - 4 * k;
        wedge->y = -H / 2 + 2 + 3.5 * k;
        wedge->strokeWidth = 2;
        wedge->stroke = flat ? d.daily : Rgba{213, 0, 255, 255};
    }
    if (info.flow) {
        if (flat) {
            const double fh = *info.flow * H;
            auto bar = Display::newRect(&d.cell, 0, H / 2 - fh, 0.33 * W, fh);
            bar->fill = Paint::solid(r.bloodflow);
        } else {
            ImagePtr img = Display::newImageRect(&d.cell, "graphics/theme0/img_period.png", Folder::Resource,
                                                 24, std::max(1.0, (H - 3) * *info.flow));
            img->anchorX = 0;
            img->anchorY = 1;
            img->x = 0;
            img->y = H / 2 - 3;
            tint(*img, r.bloodflow);
        }
    }
}

// A mark of the flat look: in its own slot (the pregnancy marks, the moon,
// the temperature and weight texts) or in the next free numbered slot.
void draw_flat_mark(CellDrawing& d, const CellMark& m, const std::vector<std::pair<double, double>>& slots,
                    std::size_t& next_slot) {
    const double W = d.W, H = d.H, u = d.u;
    const CellColours& r = d.r;
    std::optional<std::pair<double, double>> slot;
    if (m.kind == "duedate" || m.kind == "pregstart" || m.kind == "pregend")
        slot = {-0.38, 0.5};
    else if (m.kind == "moon")
        slot = {-0.38, 0.825};
    else if (m.kind == "temp")
        slot = {-0.18, 0.05};
    else if (m.kind == "weight")
        slot = {-0.06, 0.05};
    else if (next_slot < slots.size())
        slot = slots[next_slot++];
    else
        app::console("no next icon slot");
    const double sx = slot ? slot->second * W : 0;
    const double sy = slot ? slot->first * H : 0;
    ObjectPtr obj;
    if (!m.text.empty() || m.kind == "mucus") {
        const double size = (m.kind == "mucus" ? 20 : 15) * d.style.font_resize * u;
        TextPtr t = bold_text(&d.cell, m.text, size, d.icon_colour);
        if (m.kind != "mucus")
            t->anchorX = 0;
        t->x = sx;
        t->y = sy;
        if (m.kind == "temp")
            d.temp_text = t;
        else if (m.kind == "weight")
            d.weight_text = t;
        obj = t;
    } else {
        const std::string file = m.kind == "moon" ? "graphics/theme50/moonphases/" + m.image + ".png"
                                                  : d.style.theme.iconFolder + "/" + m.image;
        const bool small =
            m.kind == "ring" || m.kind == "duedate" || m.kind == "pregstart" || m.kind == "pregend";
        ImagePtr img = Display::newImage(&d.cell, file, Folder::Resource);
        const double natural = 128 * (small ? 16.0 / 128 / 0.15 : 1);
        const double scale = 0.15 * natural / std::max(1.0, img->height());
        img->xScale = scale * (1 + (1 - u) / 2);
        img->yScale = scale * (1 - (1 - u) / 2);
        img->x = sx;
        img->y = sy;
        Rgba c = d.daily;
        if (m.kind == "male")
            c = ui::rgba(ui::derir().male);
        else if (m.kind == "female")
            c = ui::rgba(ui::derir().female);
        else if (m.kind == "ring")
            c = m.value == "out" ? r.nuvaOut : d.daily;
        else if (m.kind == "duedate")
            c = r.pregDueDate;
        else if (m.kind == "pregstart")
            c = r.pregStart;
        else if (m.kind == "ovulation")
            c = m.value.empty() ? ui::rgba(ui::derir().positiveResult)
                                : (m.value == "1" ? ui::rgba(ui::derir().neutralResult) : d.daily);
        else if (m.kind == "ptest")
            c = m.value == "1" ? d.daily : ui::rgba(ui::derir().positiveResult);
        if (m.kind != "moon")
            tint(*img, c);
        obj = img;
    }
    obj->name = "mark " + m.kind;
    if (!slot)
        obj->isVisible = false;
}

// A mark of the classic look: every kind at its own place in the cell.
void draw_classic_mark(CellDrawing& d, const CellMark& m) {
    const double H = d.H, u = d.u;
    const app::RunState& s = app::state();
    struct Place {
        double x, y, sx, sy;
        char band; // 'b' bottom, 't' top, 'u' upper band, 'l' lower band, 0 none
        bool fix;
    };
    Place pl{48, 0, 0.3, 0.3, 'b', true};
    if (m.kind == "ring")
        pl = {72, -10, 0.4, 0.5, 0, false};
    else if (m.kind == "male")
        pl = {80, 7, 0.5, 0.5, 0, false};
    else if (m.kind == "female")
        pl = {75, 7, 0.7, 0.5, 0, false};
    else if (m.kind == "duedate")
        pl = {48, -73, 0.3, 0.3, 0, false};
    else if (m.kind == "pill")
        pl = {47, 0, 0.3, 0.3, 'b', true};
    else if (m.kind == "photo")
        pl = {0, 0.15 * H, 0.6, 0.5 * d.newScale, 0, false};
    else if (m.kind == "heart")
        pl = {4, 0, 0.9, 0.9, 'b', true};
    else if (m.kind == "ovulation")
        pl = {48, 0, 0.25, 0.27, 'l', true};
    else if (m.kind == "ptest")
        pl = {50, 0, 0.3, 0.5, 'u', true};
    else if (m.kind == "cervix")
        pl = {48, 0, 0.22, 0.25, 'u', true};
    else if (m.kind == "pregstart" || m.kind == "pregend")
        pl = {48, 0, 0.23, 0.25, 't', true};
    else if (m.kind == "symptoms")
        pl = {48, 0, 0.3, 0.3, 't', true};
    else if (m.kind == "note")
        pl = {22, 0, 0.3, 0.3, 'b', true};
    else if (m.kind == "moon")
        pl = {-33 + 40, -H / 2 + 2, 0.1, 0.1 * 0.9, 't', true};
    else if (m.kind == "mood")
        pl = {-17 + 20, 0, 0.2, 0.2, 'b', true};
    if (m.kind == "weight" || m.kind == "temp" || m.kind == "mucus") {
        const double size = (m.kind == "mucus" ? 20 : 18) * d.style.font_resize * u;
        const Rgba c = m.kind == "mucus" ? Rgba{0, 200, 200, 255} : d.style.theme.iconColour;
        TextPtr t = bold_text(&d.cell, m.text, size, c);
        if (m.kind == "mucus")
            place_top_left(t, 85, H / 4 - t->height() - 3);
        else
            place_top_left(t, 7, m.kind == "temp" ? -15 - t->height() / 2 : 0);
        t->name = "mark " + m.kind;
        if (m.kind == "temp")
            d.temp_text = t;
        else if (m.kind == "weight")
            d.weight_text = t;
        else
            d.mucus_text = t;
        return;
    }
    const std::string file =
        m.kind == "moon" ? "graphics/moonphases/" + m.image + ".png" : "graphics/theme0/" + m.classic_image;
    ImagePtr img = Display::newImage(&d.cell, file, Folder::Resource);
    const double fx = pl.fix ? s.fixratio * d.newScale : 1;
    // The classic pictures are scaled as if they had the heights they were
    // drawn for, whatever their files' sizes: the small symbols 40 units,
    // the others 128.
    const bool small =
        m.kind == "heart" || m.kind == "ring" || m.kind == "male" || m.kind == "female" || m.kind == "photo";
    const double unit = (small ? 40.0 : 128.0) / std::max(1.0, img->height());
    img->xScale = pl.sx * unit;
    img->yScale = pl.sy * fx * unit;
    img->anchorX = 0;
    img->anchorY = 0;
    img->x = pl.x;
    img->y = pl.y;
    const double ih = img->height() * img->yScale;
    if (pl.band == 'b')
        img->y = H / 2 - 3 - ih;
    else if (pl.band == 't')
        img->y = -H / 2 + 3;
    else if (pl.band == 'u')
        img->y = -H / 4 + 3;
    else if (pl.band == 'l')
        img->y = H / 4 - 3 - ih;
    if (m.kind == "cervix") {
        const auto parts = core::decodeCommunication(m.value, "*");
        const std::string firm = parts.size() > 2 ? parts[2] : "";
        Rgba c{166, 244, 251, 255};
        if (firm == "1")
            c = {155, 106, 103, 255};
        else if (firm == "2")
            c = {207, 131, 127, 255};
        else if (firm == "3")
            c = {255, 161, 157, 255};
        tint(*img, c);
    }
    img->name = "mark " + m.kind;
    d.classic_marks.push_back(img);
}

// The box of an unturned object of the cell in the cell's coordinates: the
// glyphs of a text, the whole picture of an image.
Bounds in_cell(const DisplayObject& o, const Bounds& b) {
    return {o.x + b.xMin * o.xScale, o.y + b.yMin * o.yScale, o.x + b.xMax * o.xScale,
            o.y + b.yMax * o.yScale};
}
Bounds box_in_cell(const TextObject& t) {
    return in_cell(t, text_ink_bounds(t));
}
Bounds box_in_cell(const ImageObject& i) {
    return in_cell(i, i.local_bounds());
}

bool boxes_meet(const Bounds& a, const Bounds& b) {
    return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > 0.5 &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > 0.5;
}

// The classic look places its marks at fixed points of the cell, and the
// temperature and weight texts run into the column of marks that starts
// about half-way across. A text keeps clear of them: it becomes narrower
// (smaller, from its top-left corner) before a mark to its right, and a mark
// below or above it becomes smaller towards its own band's edge. Neither
// goes below half its size, which always leaves the text readable.
void keep_texts_clear_of_marks(CellDrawing& d) {
    constexpr double gap = 1.5, floor = 0.5;
    for (const TextPtr& t : {d.temp_text, d.weight_text, d.mucus_text}) {
        if (!t || t->text().empty())
            continue;
        const double base = t->xScale;
        for (const ImagePtr& m : d.classic_marks) {
            const Bounds tb = box_in_cell(*t), mb = box_in_cell(*m);
            if (!boxes_meet(tb, mb) || mb.xMin <= tb.xMin + 4)
                continue;
            const double f = std::max(floor * base / t->xScale, (mb.xMin - gap - t->x) / (tb.xMax - t->x));
            if (f < 1) {
                t->xScale *= f;
                t->yScale *= f;
            }
        }
        for (const ImagePtr& m : d.classic_marks) {
            const Bounds tb = box_in_cell(*t), mb = box_in_cell(*m);
            if (!boxes_meet(tb, mb) || mb.height() <= 0)
                continue;
            const bool below = (mb.yMin + mb.yMax) / 2 > (tb.yMin + tb.yMax) / 2;
            const double room = below ? mb.yMax - tb.yMax - gap : tb.yMin - gap - mb.yMin;
            const double f = std::max(floor, room / mb.height());
            m->xScale *= f;
            m->yScale *= f;
            if (below)
                m->y = mb.yMax - (mb.yMax - m->y) * f;
        }
    }
}

// The small marks of the day's entries, in their order.
void draw_marks(CellDrawing& d) {
    const auto slots = numbered_slots();
    std::size_t next_slot = 0;
    for (const CellMark& m : d.info.marks) {
        if (d.style.theme50)
            draw_flat_mark(d, m, slots, next_slot);
        else
            draw_classic_mark(d, m);
    }
}

// The cycle-day number (for a real day) and the day number. A blank cell
// of the flat look shows nothing at all.
void draw_texts(CellDrawing& d) {
    const app::RunState& s = app::state();
    const CellInfo& info = d.info;
    const CalendarTheme& theme = d.style.theme;
    const double W = d.W, H = d.H;
    if (info.rday != 0 && info.cycle_day) {
        TextPtr t =
            bold_text(&d.cell, core::numbersToLang(*info.cycle_day), 17 * d.style.font_resize, d.icon_colour);
        if (d.style.theme50) {
            t->x = 0.5 * W;
            t->y = -0.38 * H;
        } else {
            place_top_left(t, 50 + (*info.cycle_day < 10 ? 5 : 0), -45);
        }
        t->name = "cycle day";
    }

    // The fills of the period and the predictions would hide today's
    // corner mark; it stays on top of them.
    if (d.today_mark)
        d.today_mark->toFront();

    const double size = (s.iphoneXFix ? 20 : 25) * d.style.font_resize;
    if (d.style.theme50) {
        if (info.rday == 0) {
            d.cell.isVisible = false;
            return;
        }
        const Rgba c = (info.today && s.todayframe) ? d.r.todayDateText : theme.dayNumberColour;
        TextPtr t = bold_text(&d.cell, core::numbersToLang(info.rday), size, c);
        t->xScale = t->yScale = 0.85;
        t->x = 0.16 * W;
        t->y = -0.36 * H;
        t->name = "day number";
        fit_flat_texts(*t, d.temp_text, d.weight_text, W, H);
    } else if (info.rday != 0) {
        TextPtr t = bold_text(&d.cell, core::numbersToLang(info.rday), size, theme.dayNumberColour);
        place_top_left(t, 10, -47 * H / 89);
        t->name = "day number";
        fit_below_day_number(*t, d.temp_text, d.weight_text, W, H);
        keep_texts_clear_of_marks(d);
    }
}

} // namespace

GroupPtr draw_day_cell(Group& parent, const CellInfo& info, const CellStyle& style) {
    GroupPtr cell = Display::newGroup(&parent);
    cell->name = "day cell";
    cell->tag["cday"] = info.cday;
    cell->tag["rday"] = info.rday;
    const CellColours& r = style.colours;
    const Rgba daily = info.today ? r.todayIcons : r.dailyIconsDefault;
    CellDrawing d{*cell, info, style, r, style.width, style.height, app::state().unStretchScale};
    d.daily = daily;
    d.icon_colour = style.theme50 ? daily : style.theme.iconColour;
    // The marks' blue is too light for the flat look's period and ovulation
    // fills (the period's and its start's pinks, the end's brown, the
    // ovulation's yellow): the texts on those cells take a deeper shade of
    // it, which stands out from each of them by at least 3:1. On the pale
    // fertile fill the blue itself does.
    const bool filled = info.in_period || info.real_start || info.period_end || info.drawn_class == "pov";
    if (style.theme50 && filled)
        d.icon_colour = Rgba{45, 90, 115, 255};

    draw_background(d);
    draw_today(d);
    if (info.rday != 0) {
        draw_fills(d);
        draw_marks(d);
    }
    draw_texts(d);
    return cell;
}

} // namespace calendar
