/*
 * The status lines of the calendar's info bar for today: the pregnancy day
 * and week with the due date, or the days until the next period and
 * ovulation with the cycle day, or the request to record the last period
 * start. Worked out without drawing, so that the scene and the tests read
 * the same lines.
 */
#pragma once

#include <string>
#include <vector>

namespace calendar {

struct StatusLine {
    char line = 'A';  // 'A' top, 'B' middle, 'C' bottom; 'D' the due date below line A
    std::string key;  // the language key of the wording
    std::string text; // the wording with its numbers filled in
    int value = 0;    // the number the wording was chosen by
};

struct StatusLines {
    enum class Kind { pregnant, cycle, no_start };
    Kind kind = Kind::no_start;
    std::vector<StatusLine> lines; // top to bottom
    std::string dueDateKey;        // set only while pregnant
};

// The lines for today, from the latest period start without the
// manual-ovulation shift (`l_lastp`, "" when none counts).
StatusLines status_lines(const std::string& today_s, const std::string& l_lastp);

// The English ordinal suffix of a day of the month ("st", "nd", "rd", "th").
std::string ordinal_suffix(int day);

} // namespace calendar
