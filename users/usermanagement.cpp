/*
 * The user management screen (see usermanagement.h).
 */
#include "users/usermanagement.h"
#include "core/scenes.h"
#include "users/username.h"

#include "app/director.h"
#include "app/state.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/device/notifications.h"
#include "platform/native/native.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"
#include "ui/tableview.h"

#include <sqlite3.h>

#include <cmath>

namespace users {

using namespace platform;
using l10n::lg;

namespace {

// Ids compare as numbers: "!au!" may hold "1" while the row says 1.
bool same_id(const std::string& a, const std::string& b) {
    // The values are compared only when both ids parse as numbers; otherwise the texts must match
    // exactly. Two empty ids therefore count as the same.
    const auto x = core::to_number(a);
    const auto y = core::to_number(b);
    return x && y ? *x == *y : a == b;
}

} // namespace

std::string UserManagementScene::title() const {
    return lg("lg_um_usermanag");
}

std::string UserManagementScene::title_icon() const {
    return ui::theme50_folder() + "list_pref_usermanagement.png";
}

// Refills m_rows and m_user_count together from the database. When the query can't be prepared,
// both stay empty and zero, and build still draws the screen with an empty list.
void UserManagementScene::read_users() {
    m_rows.clear();
    m_user_count = 0;
    core::sql::Statement st = core::db().prepare("SELECT id, username FROM users ORDER BY id DESC");
    if (!st)
        return;
    const std::string active = core::prefs().actuserid;
    while (sqlite3_step(st.handle()) == SQLITE_ROW) {
        // Counted before the id filter below, so the number that build reports can be larger than
        // the number of rows shown.
        ++m_user_count;
        const long long id = sqlite3_column_int64(st.handle(), 0);
        // An id of 0 or less gets no row: open_username takes 0 as the sign for a new user, so
        // such a row could not be renamed.
        if (id <= 0)
            continue;
        const unsigned char* name = sqlite3_column_text(st.handle(), 1);
        // The byte count is asked for after the text, so it is the length of the UTF-8 form just
        // fetched. A NULL name gives a null pointer and becomes an empty name below.
        const int bytes = sqlite3_column_bytes(st.handle(), 1);
        Row row;
        // Taken before the push, so it is the row's index plus 1: with two rows already held, the
        // next gets position 3. build_row and choose_row subtract 1 to find it again.
        row.position = static_cast<int>(m_rows.size()) + 1;
        row.id = std::to_string(id);
        row.name =
            name ? std::string(reinterpret_cast<const char*>(name), static_cast<std::size_t>(bytes)) : "";
        row.active = same_id(row.id, active);
        m_rows.push_back(std::move(row));
    }
}

void UserManagementScene::build(Group& view, const Json&) {
    // A rename or delete chosen on an earlier build must not carry over to the rows read now.
    m_pending = Pending::choose;
    read_users();
    if (auto* ga = core::services().googleAnalytics) {
        const std::string n = std::to_string(m_user_count);
        ga->logEvent(
            {{"category", "UserManagement"}, {"label", "NumberOfUsers"}, {"action", n}, {"value", n}});
    }

    const bool modern = ui::is_theme50();
    const std::string folder = modern ? "graphics/theme50/" : "graphics/theme0/";
    ui::tableView::ListOptions options;
    // The list holds positions only. build_row and choose_row look the rest up in m_rows, so
    // m_rows has to stay as it is for as long as this list is shown.
    for (const Row& r : m_rows)
        options.data.push_back({{"id", r.position}});
    options.defaultImage = folder + "listItemBg.png";
    options.over = folder + "listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return list_release(e); };
    // The classic looks keep a strip above the rows for the hint.
    options.top = modern || m_rows.empty() ? 100 : 125;
    options.bottom = 100;
    options.preventCategoryHeaders = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    // Like onRelease, this callback holds the scene's pointer, so the list must not outlive the
    // scene; on_remove lets it go.
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    // Above the page background, under the title bar drawn before.
    if (m_list && m_list->group())
        view.insert(2, m_list->group());

    if (!modern && !m_rows.empty()) {
        TextOptions o;
        o.text = lg("lg_um_rendel");
        o.font = app::state().systemFontBold;
        o.fontSize = 18 * font_resize();
        TextPtr hint = Display::newText(&view, o);
        const Rgba c = ui::rgba(core::theme().listcattext);
        hint->setTextColor(c.r, c.g, c.b, 190);
        // The hint sits at the far end of the line: its right edge is 20 units inside the visible
        // area, or its left edge in a mirrored layout. With the area starting at 0 and 768 wide,
        // it ends at 748.
        const bool rtl = l10n::mirrored_layout();
        hint->anchorX = rtl ? 0 : 1;
        hint->x = rtl ? ui::min_vis_x() + 20 : ui::min_vis_x() + ui::visible_width() - 20;
        hint->y = 112;
        hint->name = "hint";
    }
    add_title_control(view);
}

void UserManagementScene::add_title_control(Group& view) {
    // In the colour of the title block and its icon: the back arrow's pale
    // colour is too faint for a sign on the white bar.
    ui::navbar::add_button(view, app::state().systemFontBold, ui::derir().titleRect, [this] { add_user(); });
}

ObjectPtr UserManagementScene::build_row(const Json& data) {
    const int position = data.value("id", 0);
    // A missing id reads as 0 and ends here too. The list gets an empty group, and m_rows is never
    // read outside its range.
    if (position < 1 || position > static_cast<int>(m_rows.size()))
        return Display::newGroup();
    const Row& r = m_rows[static_cast<std::size_t>(position - 1)];
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const double cw = Display::metrics().contentWidth;
    // Mirrors a left-to-right x about the content width: with a width of 768, 120 becomes 648.
    // Positions below are written for left-to-right and pass through it once.
    auto mx = [&](double x) { return rtl ? cw - x : x; };
    GroupPtr group = Display::newGroup();

    ImagePtr icon;
    if (modern) {
        icon = Display::newImageRect(group.get(), ui::theme50_folder() + "female.png", Folder::Resource, 51.2,
                                     51.2);
        // Both states share one picture in the modern look, so the tint alone marks the active
        // user; the classic look has a picture for each state.
        ui::fill_with(*icon, r.active ? ui::derir().positiveResult : ui::derir().listItemOn);
    } else {
        icon = Display::newImageRect(
            group.get(), r.active ? "graphics/theme0/selectb_on.png" : "graphics/theme0/selectb_off.png",
            Folder::Resource, 60, 60);
    }
    icon->x = mx(modern ? w * 0.1 : 60);
    icon->y = 50;
    icon->name = r.active ? "active user" : "user";

    TextOptions o;
    o.text = r.name;
    o.font = app::state().systemFontBold;
    o.fontSize = 28 * font_resize();
    TextPtr t = Display::newText(group.get(), o);
    const core::ThemeColours& th = core::theme();
    const Rgba c =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    t->setTextColor(c.r, c.g, c.b, c.a);
    t->anchorX = rtl ? 1 : 0;
    const double text_x = modern ? w * 0.1 + 50 : 120;
    t->x = mx(text_x);
    t->y = 50;
    t->name = "user name";

    // Draws one control and ties it to a pending action. The x is the left-to-right place, as mx
    // is applied inside.
    auto control = [&](const std::string& file, double x, Pending mode, const char* name) {
        ImagePtr img = modern ? Display::newImageRect(group.get(), ui::theme50_folder() + file,
                                                      Folder::Resource, 51.2, 50.8)
                              : Display::newImage(group.get(), "graphics/theme0/" + file, Folder::Resource);
        img->x = mx(x);
        img->y = 50;
        // Turns the picture itself round for a mirrored layout. The scale becomes negative, which
        // is why the room for the name is worked out from its absolute value.
        if (rtl)
            img->xScale = -img->xScale;
        if (modern)
            ui::fill_with(*img, ui::derir().listArrows);
        img->name = name;
        // The mode is set as the touch begins, so it is in place before the row's release reaches
        // list_release and choose_row reads it.
        img->addTouchListener([this, mode](const TouchEvent& e) {
            if (e.phase == TouchPhase::began)
                m_pending = mode;
            return false; // the row beneath gets the touch as well
        });
        return img;
    };
    const double rename_x = modern ? w * 0.75 : 620;
    ImagePtr rename =
        control(modern ? "edit_icon.png" : "rename_btn.png", rename_x, Pending::rename, "rename");
    if (!r.active)
        control(modern ? "trash.png" : "delete_btn.png", modern ? w * 0.9 : 720, Pending::del, "delete");
    // A long name shrinks to keep clear of the rename control.
    const double room = rename_x - std::abs(rename->width() * rename->xScale) / 2 - 10 - text_x;
    // The room runs from the start of the name to 10 units before the rename picture. In the
    // classic look a picture 60 wide leaves 620 - 30 - 10 - 120 = 460, so a name 920 wide is drawn
    // at half size. Without the second test, no room or less would give a zero or negative scale.
    if (t->width() > room && room > 0)
        t->xScale = t->yScale = room / t->width();
    return group;
}

bool UserManagementScene::list_release(const TouchEvent& event) {
    const std::optional<int> row = ui::tableView::released_row_id(event);
    if (!row)
        return false;
    const int position = *row;
    // A rename or a switch leaves this scene, and on_remove then takes down the list that is still
    // calling here, so the action waits until this handler has returned. Only the position is
    // captured, and choose_row checks it again.
    after(1, [this, position] { choose_row(position); });
    return true;
}

void UserManagementScene::choose_row(int position) {
    if (position < 1 || position > static_cast<int>(m_rows.size()))
        return;
    // A copy, not a reference: the actions below leave or reopen the scene, and read_users clears
    // m_rows.
    const Row row = m_rows[static_cast<std::size_t>(position - 1)];
    switch (m_pending) {
    case Pending::choose:
        switch_to(row);
        return;
    case Pending::rename:
        removeall();
        // The value 0 would open the editor for a new user, but read_users only keeps positive ids
        // written as digits, so the fallback is not met for these rows.
        app::director().changeScene(
            open_username(static_cast<long long>(core::to_number(row.id).value_or(0))));
        return;
    case Pending::del:
        ask_delete(row);
        return;
    }
}

// Compares the row's mark, the preference and the database's own record, since the mark dates from
// the last read_users. A refusal puts the pending action back to choose, so the next tap on a row
// switches user.
void UserManagementScene::ask_delete(const Row& row) {
    // The active user is never deleted, whatever the rows show: the diary
    // always keeps a valid active user.
    if (row.active || same_id(row.id, core::prefs().actuserid) ||
        same_id(row.id, core::db_getactualuserid())) {
        native::showAlert(lg("lg_um_deluser"), lg("lg_um_deluser2"), {lg("lg_ok")});
        m_pending = Pending::choose;
        return;
    }
    // The answer comes after this call has returned, when the row may be gone, so the id is
    // captured by value.
    ask(lg("lg_um_delete") + " '" + row.name + "'", lg("lg_um_delete2"), {lg("lg_cancel"), lg("lg_confirm")},
        [this, id = row.id](const Event& e) {
            if (e.text("action") != "clicked")
                return; // closed without a button: nothing changes
            // Buttons count from 1 in the order given: 1 is cancel, 2 is confirm. A missing index
            // reads as 0 and deletes nothing.
            if (e.data.value("index", 0) == 2)
                delete_user(id);
            else
                m_pending = Pending::choose;
        });
}

// The active user is checked again here because time passes between the question and its answer.
void UserManagementScene::delete_user(const std::string& id) {
    if (same_id(id, core::prefs().actuserid) || same_id(id, core::db_getactualuserid()))
        return;
    // A user the database refuses to delete stays in the list.
    if (!core::db_deleteUser(id)) {
        core::tell_not_saved();
        return;
    }
    // Reached only once the user is gone from the database. Opening the same scene again makes
    // build read the shorter list and reset the pending action.
    removeall();
    core::saveanychange("1");
    app::director().changeScene(core::scenes::usermanagement);
}

// The order matters: saveanychange runs while the preference still names the former user, and the
// new id is set before the preferences, language and temporary values are loaded or reset, so that
// these follow the new user.
void UserManagementScene::switch_to(const Row& row) {
    core::saveanychange("1");
    removeall();
    core::Prefs& p = core::prefs();
    p.actuserid = row.id;
    // A failed write is reported but does not stop the switch. The preference and the database may
    // then name different users, and the delete checks compare with both.
    if (!core::db_setactualuserid(row.id))
        core::tell_not_saved();
    core::loadbasicprefs();
    platform::notifications().cancel_all();
    l10n::setlocallanguage();
    core::resettempvars();
    app::change_scene_soon(core::scenes::pelun);
}

void UserManagementScene::add_user() {
    removeall();
    app::change_scene_soon(open_username(0));
}

void UserManagementScene::on_remove(app::RemoveReason) {
    // There may be no list, as build allows for too. cleanUp has to come before the reset, which
    // gives up the scene's hold on it.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace users
