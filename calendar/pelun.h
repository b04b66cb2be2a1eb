/*
 * The month calendar `pelun`, the app's home screen: five month pages side
 * by side in a strip that follows the finger, each a grid of day cells
 * coloured and marked from the diary and the predictions; below them the
 * row of buttons to the other areas and the info bar with today's status
 * and, while it is touched, the legend. The scene is built anew on every
 * entry; a tap on a day opens the day screen `pelun-chday`.
 */
#pragma once

#include "app/scene.h"
#include "calendar/chooser.h"
#include "calendar/daycells.h"
#include "calendar/detailbar.h"
#include "calendar/drawing.h"
#include "calendar/infobar.h"
#include "community/calendar_news.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace community::news {
struct NewsTarget;
}

namespace calendar {

// The theme values for a theme id ("1" to "19", "50").
CalendarTheme calendar_theme(const std::string& acttheme);
// Four numbers 0 to 255 from a text of eight hexadecimal digits; a missing
// or broken pair counts as 0.
std::vector<int> getdeccol(const std::string& text);

struct PageRecord {
    int month = 1;
    int year = 1970;
    bool drawn = false;
};

class CalendarScene : public app::Scene {
  public:
    ~CalendarScene() override;

    // ---- Touch handling of the pages ------------------------------------
    bool dayCellTouch(const platform::TouchEvent& event);
    void changeMonth(int d);
    void snapPage();
    // Opens the month and year chooser over the calendar.
    void selectCalendar();

    // ---- What tests and the driver look at ------------------------------
    const std::map<int, PageRecord>& monthPages() const { return m_pages; }
    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    int currentValue() const { return m_current; }
    const std::vector<CellInfo>* cells_of(int page) const;
    platform::GroupPtr cell_object(int page, int cday) const;
    const StatusLines& status() const { return m_status; }
    platform::GroupPtr strip() const { return m_strip; }
    double targetX() const { return m_target_x; }
    double flick() const { return m_flick; }
    bool legend_shown() const { return m_legend != nullptr; }
    platform::ObjectPtr info_bar() const { return m_bar; }
    const CalendarTheme& theme_values() const { return m_theme; }
    double row_centre(int r) const { return (m_row_height + m_row_gap) * r + m_grid_top + m_row_shift; }
    double cell_left(int page, int column) const;
    double cell_width() const { return m_cell_w; }
    double row_height() const { return m_row_height; }
    static bool appFullyLoaded() { return s_fully_loaded; }
    const MonthChooser& chooser() const { return m_chooser; }
    MonthChooser& chooser() { return m_chooser; }
    platform::GroupPtr pointer_layer() const { return m_pointer_layer; }
    DetailBar* detail_bar() const { return m_detail.get(); }
    // The news fields of this build; null once the scene was removed.
    std::shared_ptr<community::news::NewsTarget> news() const { return m_news; }

    // `showDetailBar` with "news" or "MAS" from the news answer; the mode
    // asked for is kept for the tests.
    void showDetailBar(const std::string& mode);
    const std::string& detail_bar_mode() const { return m_detail_bar_mode; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    void cleanGroups(const platform::GroupPtr& group) override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

  private:
    void set_geometry();
    void draw_background(platform::Group& view);
    void start_preview(platform::Group& view);
    void drawPageHeader(int p);
    void drawDayButtons(int page, bool force);
    void draw_cell(int page, const CellInfo& info, const CellStyle& style, int row, int column);
    void add_page_record(int d);
    void keep_near_pages();
    void draw_month_arrows(platform::Group& view);
    void draw_buttons(platform::Group& view);
    void button_action(const std::string& name);
    void draw_info_bar(platform::Group& view);
    void colour_notch_strips();
    bool legend_touch(const platform::TouchEvent& event);
    void show_legend();
    void on_frame();
    void leave_app();
    void tap_day(const platform::TouchEvent& event, int rday);
    void show_day_details();
    void make_detail_bar(platform::Group& view);
    void remove_own_listeners();
    std::string month_title(int page) const;

    CalendarTheme m_theme;
    bool m_theme50 = false;
    double m_row_gap = 3, m_row_height = 89, m_header_shift = -13, m_row_shift = -8, m_info_shift = -8;
    double m_grid_top = 42, m_cell_w = 108, m_content_w = 768;
    PageContext m_context;
    CellRun m_run;
    StatusLines m_status;

    platform::GroupPtr m_strip, m_pointer_layer, m_chooser_layer;
    // The lowest picture of the background: the follow pointer listens there.
    platform::ObjectPtr m_background;
    MonthChooser m_chooser;
    platform::TextPtr m_title50;
    platform::ObjectPtr m_bar;
    platform::GroupPtr m_legend;
    bool m_legend_closing = false;
    bool m_preview = false;
    platform::TimerId m_legend_timer = 0;
    platform::ListenerId m_bar_touch = 0;
    std::unique_ptr<DetailBar> m_detail;
    double m_bar_top = 0, m_bar_h = 260;

    std::map<int, PageRecord> m_pages;
    int m_min = 0, m_max = 4, m_current = 2;
    std::map<int, std::vector<CellInfo>> m_cell_info;
    std::map<int, std::vector<platform::GroupPtr>> m_cells;
    std::map<int, std::vector<platform::ObjectPtr>> m_headers;
    std::map<int, platform::ObjectPtr> m_titles;
    // The running values each page was first described with.
    std::map<int, CellRun> m_run_before;
    bool m_redrawing = false;

    // Strip motion.
    bool m_touching = false;
    double m_target_x = 0;
    double m_flick = 0;
    std::optional<double> m_prev_frame;
    double m_frame_ms = 0;

    // Touch state.
    double m_press_start = 0;
    std::optional<double> m_last_x;
    double m_move_total = 0;
    // The cell the current touch began on; a release elsewhere, or of a
    // touch that began off the cells (a blank cell, the info bar), is no tap.
    const platform::DisplayObject* m_began_on = nullptr;
    DoubleTap m_double_tap;

    platform::ListenerId m_frame_listener = 0;
    platform::ListenerId m_orientation_listener = 0;

    // The info-bar news of this build. The request's answer holds it weakly,
    // so an answer after the scene was left or rebuilt reaches no view.
    std::shared_ptr<community::news::NewsTarget> m_news;
    std::string m_detail_bar_mode;

    static bool s_fully_loaded;
};

// The address of the community site that the community button opens.
extern std::string community_site;
// Whether the gift button of the rewards service shows in this build.
bool gift_button_shown();

// The back key on the calendar's screens: leaves at once, or after the
// user confirmed it when she asked to be asked. The question is the
// screen's own (Scene::ask): it goes when the screen is left.
void ask_before_leaving(app::Scene& screen, std::function<void()> leave);
// Ends the app from the calendar's screens: the exit work runs, and a
// backup that is due gets a second before the app ends.
void exit_app();

// Registers the calendar scene.
void install();

} // namespace calendar
