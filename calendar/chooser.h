/*
 * Two small features of the month calendar `pelun`. The month and year
 * chooser: a panel over the calendar, opened by a tap on the month title,
 * with a month wheel, a year wheel and three buttons (close, today, the
 * chosen month); each button ends in a rebuild of the calendar, which then
 * shows `showyear` and `showmonth`. The follow pointer: with the per-user
 * setting on, every touch on the calendar's background leaves a pointer
 * picture at the finger that shrinks away at once.
 */
#pragma once

#include "app/scene.h"
#include "platform/display/display.h"
#include "platform/native/picker.h"
#include "ui/picker.h"

#include <functional>
#include <string>
#include <vector>

namespace calendar {

struct DateYMD {
    int year = 1970, month = 1, day = 1;
};

// getCurrentDateYMD: the date of the device clock.
DateYMD getCurrentDateYMD();

// The years of the year wheel: from 2011 on, entry i being the year 2010 + i,
// up to the year after today's and at least up to 2025, so that today's
// year and the next one can always be chosen.
std::vector<int> chooser_years(int today_year);

// What the wheels show: the chosen year and the month's entry number as
// text, "0"-prefixed below 10.
struct PickedMonth {
    int year = 0;
    std::string month;
};

class MonthChooser {
  public:
    // selectCalendar: opens the chooser in the calendar's view and chooser
    // layer. rebuild runs after every button: the calendar's removeall and,
    // 1 ms later, its rebuild.
    void open(platform::Group& view, const platform::GroupPtr& layer, bool theme50, double text_factor,
              std::function<void()> rebuild);
    // getpickervalues: reads both wheels, then removes them.
    PickedMonth getpickervalues();

    // The three buttons' actions.
    void close();
    void today();
    void choose();

    // ---- What tests look at --------------------------------------------------
    bool is_open() const { return m_open; }
    const std::vector<int>& years() const { return m_years; }
    const DateYMD& opened_on() const { return m_today; }
    platform::ObjectPtr panel() const { return m_panel; }
    platform::ObjectPtr close_button() const { return m_close; }
    platform::ObjectPtr today_button() const { return m_today_button; }
    platform::ObjectPtr choose_button() const { return m_choose; }
    // The wheels of the modern look (newPicker) or of the classic look (the
    // platform's picker widget); the other pair is null.
    ui::PickerPtr month_wheel50() const { return m_month50; }
    ui::PickerPtr year_wheel50() const { return m_year50; }
    platform::native::PickerWheelPtr month_wheel() const { return m_month_widget; }
    platform::native::PickerWheelPtr year_wheel() const { return m_year_widget; }

  private:
    platform::ObjectPtr make_button(platform::Group& layer, const std::string& label, double cx, double cy,
                                    std::function<void()> action);
    void finish();

    bool m_open = false;
    bool m_theme50 = false;
    double m_text_factor = 1;
    DateYMD m_today;
    std::vector<int> m_years;
    std::function<void()> m_rebuild;
    platform::ObjectPtr m_panel, m_close, m_today_button, m_choose;
    ui::PickerPtr m_month50, m_year50;
    platform::GroupPtr m_month50_group, m_year50_group;
    platform::native::PickerWheelPtr m_month_widget, m_year_widget;
};

// createpointer: one pointer picture at (x, y), put into the pointer layer
// on top of the calendar view, twice its size, shrinking to a hundredth in
// 400 ms and gone 1000 ms after it was drawn.
platform::ImagePtr createpointer(platform::Group& view, const platform::GroupPtr& layer, double x, double y);

// The follow pointer: with the setting on, every touch that reaches the
// calendar's background leaves a pointer (createpointer) in the screen's
// pointer layer and goes on.
void follow_pointer_on(platform::DisplayObject& background, const app::Scene& screen,
                       const platform::GroupPtr& layer);

} // namespace calendar
