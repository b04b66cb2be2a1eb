/*
 * The mucus editor `pelun-mucus`: the five kinds of cervical mucus as a
 * list; a tap stores the kind and returns to the day screen. It stores
 * nothing on opening.
 */
#pragma once

#include "day/editor_frame.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace day {

// The five kinds of cervical mucus as a list; a tap stores the kind and
// returns to the day screen.
class MucusScene : public EditorScene {
  public:
    struct Row {
        std::string title;
        int id = 0; // the stored value
    };
    const std::vector<Row>& myData() const { return m_data; }
    int marked() const { return m_marked; }
    bool listButtonRelease(const platform::TouchEvent& event);
    void choose_row(int id);
    void trashBtnRelease() override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.85; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    std::vector<Row> m_data;
    int m_marked = 0;
    ui::tableView::ListPtr m_list;
};

} // namespace day
