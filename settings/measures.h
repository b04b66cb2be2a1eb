/*
 * The units screens. The stored measurements stay in degrees Fahrenheit
 * and pounds whatever the units; the units change only how the screens show
 * and take them.
 *
 *   `pelun-measures`       two wheels, temperature (Fahrenheit, Celsius) and
 *                          weight (pounds, kilograms, stone), read and stored
 *                          only on the way out through the back arrow or the
 *                          back and menu keys
 *   `pelun-measures copy`  the older screen of two toggles that store at
 *                          once; no screen opens it
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/display/clip.h"
#include "platform/native/picker.h"
#include "ui/picker.h"

#include <string>

namespace settings {

class MeasuresScene : public app::Scene {
  public:
    // The selected entry of each wheel, from 1.
    int temperature_entry() const;
    int weight_entry() const;
    // Turns a wheel to an entry (from 1), as a finger would.
    void turn_temperature(int entry);
    void turn_weight(int entry);
    // Reads both wheels, stores the units and removes the wheels.
    void showpickervalues();

    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void remove_wheels();

    // The theme-50 look: framed wheels of the UI kit.
    ui::PickerPtr m_temperature50, m_weight50;
    platform::GroupPtr m_frames50[2];
    // The other looks: the platform's picker wheels.
    platform::native::PickerWheelPtr m_temperature, m_weight;
};

class MeasuresCopyScene : public app::Scene {
  public:
    // A touch that ends on a toggle.
    void toggle_temperature();
    void toggle_weight();
    int temperature_frame() const { return m_temperature ? m_temperature->currentFrame() : 0; }
    int weight_frame() const { return m_weight ? m_weight->currentFrame() : 0; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool listens_for_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::FrameClipPtr m_temperature, m_weight;
};

// The wheel entry of a stored unit: the unit as the rest of the app reads
// it ("0" Fahrenheit, anything else Celsius; "0" pounds, "1" kilograms,
// anything else stone).
int temperature_entry_of(const std::string& unit);
int weight_entry_of(const std::string& unit);

} // namespace settings
