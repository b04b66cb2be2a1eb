/*
 * The cervix editor `pelun-cervix`: four rows of segmented choices
 * (position, opening, firmness, feeling), stored together as one text when
 * the editor is left.
 */
#pragma once

#include "day/editor_frame.h"

#include <string>
#include <vector>

namespace day {

// The four rows of segmented choices of the cervix (position, opening,
// firmness, feeling), stored together as one text when the editor is left.
class CervixScene : public EditorScene {
  public:
    // The selected choice of a row (0 to 3), counted from 1; 0 for none.
    int selected(int row) const { return m_sel[row]; }
    // A tap on the cell of a row, both counted from 1.
    void tap_cell(int row, int cell);
    // Builds the stored text from the four rows and writes or deletes the entry.
    // Stores the choices; false when the database refused the write.
    bool segiall();
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1.2; }
    bool has_trash() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void paint_row(int row);
    int m_sel[4] = {0, 0, 0, 0};
    std::vector<platform::ShapePtr> m_cells[4];
    std::vector<platform::TextPtr> m_texts[4];
};

} // namespace day
