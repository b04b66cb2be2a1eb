/*
 * What each day cell of a month page shows, worked out from the diary and
 * the predictions of the core library without drawing anything: the day,
 * its fills (recorded period, predicted period, fertile days, ovulation),
 * the pregnancy marks, the flow bar, the cycle-day number and the small
 * marks of the day's entries in the order in which a cell lays them out.
 * The calendar scene draws a page from this description, and the tests
 * check the description against a fixture diary.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace calendar {

// One small mark of a day entry, in drawing order. `image` names the picture
// (without folder) or is empty for a text mark; `text` holds the text of the
// weight, temperature and mucus marks; `tint` names the colour role.
struct CellMark {
    std::string kind;  // "ring", "male", "female", "duedate", "pill", "photo", "weight", "temp",
                       // "mucus", "heart", "ovulation", "ptest", "cervix", "pregstart", "pregend",
                       // "symptoms", "note", "moon", "mood"
    std::string image; // theme-50 picture name, or the moon phase for "moon"
    std::string classic_image;
    std::string text;
    std::string value; // the stored value that chose the picture or tint
};

struct CellInfo {
    int cday = 0;    // 1..42, row by row
    int rday = 0;    // day of the month, 0 for a blank cell
    std::string key; // day key, "" for a blank cell
    bool today = false;
    bool in_period = false;  // strictly between a recorded start and its end
    bool real_start = false; // "!sp!"
    bool period_end = false; // "!ep!"
    bool pregnant = false;
    // The predicted class that is drawn ("ppe", "ppr", "pov", "pfe" or "");
    // `predicted_class` is the class the core library gave, drawn or not.
    std::string drawn_class;
    std::string predicted_class;
    bool due_date = false;
    bool preg_wedge = false;
    std::optional<double> flow; // fraction 0.001..1 of the cell height
    std::optional<int> cycle_day;
    std::vector<CellMark> marks;
};

// The running values that carry from cell to cell while pages are drawn:
// the count of consecutive predicted fertile days (kept across pages).
struct CellRun {
    int fertileRun = 0;
};

// The per-build values that every page reads.
struct PageContext {
    std::string today_s; // today's day key
    std::string l_lastp; // latest period start, without the manual-ovulation shift
    std::string l_lastrealp;
    std::string dueDateKey; // "" unless today lies within a pregnancy
    bool theme50 = false;
    // The theme screenshot shows the theme, not the diary: only the days.
    bool plain = false;
};

// Weekday (0 Sunday .. 6 Saturday) of a date of the Gregorian calendar.
int weekday_of(int year, int month, int day);

// The 42 cells of the month page of year and month.
std::vector<CellInfo> describe_page(int year, int month, const PageContext& context, CellRun& run);

// The texts of the weight and temperature marks.
std::string weight_text(const std::string& stored_pounds, const std::string& unit);
std::string temperature_text(const std::string& stored_fahrenheit, const std::string& unit, bool theme50);

} // namespace calendar
