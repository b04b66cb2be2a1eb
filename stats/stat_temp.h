/*
 * The temperature chart `pelun-stat-temp`: the basal body temperature of
 * the active user on the day chart, with the period, fertile and ovulation
 * bands, a line at the average of the temperatures shown and, under the
 * chart, a one-sentence hint on the trend of the last 30 days. Its buttons
 * lead to the weight chart and rebuild this one; the add button opens the
 * temperature editor for today, which returns here.
 */
#pragma once

#include "core/scenes.h"
#include "stats/chartscene.h"

#include <string>
#include <vector>

namespace stats {

// The hint's sentence and colour.
enum class HintColour { plain, green, blue };
struct TrendHint {
    std::string key; // "lg_ovuTempPrediction1" .. 7; "" for no sentence
    HintColour colour = HintColour::plain;
    bool operator==(const TrendHint&) const = default;
};

// The trend of values in degrees Celsius, oldest first: the differences of
// neighbouring values, cut down to thousandths, record a drop (-0.4 or
// less), a rise (0.4 or more) or, after more than seven calm steps in a
// row, a stable stretch; the last event and the one before it choose the
// sentence.
TrendHint temperature_trend(const std::vector<double>& celsius_oldest_first);

// The whole choice: no sentence when the day chosen in the calendar starts a
// pregnancy; the request for more values with fewer than ten values of the
// last 30 days or none today; else the trend.
TrendHint ovulation_hint(bool chosen_day_starts_pregnancy, const std::vector<double>& celsius_oldest_first,
                         bool today_has_value);

class StatTempScene : public ChartScene {
  public:
    const std::string& hint_text() const { return m_hint_text; }
    const TrendHint& hint() const { return m_hint; }

  protected:
    ChartKind kind() const override { return ChartKind::temperature; }
    std::string title_text() const override;
    std::string title_icon_file() const override { return "temp.png"; }
    std::string picture_file() const override { return "tempchart.jpg"; }
    std::string mail_subject() const override;
    std::string editor_scene() const override { return core::scenes::temp; }
    bool build_extras(platform::Group& view) override;
    void temperature_button() override;
    void weight_button() override;

  private:
    TrendHint m_hint;
    std::string m_hint_text;
};

} // namespace stats
