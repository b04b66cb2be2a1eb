/*
 * The contraceptive ring schedule `pelun-nuvaring`: the active user switches
 * the schedule on or off and sets the day the ring was last inserted, how
 * long a ring stays in and how many ring-free days follow. The calendar
 * marks the insertion and removal days from these values and the planner
 * reminds of them (while the ring reminder is on in the reminder settings).
 *
 * The switch is stored at each tap; the six wheels only when the user
 * leaves by the back button. The keys' meaning and the ring-day rule are the
 * core library's (`calc_actdaynuva`).
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/picker.h"
#include "ui/picker.h"

#include <string>
#include <vector>

namespace reminders {

// The years the year wheel offers: from 2011 (or an earlier stored year) up
// to next year (or a later stored year), so that today can always be chosen.
std::vector<int> ring_years(int stored_year, int this_year);

// The durations as the wheels show them: a ring-in time split into whole
// years (at most 9, the wheel's last) and days (at most 365), and the
// ring-free days within the wheel's 0 to 99.
struct RingWheels {
    int in_days = 21;
    int in_years = 0;
    int free_days = 7;
};
RingWheels ring_wheels_for(long long nrout, long long nrin);

class NuvaringScene : public app::Scene {
  public:
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

    // The switch, as a tap on it does.
    void toggle();
    // The wheels: 1 year, 2 month, 3 day, 4 ring-in days, 5 ring-in years,
    // 6 ring-free days; entries counted from 1.
    int wheel_entry(int wheel) const;
    void choose(int wheel, int entry);
    int wheel_size(int wheel) const;
    const std::vector<int>& years() const { return m_years; }
    bool switched_on() const { return m_on; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    bool rebuilds_on_resize() const override { return false; }

  private:
    void draw_switch();
    std::vector<std::vector<std::string>> columns() const;

    std::vector<int> m_years;
    bool m_on = false;
    platform::ImagePtr m_switch;
    std::weak_ptr<platform::Group> m_view_group;
    double m_switch_x = 0, m_switch_y = 0;
    std::vector<ui::PickerPtr> m_wheels50;
    std::vector<platform::native::PickerWheelPtr> m_widgets;
};

} // namespace reminders
