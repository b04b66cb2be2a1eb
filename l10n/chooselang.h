/*
 * The language chooser `pelun-chooselang`: the 30 languages under one
 * heading and, under a second, the row that leads to the help-translate
 * page. Choosing a language stores it for the active user, loads its texts
 * at once and returns to the settings hub, which is then built in the new
 * language.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace l10n {

class ChooseLangScene : public app::Scene {
  public:
    // One row of the list.
    struct Row {
        std::string title;
        std::string category; // the heading it stands under
        int idtask = 0;       // the language number, or 99 for the help-translate row
        int id = 0;           // position in the list, from 1
    };
    static constexpr int k_help_row = 99;

    // Appends a row with the next position.
    void add_data(Row row);
    const std::vector<Row>& myData() const { return m_data; }
    int myDataCounter() const { return m_counter; }

    // The list's release handler: the released row's id selects the row.
    bool listButtonRelease(const platform::TouchEvent& event);
    // What a tap on the row of that position does.
    void choose_row(int id);

    const ui::tableView::ListPtr& list() const { return m_list; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);

    std::vector<Row> m_data;
    int m_counter = 0;
    ui::tableView::ListPtr m_list;
    std::vector<platform::Json> m_order;
};

} // namespace l10n
