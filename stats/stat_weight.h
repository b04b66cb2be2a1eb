/*
 * The weight chart `pelun-stat-weight`: the body weight of the active user
 * on the day chart, in the user's unit (kilograms, pounds or stone), with
 * the period bands and the marks of the day's other entries; it has no
 * fertile or ovulation bands, no average line and no hint. Its buttons lead
 * to the temperature chart and rebuild this one; the add button opens the
 * weight editor for today, which returns here.
 */
#pragma once

#include "core/scenes.h"
#include "stats/chartscene.h"

namespace stats {

class StatWeightScene : public ChartScene {
  protected:
    ChartKind kind() const override { return ChartKind::weight; }
    std::string title_text() const override;
    std::string title_icon_file() const override { return "weight.png"; }
    std::string picture_file() const override { return "weightchart.jpg"; }
    std::string mail_subject() const override;
    std::string editor_scene() const override { return core::scenes::weight; }
    bool build_extras(platform::Group& view) override;
    void temperature_button() override;
    void weight_button() override;
};

} // namespace stats
