/*
 * The intercourse entry list `pelun-multisex`: the day's entries; a tap
 * opens one in its editor, the delete zone removes one after a question,
 * and the add control makes a new empty entry for the editor.
 */
#pragma once

#include "core/scenes.h"
#include "day/editor_frame.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace day {

// The intercourse entries of the day as a list: a tap opens an entry in
// its editor, the delete zone removes one after a question, and the add
// control makes a new empty entry for the editor.
class MultisexScene : public EditorScene {
  public:
    enum class Mode { choose, rename, del };
    struct Row {
        std::string id; // the entry id
        std::string title;
        std::string orgasm;
        std::string image;
    };
    const std::vector<Row>& myData() const { return m_data; }
    Mode mode() const { return m_mode; }
    void set_mode(Mode mode) { m_mode = mode; }
    bool listButtonRelease(const platform::TouchEvent& event);
    // What the release of the row at a position (from 1) does.
    void choose_row(int position);
    void add_entry();

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1.13; }
    std::string menu_scene() const override { return core::scenes::chday; }
    bool has_trash() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    std::vector<Row> m_data;
    Mode m_mode = Mode::choose;
    ui::tableView::ListPtr m_list;
};

} // namespace day
