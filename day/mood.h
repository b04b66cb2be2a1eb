/*
 * The mood editor `pelun-mood`: the mood from 0 (best) to 100 (worst),
 * shown as 100 minus the value in percent, with three faces in the classic
 * look and a slider under theme 50. It stores the shown value as soon as it
 * opens, after every finished change and whenever it is left.
 */
#pragma once

#include "day/editor_frame.h"
#include "ui/slider.h"

#include <memory>
#include <string>

namespace day {

// The mood from 0 (best) to 100 (worst), shown as 100 minus the value in
// percent.
class MoodScene : public EditorScene {
  public:
    double value() const { return m_value; }
    void updatewert(const std::string& value);
    void trashBtnRelease() override;
    bool touch(const platform::TouchEvent& event);
    void slider_moved(double position);
    void slider_released(double position);
    std::string value_text() const;
    // The lit face of the classic look: 1 top (bad), 2 middle, 3 bottom (good).
    int lit_face() const { return m_lit; }
    double bar_y() const;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show();
    void paintline(double value);
    void paintcircle(double value);
    static std::string stored_text(double value);

    double m_value = 50;
    double m_start_y = 0, m_start_value = 50;
    int m_lit = 0;
    platform::TextPtr m_text;
    platform::ShapePtr m_bar;
    platform::ShapePtr m_circles[3];
    platform::ImagePtr m_faces[3];
    std::shared_ptr<ui::Slider> m_slider;
};

} // namespace day
