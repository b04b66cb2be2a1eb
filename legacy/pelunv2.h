/*
 * `pelunv2`, the second of the two earlier month calendars: a strip of
 * three month pages (previous, shown, next) that follows the finger, in
 * the flat look of theme 50 or the classic look of the picture themes,
 * with the title row and its arrows, the info bar, the detail bar, and a
 * row of buttons below the grid (settings, chart, history, partner
 * e-mail, community, reminders in the simulator, gift).
 *
 * No screen opens it by name: a news link "pelun:pelunv2" does. Every
 * month change, the picker and the return from the background lead to
 * the live calendar `pelun`.
 */
#pragma once

#include "calendar/drawing.h"
#include "legacy/legacy_calendar.h"

#include <map>
#include <vector>

namespace legacy {

class PelunV2Scene : public LegacyCalendar {
  public:
    PelunV2Scene() : LegacyCalendar(Variant::second) {}

    struct MonthPage {
        int month = 1, year = 1970;
    };
    const std::vector<MonthPage>& monthPages() const { return m_pages; }
    // The cells of page 1 to 3 as drawn.
    const std::vector<calendar::CellInfo>& cells(int page) const { return m_cells.at(page); }
    platform::GroupPtr cell_object(int page, int cday) const;
    platform::GroupPtr strip() const { return m_strip; }
    // The bottom buttons by name ("settings", "chart", ...).
    platform::ObjectPtr button(const std::string& name) const;
    double header_height() const { return m_header_h; }

    bool onDayCellTouch(const platform::TouchEvent& event);
    bool onBottomButtonTouch(const platform::TouchEvent& event, const std::string& name);
    // `processCalendarTransition`: snaps the strip and changes the month
    // when it moved half a screen.
    void processCalendarTransition();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void start_fullscreen() override;

  private:
    double page_x(int page) const { return (page - 2) * m_content_w; }
    double row_centre(int row) const { return 100 * row + m_header_h - 15; }
    double cell_left(int page, int column) const {
        return 110 * (column - 1) + page_x(page) + (m_flat ? 6 : 0);
    }
    void drawMonthHeader(platform::Group& view, int page);
    void draw_month_arrows(platform::Group& view);
    void drawDayButtons(int page);
    void draw_bottom_buttons(platform::Group& view);
    bool pressMonthChangeArrow(const platform::TouchEvent& event, int direction);

    std::vector<MonthPage> m_pages;
    std::map<int, std::vector<calendar::CellInfo>> m_cells;
    std::map<int, std::vector<platform::GroupPtr>> m_cell_objects;
    std::map<std::string, platform::ObjectPtr> m_buttons;
    std::map<std::string, platform::ObjectPtr> m_button_icons;
    platform::GroupPtr m_strip;
    double m_header_h = 42;
    double m_cell_w = 108, m_cell_h = 98;
    calendar::CellRun m_run;

    // Touch state.
    double m_press_start = 0, m_start_x = 0, m_start_y = 0;
    std::optional<double> m_last_x;
    double m_drag = 0;
    calendar::DoubleTap m_double_tap;
    platform::TransitionId m_transition = 0;
};

} // namespace legacy
