/*
 * The pregnancy-week page `pelun-showpregweek`: the page of an outside
 * pregnancy-information website about the pregnancy week of the shown day,
 * in a web pop-up below a classic title bar. The day screen's
 * pregnancy-week row leads here and hands the week in the params; that row
 * stands only while the switch `showpregweekinfo` is on. A plain request
 * for the same address tells the user when there is no connection.
 */
#pragma once

#include "day/editor_frame.h"

#include <string>

namespace day {

// The page of a pregnancy week: weeks 1 and 2 share one page.
std::string pregweek_url(int week);

// The change that opens the page of that pregnancy week (from 1 on); the
// page reads the week from the change's params.
app::SceneChange open_showpregweek(int week);

class ShowPregWeekScene : public EditorScene {
  public:
    // The page address of this visit.
    const std::string& page_url() const { return m_url; }
    // The pregnancy week the page shows.
    int week() const { return m_week; }
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    // Takes the week from the change that opens the page; a rebuild of the
    // same page, which passes none, keeps it.
    void prepare(const platform::Json& params) override;
    void build_editor(platform::Group& view) override;
    bool has_trash() const override { return false; }
    bool listens_for_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    std::string m_url;
    int m_week = 1;
};

} // namespace day
