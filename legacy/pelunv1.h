/*
 * `pelunv1`, the older of the two earlier month calendars. One month at a
 * time in six rows of seven day cells, a title row with the month arrows
 * and the month/year chooser, the weekday header, the info bar, and the
 * last cells of the bottom row used as buttons (settings, charts, history
 * list, partner e-mail, gift and news). It has only the classic look.
 *
 * No screen opens it by name: a news link "pelun:pelunv1" of the live
 * calendar's info bar does. Every change of month and every return leads
 * to the live calendar `pelun`.
 */
#pragma once

#include "calendar/drawing.h"
#include "legacy/legacy_calendar.h"

#include <map>
#include <vector>

namespace legacy {

class PelunV1Scene : public LegacyCalendar {
  public:
    PelunV1Scene() : LegacyCalendar(Variant::first) {}

    // The cells as drawn, and the button that a cell carries ("" for none).
    const std::vector<calendar::CellInfo>& cells() const { return m_cells; }
    std::string button_of(int cday) const;
    platform::GroupPtr cell_object(int cday) const;
    // The touch handler of every cell.
    bool cell_touch(const platform::TouchEvent& event);

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void start_fullscreen() override;
    void on_preview_started() override;

  private:
    void draw_title_row(platform::Group& view);
    void draw_weekdays(platform::Group& view);
    void draw_grid(platform::Group& view);
    void draw_buttons(platform::Group& view);
    void button_tapped(const std::string& button);

    std::vector<calendar::CellInfo> m_cells;
    std::vector<platform::GroupPtr> m_cell_objects;
    std::map<int, std::string> m_buttons;
    platform::ObjectPtr m_next_arrow;
    platform::ListenerId m_next_listener = 0;

    // Touch state shared by all cells.
    double m_began_time = 0, m_began_x = 0;
    calendar::DoubleTap m_double_tap;
};

} // namespace legacy
