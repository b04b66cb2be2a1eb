/*
 * The year overview `pelun-landscape`: while the device lies on its side,
 * the twelve months of the year `showyear_land` as small month grids, each
 * day coloured from its recorded period days, ovulation and intercourse
 * marks and from the predictions. A tap in the title bar shows the next or
 * the previous year; turning the device back upright returns to the month
 * calendar `pelun`, which still shows the month it showed before.
 *
 * The scene lays itself out in turned coordinates: the horizontal axis runs
 * along the long side of the screen (`_H`), the vertical one along the short
 * side (`_W`). The platform turns the screen with the device and stretches
 * the upright canvas onto it, so the view maps its turned coordinates onto
 * the canvas by scaling, which gives every turned unit the same size on
 * the glass as a phone that keeps its screen upright and turns the view.
 */
#pragma once

#include "app/scene.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calendar {

// What colours a day of the overview, in the order of precedence of the
// recorded cases; a prediction replaces any recorded case.
enum class YearMark {
    none,
    period_start,        // "!sp!"
    period_end,          // "!ep!"
    old_intercourse,     // the old intercourse flag "!hs!"
    ovulation,           // "!ov!" "" (a confirmed ovulation)
    highly_fertile,      // "!ov!" "1"
    in_period,           // inside a recorded period
    intercourse,         // an intercourse entry (modern look only)
    predicted_period,    // "ppe" or "ppr"
    predicted_ovulation, // "pov"
    predicted_fertile,   // "pfe"
};

struct YearDay {
    int day = 0;
    std::string key;
    int column = 1; // 1..7, in the order of the first weekday
    int row = 1;    // 1..6
    bool today = false;
    YearMark mark = YearMark::none;
};

struct YearMonth {
    int month = 1;
    int blanks = 0; // empty places before the 1st
    std::vector<YearDay> days;
};

// The values the colouring reads, taken once per build.
struct YearContext {
    std::string today_s;
    std::string last_start;      // latest period start with the manual-ovulation rule
    std::string last_real_start; // the same without the rule
    bool theme50 = false;
};

YearContext year_context(bool theme50);
// The mark of one day, asking the core library's day queries.
YearMark year_mark(const std::string& key, const YearContext& context);
// The twelve months of a year with their days and marks, the same as
// year_mark gives for each day, from the diary read once for the year.
std::vector<YearMonth> describe_year(int year, const YearContext& context);

// The listener through which a month calendar opens the overview: a turn of
// the device cancels the one still pending; a turn to either landscape side
// keeps the year shown for the overview and, a frame later, runs open. With
// a guard, neither the listener nor that frame's timer does anything once
// the guard's owner is gone.
platform::ListenerId listen_for_landscape(std::function<void()> open,
                                          std::optional<platform::Guard> guard = std::nullopt);

class LandscapeScene : public app::Scene {
  public:
    ~LandscapeScene() override;

    // ---- What tests and the driver look at ------------------------------
    int shown_year() const { return m_year; }
    const std::vector<YearMonth>& months() const { return m_months; }
    const YearContext& context() const { return m_context; }
    // The lower edge of the title bar, in turned units.
    double bar_bottom() const { return m_bar_bottom; }
    // A screen point in the view's turned coordinates.
    platform::Point to_turned(double x, double y) const;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;
    // The resize that comes with every turn of the device changes nothing here.
    bool rebuilds_on_resize() const override { return false; }

  private:
    void turn_view(platform::Group& view);
    void draw_title_bar(platform::Group& view);
    void draw_month(platform::Group& view, const YearMonth& month, int column, int row);
    bool screen_touch(const platform::TouchEvent& event);
    void change_year(int by);
    void leave_app();
    void remove_own_listeners();
    double text_factor() const { return m_text_factor; }

    int m_year = 1970;
    bool m_theme50 = false;
    double m_text_factor = 1;
    double m_bar_bottom = 101;
    double m_row_height = 200;
    // Text colour of the uncoloured texts of the classic look.
    platform::Rgba m_plain{0, 0, 0, 190};
    YearContext m_context;
    std::vector<YearMonth> m_months;
    platform::ListenerId m_touch_listener = 0;
    platform::ListenerId m_orientation_listener = 0;
};

} // namespace calendar
