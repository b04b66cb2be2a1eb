/*
 * The user management `pelun-usermanagement`: the list of the people who
 * keep a diary on this device, newest first, with the active one marked.
 * A tap on a row makes that user the active one and opens her calendar;
 * the rename control of a row opens the name editor for her, the delete
 * control (every row but the active user's) asks and then removes her and
 * everything she recorded; the add control opens the name editor for a new
 * user. The settings hub opens the screen and the back ways return there.
 *
 * A touch on a row's control only chooses what the next tap on a row does;
 * the touch goes on to the row, whose tap (the list view's tap rule) then
 * carries the action out 1 ms later.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace users {

class UserManagementScene : public app::Scene {
  public:
    enum class Pending { choose, del, rename };

    struct Row {
        int position = 0; // 1, 2, ... in list order
        std::string id;   // the user's id as stored
        std::string name; // as stored
        bool active = false;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    Pending pending() const { return m_pending; }
    // What a touch on a row's control sets; the tap on the row uses it.
    void set_pending(Pending p) { m_pending = p; }

    // Carries the pending action out on the row at that position.
    void choose_row(int position);
    // The add control's release.
    void add_user();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void read_users();
    platform::ObjectPtr build_row(const platform::Json& row);
    bool list_release(const platform::TouchEvent& event);
    void switch_to(const Row& row);
    void ask_delete(const Row& row);
    void delete_user(const std::string& id);
    void add_title_control(platform::Group& view);

    std::vector<Row> m_rows;
    int m_user_count = 0;
    Pending m_pending = Pending::choose;
    ui::tableView::ListPtr m_list;
};

} // namespace users
