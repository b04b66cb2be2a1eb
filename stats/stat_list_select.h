/*
 * The history list's filter `pelun-stat-list-select`: one switch row for
 * each of the fifteen kinds of entries the list shows. A tap flips a row
 * between shown and hidden and stores the choice at once in the active
 * user's "!li!" (the hidden rows as items "N-1*" in row order; no key while
 * every kind shows); a button in the title bar hides or shows every kind,
 * alternating from its own last use. The choice is temporary: the core
 * library's resettempvars deletes it at start, after a user switch, a
 * restore and a reset.
 */
#pragma once

#include "core/scenes.h"
#include "stats/statscene.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace stats {

// The stored form of the filter rows' states (state 0 shown, above 0
// hidden), rows 1 to 15 in order; "" when every kind shows.
std::string filter_value(const std::vector<int>& states);
// The states of rows 1 to 15 from the stored value: the state of the first
// item that carries a row's number, 0 when none does.
std::vector<int> filter_states(const std::string& li);

class StatListSelectScene : public StatScene {
  public:
    const std::vector<int>& states() const { return m_states; }
    const ui::tableView::ListPtr& list() const { return m_list; }

    // A tap on the row at this list position (1 to 15).
    void listButtonRelease(int id);
    // The show/hide-all button.
    void trashBtnRelease();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    std::string parent_scene() const override { return core::scenes::stat_list; }

  private:
    platform::ObjectPtr build_row(const platform::Json& record);
    std::string switch_image(int state) const;
    void store();

    std::vector<int> m_states; // rows 1 to 15 at index 0 to 14
    ui::tableView::ListPtr m_list;
};

} // namespace stats
