/*
 * The weight editor `pelun-weight`: the body weight, always stored in
 * pounds, shown and typed in pounds, kilograms or stone. The value is held
 * as text in the form it will be stored in (pounds, or kilograms in the
 * kilogram mode). The swipes, taps, joystick and entry are the number
 * editor's.
 */
#pragma once

#include "day/number_editor.h"

#include <optional>
#include <string>

namespace day {

class WeightScene : public NumberEditor {
  public:
    enum class Unit { pounds, kilograms, stone };

  protected:
    Scale scale() const override;
    std::string start_value() override;
    std::string shown_text(const std::string& held) const override;
    std::string field_text(const std::string& held) const override;
    std::string held_of(double value) const override;
    std::optional<double> typed_value(const std::string& text) const override;
    std::string held_from_typed(const std::string& text, double value) const override;
    bool store(const std::string& held) override;

    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.84; }

  private:
    Unit m_unit = Unit::pounds;
};

} // namespace day
