/*
 * The swipe value screens: one big value that the user changes by swiping
 * up and down or by tapping above or below the middle (the value joystick
 * in the theme-50 look), stored at once. SwipeValueScene holds the design;
 * each screen gives its range, its stored form and its texts.
 *
 *   `pelun-cyclelength`   the entered cycle length, 15 to 99 days, with the
 *                         switch between the entered value and the average
 *   `pelun-periodlength`  the entered period length, 1 to 15 days, likewise
 *   `pelun-luthial`       the luteal length: half the cycle or 5 to 25 days
 *   `pelun-startdayweek`  the first weekday of the calendar's weeks
 *
 * The value is stored when the screen opens, at the end of every swipe or
 * tap, at every joystick step and on every way out; while a finger drags it
 * is only shown. A stored value outside the range (a restored backup can
 * hold one) is shown and stored unchanged until the user moves the value,
 * which brings it into the range.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "ui/joystick.h"

#include <memory>
#include <string>

namespace settings {

class SwipeValueScene : public app::Scene {
  public:
    int value() const { return m_value; }
    // The screen's own store operation: sets the mirror, writes the key and
    // shows the value.
    virtual void updatewert(int value) = 0;
    // What the value text shows.
    std::string value_text() const;
    // The touches of the swipe area, in content coordinates.
    bool touch(const platform::TouchEvent& event);
    // A value the joystick reports.
    void joystick_moved(double value);
    const std::shared_ptr<ui::Joystick>& joystick() const { return m_joystick; }

    void onSystemEvent(const platform::Event& event) override;

  protected:
    struct Range {
        int min = 0, max = 0;
        double points_per_step = 50; // finger travel for one step of the value
    };
    virtual Range range() const = 0;
    // The value the screen opens on, read from the store, not clamped.
    virtual int start_value() const = 0;
    // The text of a value while it is shown.
    virtual std::string text_of(int value) const = 0;
    // Controls of a screen beyond the value (the length screens' switch).
    virtual void add_extras(platform::Group&) {}
    // After the first store of the opening.
    virtual void opened() {}
    // The theme-50 icon beside the title, a file of the theme-50 folder.
    virtual std::string icon_file() const = 0;

    void build(platform::Group& view, const platform::Json& params) final;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

    // Shows a text in the value text.
    void show_text(const std::string& text);
    // Sets the current value without storing it.
    void set_value(int value) { m_value = value; }
    int clamped(double value) const;

  private:
    int m_value = 0;
    int m_start_value = 0;
    double m_start_y = 0;
    bool m_moved = false;
    platform::TextPtr m_text;
    std::shared_ptr<ui::Joystick> m_joystick;
};

// What the two length screens differ in.
struct LengthMember {
    const char* title = "";    // language key
    const char* key = "";      // the entered value
    const char* fallback = ""; // its default
    const char* auto_key = ""; // "1" for the average
    int min = 0, max = 0;
    const char* icon = "";
    // Sets the mirror to an entered value.
    void (*set_mirror)(int value) = nullptr;
    // The average of the recorded periods, the value when none counts.
    int (*average)(int fallback) = nullptr;
};

// The cycle and period length screens: the entered value, the switch that
// chooses the average instead and the average under it.
class LengthScene : public SwipeValueScene {
  public:
    explicit LengthScene(const LengthMember& member) : m_member(member) {}
    void updatewert(int value) override;
    // True while the switch chooses the average.
    bool automatic() const;
    // A touch that ends on the switch.
    void switch_released();
    std::string average_text() const;

  protected:
    Range range() const override { return {m_member.min, m_member.max, 50}; }
    int start_value() const override;
    std::string text_of(int value) const override;
    void add_extras(platform::Group& view) override;
    std::string icon_file() const override { return m_member.icon; }
    std::string title() const override;
    void on_remove(app::RemoveReason reason) override;

  private:
    LengthMember m_member;
    platform::TextPtr m_average;
};

class CycleLengthScene : public LengthScene {
  public:
    CycleLengthScene();
};

class PeriodLengthScene : public LengthScene {
  public:
    PeriodLengthScene();
};

// The luteal length: shown values 4 (half the cycle) to 25 days, stored as
// "4" or the shown number plus one.
class LuthialScene : public SwipeValueScene {
  public:
    void updatewert(int value) override;

  protected:
    Range range() const override { return {4, 25, 50}; }
    int start_value() const override;
    std::string text_of(int value) const override;
    void opened() override;
    std::string icon_file() const override { return "list_pref_lutiallength.png"; }
    std::string title() const override;
};

// The first weekday, 0 (Sunday) to 6, half as sensitive to a swipe.
class StartDayWeekScene : public SwipeValueScene {
  public:
    void updatewert(int value) override;

  protected:
    Range range() const override { return {0, 6, 100}; }
    int start_value() const override;
    std::string text_of(int value) const override;
    std::string icon_file() const override { return "list_pref_startdayweek.png"; }
    std::string title() const override;
};

// The stored text of a swipe value as a whole number (halves upward); the
// fallback for a text that is no number.
int stored_whole_number(const std::string& text, int fallback);

} // namespace settings
