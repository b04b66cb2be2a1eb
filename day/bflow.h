/*
 * The bleeding-strength editor `pelun-bflow`: the strength in percent, on a
 * swipe area in the classic look and a slider under theme 50. It stores the
 * shown value as soon as it opens, after every finished change and whenever
 * it is left.
 */
#pragma once

#include "day/editor_frame.h"
#include "ui/slider.h"

#include <memory>
#include <string>

namespace day {

// The bleeding strength in percent: a swipe area in the classic look, a
// slider under theme 50.
class BflowScene : public EditorScene {
  public:
    double value() const { return m_value; }
    // Stores a value as the day's `!bf!`, or deletes the entry for "".
    void updatewert(const std::string& value);
    void trashBtnRelease() override;
    // The touches of the classic swipe area, in content coordinates.
    bool touch(const platform::TouchEvent& event);
    // What the theme-50 slider reports, as a fraction of its travel.
    void slider_moved(double position);
    void slider_released(double position);
    std::string value_text() const;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.938; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show();
    static std::string stored_text(double value);

    double m_value = 50;
    double m_start_y = 0, m_start_value = 50;
    bool m_moved = false;
    platform::TextPtr m_text;
    std::shared_ptr<ui::Slider> m_slider;
};

} // namespace day
