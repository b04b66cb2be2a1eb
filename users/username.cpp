/*
 * The user name editor (see username.h).
 */
#include "users/username.h"

#include "core/db.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/kit.h"

#include <algorithm>

namespace users {

using namespace platform;
using l10n::lg;

// Serves as the caption of the confirm button as well. It depends on m_id, so prepare has to run
// before it is asked for.
std::string UserNameScene::title() const {
    return m_id == 0 ? lg("lg_um_create") : lg("lg_um_rename");
}

std::string UserNameScene::title_icon() const {
    return ui::theme50_folder() + "list_pref_usermanagement.png";
}

app::SceneChange open_username(long long id) {
    return app::SceneChange{.scene = core::scenes::username, .params = Json{{"id", id}}};
}

void UserNameScene::prepare(const Json& params) {
    const auto handed = params.find("id");
    if (handed == params.end())
        return;
    // Cleared first, so that an id of any other type, such as null, means a new user. A number is
    // cut to a whole one, the text "12" gives 12, and text that is no number gives 0.
    m_id = 0;
    if (handed->is_number())
        m_id = static_cast<long long>(handed->get<double>());
    else if (handed->is_string())
        m_id = static_cast<long long>(core::to_number(handed->get<std::string>()).value_or(0));
}

void UserNameScene::build(Group& view, const Json&) {
    const double left = ui::min_vis_x() + 40;
    // Leaves 40 units free on each side: a visible width of 768 gives a field 688 wide, and the
    // button below stays at its limit of 560.
    const double w = ui::visible_width() - 80;
    add_label(view, lg("lg_um_username"), left, 160);
    m_field = add_field(left, 190, w, 80);
    m_field->fontSize = 48;
    m_field->maxLength = ui::k_name_length;
    m_field->name = "user name";
    if (m_id != 0)
        m_field->setText(core::db_getusername(m_id));
    native::setKeyboardFocus(m_field);

    add_button(
        view, title(), ui::min_vis_x() + ui::visible_width() / 2, 350, std::min(560.0, w), 90,
        [this] { confirm(); }, "confirm");
}

// Both checks come before either write, so a new name and a changed one pass the same rules. After
// an alert the field keeps its text for another try.
void UserNameScene::confirm() {
    if (!m_field)
        return;
    const std::string name = m_field->text();
    if (name.empty()) {
        native::showAlert(lg("lg_um_cantempty"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    if (core::db_existsUsername(name) != 0) {
        native::showAlert(lg("lg_um_exists"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    if (m_id == 0) {
        // No row written: the screen stays as it is.
        if (core::db_insertUser(name) == 0)
            return;
    } else if (!core::db_renameUser(m_id, name)) {
        return;
    }
    // Reached only after a successful write. Leaving returns to the user list, whose build reads
    // the users again and so shows the new name.
    backBtnRelease();
}

} // namespace users
