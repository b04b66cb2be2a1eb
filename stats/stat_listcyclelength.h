/*
 * The cycle history `pelun-stat-listcyclelength`: the active user's cycles
 * as they follow from the recorded period starts. A summary row gives the
 * average cycle with the shortest and longest (with one start only the
 * expected cycle), the running cycle its current day, and every completed
 * cycle its length, newest first; each row carries a bar as long as its
 * days. A cycle that starts in a pregnancy shows as such, and from it on
 * no cycle counts for the shortest and longest. The list can be mailed as
 * plain text.
 */
#pragma once

#include "stats/statscene.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace stats {

struct CycleRow {
    int id = 0; // the row number, 1 the summary
    std::string title;
    std::string subtitle;
    int diffdays = 0; // the days that set the bar
};

struct CycleHistory {
    std::vector<CycleRow> rows; // empty without a period start
    std::string mail;           // the mail body
    // The shortest and longest completed cycle that count; nothing when none does.
    std::optional<int> shortest, longest;
    int average = 0;
};

// The cycle history of the active user as of the day key today.
CycleHistory cycle_history(const std::string& today);

// A day key as the cycle history writes it ("5. Jan 2014"; in languages 3
// and 5 without the full stop), before any blank is put for a leading zero.
std::string cycle_date(const std::string& day);

class StatListCycleLengthScene : public StatScene {
  public:
    const CycleHistory& history() const { return m_history; }
    const ui::tableView::ListPtr& list() const { return m_list; }
    void trashBtnRelease();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& record);

    CycleHistory m_history;
    ui::tableView::ListPtr m_list;
};

} // namespace stats
