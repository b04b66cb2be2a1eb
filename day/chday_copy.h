/*
 * The older form of the day screen, `pelun-chday copy`, kept beside the live
 * `pelun-chday`. No screen opens it; it answers to its name alone. It lists
 * the rows of one day and acts on taps like the live screen, with what the
 * older form did differently: one fixed classic look on black, the single
 * intercourse flag `!hs!` instead of the intercourse entries, no
 * pregnancy-test and cervix rows, simpler value texts, a title bar without
 * day arrows, no hand-over values for the calendar and no automatic restore
 * on resume.
 */
#pragma once

#include "day/chday.h"

namespace day {

class ChDayCopyScene : public ChDayScene {
  public:
    using ChDayScene::gotocalendar;
    void gotocalendar(app::SceneChange change) override;
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

    // The older screen's text forms of the recorded values.
    static std::string temperature_text(const std::string& stored, const std::string& unit);
    static std::string weight_text(const std::string& stored, const std::string& unit);
    static std::string mood_text(const std::string& stored);
    static std::string bloodflow_text(const std::string& stored);

  protected:
    Look look() const override;
    std::string title() const override { return {}; }
    bool listens_for_resize() const override { return false; }
    void read_rows() override;
    void build_title_controls(platform::Group& view) override;
    void restore_position() override;
    void act(const Row& row) override;
    std::vector<std::string> deleted_kinds() const override;

  private:
    void onCompleteProt(const platform::Event& event);
};

} // namespace day
