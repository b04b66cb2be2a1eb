/*
 * The temperature editor `pelun-temp`: the basal temperature, always stored
 * in degrees Fahrenheit with two decimals, shown and typed in the user's
 * unit. The swipes, taps, joystick and entry are the number editor's.
 */
#pragma once

#include "day/number_editor.h"

#include <string>

namespace day {

class TempScene : public NumberEditor {
  protected:
    Scale scale() const override;
    std::string start_value() override;
    std::string shown_text(const std::string& held) const override;
    std::string held_of(double value) const override;
    std::string normalised(const std::string& held) const override;
    bool store(const std::string& held) override;

    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.54; }

  private:
    std::string unit_text() const { return m_celsius ? " c" : " F"; }
    bool m_celsius = false;
};

} // namespace day
