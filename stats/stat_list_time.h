/*
 * The history list's time range `pelun-stat-list-time`: two sets of date
 * wheels (day, month, year) for the first and the last day the list shows.
 * The range is never stored: it lives in `historytimerange_start` and
 * `historytimerange_end` for the app run, each the number 0 or a day key,
 * and the core library's resettempvars sets both to 0. Opening the screen
 * fills an unset end with the oldest entry's day and today; the back button
 * stores what the wheels show, the back key leaves them as they were, and
 * the clear button empties both and opens again on the full span.
 *
 * The day keys are stored as the wheels give them, unchecked: 31 April is
 * kept as it is, and the flat look's month "---" stands for month 00, so a
 * range can take in a whole year.
 */
#pragma once

#include "core/scenes.h"
#include "platform/native/picker.h"
#include "stats/statscene.h"
#include "ui/picker.h"

#include <string>

namespace stats {

// The day key of year, month and day, month and day in two digits; the
// numbers are not checked against the calendar.
std::string range_key(int year, int month, int day);

class StatListTimeScene : public StatScene {
  public:
    // The wheels: year, month and day of one end.
    struct Wheels {
        int year = 0, month = 0, day = 0; // as the wheels show them now
    };
    Wheels start_wheels() const;
    Wheels end_wheels() const;
    // The years of the year wheels.
    int first_year() const { return m_first_year; }
    int last_year() const { return m_last_year; }
    // Turns one end's wheels (tests and the driver turn them by hand).
    void set_wheels(bool start, int year, int month, int day);

    void backBtnRelease() override;
    void trashBtnRelease();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    std::string parent_scene() const override { return core::scenes::stat_list; }
    bool rebuilds_on_resize() const override { return false; }

  private:
    // One wheel in either look.
    struct Wheel {
        platform::native::PickerWheelPtr native;
        ui::PickerPtr modern;
        int index() const;
        void set(int index);
    };
    struct EndWheels {
        Wheel year, month, day;
    };
    void add_end(platform::Group& view, EndWheels& end, double top, const std::string& caption,
                 const std::string& key);
    Wheels read(const EndWheels& end) const;
    void show(EndWheels& end, const std::string& key);

    EndWheels m_start, m_end;
    int m_first_year = 2005, m_last_year = 2005;
    bool m_modern = false;
};

} // namespace stats
