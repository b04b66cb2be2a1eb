/*
 * The symptoms editor `pelun-symptoms`: the list of the symptoms with a
 * level each, stored on every tap, and the stored text of the levels. The
 * rename icon of a row leads to the symptom's rename screen.
 */
#pragma once

#include "day/editor_frame.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace day {

// The stored text of the symptom levels: "id-level*" for every level above
// 0, in ascending order of id.
std::string symptoms_text(const std::vector<int>& levels);
// The level of each symptom id from 1 to count (index 0 is id 1) read from
// a stored text; the first piece of an id counts, a level outside 1 to 3 is 0.
std::vector<int> symptoms_levels(const std::string& stored, int count);

// The list of the symptoms with a level each; every tap stores the levels.
// The rename icon of a row leads to the symptom's rename screen.
class SymptomsScene : public EditorScene {
  public:
    enum class Mode { choose, rename };
    const std::vector<int>& levels() const { return m_levels; }
    Mode mode() const { return m_mode; }
    void set_mode(Mode mode) { m_mode = mode; }
    bool listButtonRelease(const platform::TouchEvent& event);
    // A tap on the row of a symptom id.
    void choose_row(int id);
    void trashBtnRelease() override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.45; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    void changeimg(int id, int level);
    std::vector<int> m_levels;
    Mode m_mode = Mode::choose;
    ui::tableView::ListPtr m_list;
};

} // namespace day
