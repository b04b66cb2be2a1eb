/*
 * What each day cell of a month page shows, worked out from the diary and
 * the predictions of the core library without drawing anything: the day,
 * its fills (recorded period, predicted period, fertile days, ovulation),
 * the pregnancy marks, the flow bar, the cycle-day number and the small
 * marks of the day's entries in the order in which a cell lays them out.
 * The tests check the description against a fixture diary.
 *
 * draw_day_cell then draws one cell from its description, in the flat look
 * of theme 50 or the classic look of a picture theme, in a few steps that
 * a reader can follow: the background, today's corner, the fills, the marks
 * and the texts. The month calendar draws its pages with it; any other
 * screen that shows month pages can too.
 */
#pragma once

#include "platform/display/display.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calendar {

// The calendar's theme values of one build.
struct CalendarTheme {
    platform::Rgba backgroundColour{0, 0, 0, 0};
    platform::Rgba titleColour{255, 255, 255, 190};
    platform::Rgba weekdayColour{255, 255, 255, 190};
    platform::Rgba dayNumberColour{255, 255, 255, 190};
    platform::Rgba infoTextColour{255, 255, 255, 190};
    platform::Rgba iconColour{255, 255, 255, 130};
    double cellAlpha = 1;
    double infoBarAlpha = 1;
    std::string imageFolder = "graphics/theme0";
    std::string iconFolder = "graphics/theme0";
    std::string cellImage = "/bg_days.png";
    bool embossedTitle = false;
};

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
// The period and pregnancy marks of the whole diary, each list in day
// order: every month page asks them alike, wherever its month lies.
struct DiaryMarks {
    std::vector<std::string> starts, ends, preg_starts, preg_ends;
};
DiaryMarks read_diary_marks();

struct PageContext {
    // Marks read once for several pages described together, with nothing
    // written in between; without them each page reads its own.
    std::shared_ptr<const DiaryMarks> marks;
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

// ---- Drawing --------------------------------------------------------------

// The colour roles of the cells and the legend. The classic look draws
// them all in white (black for the pregnancy marks); theme 50 takes them
// from the palette.
struct CellColours {
    platform::Rgba dayButtonBGColour, todayCellBG, todayDateText, periodStart, periodRealStart, periodFull,
        periodStartTrans, ovuFull, ovuStart, bloodflow, nuvaOut, pregDueDate, pregStart, todayIcons,
        dailyIconsDefault, monthRect, infobar_title, infobar_reveal_text, bg;
};
CellColours cell_colours(bool theme50);

// What the cells of a page are drawn with.
struct CellStyle {
    bool theme50 = false;
    CalendarTheme theme;
    CellColours colours;
    double width = 108, height = 89; // of one cell
    double font_resize = 1;          // the screen's text-size factor
};

// Draws a cell into a new group of parent, named "day cell", with its left
// edge at x = 0 and its middle at y = 0; the caller places the group and
// takes its touches. A blank cell of the flat look is drawn hidden.
platform::GroupPtr draw_day_cell(platform::Group& parent, const CellInfo& info, const CellStyle& style);

} // namespace calendar
