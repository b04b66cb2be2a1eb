/*
 * The description of the day cells of a month page (see daycells.h). Every
 * real day asks the core library separately, as the cells are drawn: whether
 * it lies inside a recorded period, its period marks, pregnancy, the
 * prediction class and each kind of day entry.
 */
#include "calendar/daycells.h"

#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/moon.h"
#include "core/state.h"
#include "core/text.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

void describe_day(CellInfo& cell, int year, int month, const std::string& S, const PageContext& ctx,
                  CellRun& run, int& periodShown) {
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
    if (core::db_istodayinperiod(K) == "1") {
        cell.in_period = true;
        periodShown = 1;
    }
    if (cell.rday == 1 && core::db_islastfromtodayendperiod(K, S) == "1")
        periodShown = 1;
    if (core::db_ifset(K, "!sp!") == 1) {
        cell.real_start = true;
        periodShown = 0;
    }
    if (core::db_ifset(K, "!ep!") == 1) {
        cell.period_end = true;
        periodShown = 1;
    }
    const int q = core::db_ifpregnant(K);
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
    const std::string bf = core::db_getvalue(K, "!bf!", "");
    if (!bf.empty()) {
        double v = as_number(bf).value_or(0);
        if (v < 0.1)
            v = 0.1;
        cell.flow = std::min(v, 100.0) / 100.0;
    }

    // The marks of the day's entries, in drawing order.
    if (core::db_ifset(K, "!tp!") == 1)
        cell.marks.push_back({"pill", "pill.png", "pill.png", "", ""});
    if (core::fileexists("Images/dphoto-" + K + ".jpg"))
        cell.marks.push_back({"photo", "photo.png", "photo.png", "", ""});
    const std::string we = core::db_getvalue(K, "!we!", "");
    if (!we.empty())
        cell.marks.push_back({"weight", "", "", core::numbersToLang(weight_text(we, p.weight)), we});
    const std::string ba = core::db_getvalue(K, "!ba!", "");
    if (!ba.empty())
        cell.marks.push_back(
            {"temp", "", "", core::numbersToLang(temperature_text(ba, p.temperature, ctx.theme50)), ba});
    if (core::db_ifset(K, "!cm!") == 1) {
        const std::string cm = core::db_getvalue(K, "!cm!", "");
        cell.marks.push_back({"mucus", "", "", mucus_letter(cm), cm});
    }
    {
        const auto rows = core::db().query(
            "SELECT protected, orgasm FROM multisex WHERE userid = ? AND day = ?", {p.actuserid, K});
        if (!rows.empty()) {
            bool all_protected = true, all_orgasm = true;
            for (const auto& row : rows) {
                auto get = [&](const char* col) {
                    auto it = row.find(col);
                    return it == row.end() ? std::string() : it->second;
                };
                const std::string prot = get("protected");
                if (prot != "1" && prot != "p")
                    all_protected = false;
                if (get("orgasm") != "1")
                    all_orgasm = false;
            }
            auto [modern, classic] = heart_images(all_protected, all_orgasm, rows.size() > 1);
            cell.marks.push_back({"heart", modern, classic, "", std::to_string(rows.size())});
        }
    }
    if (core::db_ifset(K, "!ov!") == 1) {
        const std::string v = core::db_getvalue(K, "!ov!", "");
        const std::string classic =
            v.empty() ? "day_ovulation.png" : (v == "1" ? "day_ovulation_hf.png" : "day_ovulation_neg.png");
        cell.marks.push_back({"ovulation", "day_ovulation.png", classic, "", v});
    }
    if (core::db_ifset(K, "!pt!") == 1) {
        const std::string v = core::db_getvalue(K, "!pt!", "");
        cell.marks.push_back(
            {"ptest", "p_test.png", v == "1" ? "ptest_negative.png" : "ptest_positive.png", "", v});
    }
    if (core::db_ifset(K, "!ce!") == 1)
        cell.marks.push_back(
            {"cervix", "cervix_icon.png", "day_cervix_on.png", "", core::db_getvalue(K, "!ce!", "0*0*0*0")});
    if (core::db_ifset(K, "!pr!") == 1)
        cell.marks.push_back({"pregstart", "day_babymodewhite.png", "day_babymodered.png", "", ""});
    if (core::db_ifset(K, "!pe!") == 1)
        cell.marks.push_back({"pregend", "day_babymodewhite.png", "day_babymodegreen.png", "", ""});
    if (core::db_ifset(K, "!sy!") == 1)
        cell.marks.push_back({"symptoms", "symptoms_icon.png", "symptoms2.png", "", ""});
    if (core::db_ifset(K, "!no!") == 1)
        cell.marks.push_back({"note", "note.png", "note.png", "", ""});
    if (p.showmoon == 1) {
        const std::string phase = core::moonAge(cell.rday, month, year);
        cell.marks.push_back({"moon", phase, phase, "", phase});
    }
    const std::string mo = core::db_getvalue(K, "!mo!", "");
    if (!mo.empty()) {
        const std::string img = mood_image(mo);
        cell.marks.push_back({"mood", img, img, "", mo});
    }

    // Cycle-day number.
    if (p.showcycledays == "1" && q == 0) {
        const std::string P0 = core::db_getlastperiod(K, 1);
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
// many small queries of a page share one lock of the database file instead
// of taking and dropping it for each statement. Nothing is cached: every
// query still reads the stored rows.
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
                describe_day(cell, year, month, S, ctx, run, periodShown);
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

} // namespace calendar
