/*
 * What the temperature chart and the weight chart screens share around
 * their day chart: the title bar with the mail control (none in the desktop
 * build), the two buttons under the chart that switch between the charts,
 * the add button in today's column while today has no value, and the mail
 * of the chart as a JPEG picture of the area between the title bar and the
 * buttons.
 */
#pragma once

#include "stats/daychart.h"
#include "stats/statscene.h"

#include <memory>
#include <string>

namespace stats {

class ChartScene : public StatScene {
  public:
    const DayChart* chart() const { return m_chart.get(); }
    DayChart* chart() { return m_chart.get(); }
    // Whether today shows a value (else the add button is there).
    bool today_flag() const { return m_today_flag; }

    // The mail control: captures the chart, then opens the composer 1 ms later.
    void trashBtnRelease();
    // The add button: today's value in the editor.
    void add_today();

    // The captured area of the screen (content units).
    static platform::Bounds capture_area();

  protected:
    virtual ChartKind kind() const = 0;
    virtual std::string title_text() const = 0;
    virtual std::string title_icon_file() const = 0;
    virtual std::string picture_file() const = 0;
    virtual std::string mail_subject() const = 0;
    virtual std::string editor_scene() const = 0;
    // What the screen adds under the chart (the temperature's hint); it
    // returns whether today has a value.
    virtual bool build_extras(platform::Group& view) = 0;
    // The two buttons under the chart.
    virtual void temperature_button() = 0;
    virtual void weight_button() = 0;

    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;

    // The y of the buttons under the chart, and the top of the space below them.
    static constexpr double k_buttons_y = 820;
    static constexpr double k_below_buttons = 855;

    // Logs the switch to the other chart (when the analytics client exists).
    void log_switch(const std::string& mode);

  private:
    std::unique_ptr<DayChart> m_chart;
    bool m_today_flag = false;
};

} // namespace stats
