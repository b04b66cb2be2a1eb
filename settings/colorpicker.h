/*
 * The colour picker `pelun-colorpicker`: edits one colour part of the
 * individual theme (`colorpart`). A touch on the colour wheel takes the
 * colour shown at that point as red, green and blue, the slider sets the
 * alpha, and every change is stored at once as the part's RRGGBBAA text; a
 * sample over the calendar's background shows the colour as the calendar
 * will. The alpha parts (7 to 10) get a wheel of greys. There is no cancel:
 * what is shown is what is stored.
 */
#pragma once

#include "core/scenes.h"
#include "platform/native/slider.h"
#include "settings/themestate.h"

#include <string>

namespace settings {

class ColorPickerScene : public ColourScreen {
  public:
    ColorPickerScene() : ColourScreen(core::scenes::colorpicker) {}

    struct Working {
        int r = 0, g = 0, b = 0, a = 0;
    };

    const Working& working() const { return m_colour; }
    // The part being edited, as `colorpart` names it, and its key.
    const std::string& part() const { return m_part; }
    std::string key() const;
    // The written form of the working colour ("ff00107f").
    std::string written() const;

    // A touch on the wheel ended at that point of the screen.
    void wheel_touched(double x, double y);
    // The slider moved to v (0 to 100).
    void alpha_changed(double v);
    // The eye: the calendar in the individual theme.
    void preview();

    const platform::native::SliderWidgetPtr& slider() const { return m_slider; }
    const platform::ImagePtr& wheel() const { return m_wheel; }

  protected:
    void prepare(const platform::Json& params) override;
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::colorparts; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    int part_number() const;
    void store();
    void show_sample();

    std::string m_part;
    Working m_colour;
    platform::ShapePtr m_sample;
    platform::native::SliderWidgetPtr m_slider;
    platform::ImagePtr m_wheel;
};

} // namespace settings
