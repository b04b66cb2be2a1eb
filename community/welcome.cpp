/*
 * The welcome screen (see welcome.h).
 */
#include "community/welcome.h"

#include "app/director.h"
#include "app/state.h"
#include "community/title_plate.h"
#include "core/scenes.h"
#include "l10n/languages.h"
#include "ui/kit.h"

#include <algorithm>

namespace community {

using namespace platform;

namespace {

// Fills the whole screen in the modern theme's background role.
void add_background(Group& view) {
    const DisplayMetrics& m = Display::metrics();
    auto bg = Display::newRect(&view, 0, 0, m.contentWidth, m.contentHeight);
    ui::fill_with(*bg, ui::derir().deleteBG);
    bg->name = "welcome background";
}

} // namespace

GroupPtr make_choice_button(Group& parent, const std::string& label, double x, double y, double font_resize) {
    const double w = ui::visible_width() * 0.60;
    const double h = ui::visible_width() * 0.33 * ui::unstretch_scale();
    GroupPtr button = Display::newGroup();
    parent.insert(button);
    auto rect = Display::newRoundedRect(button.get(), -w / 2, -h / 2, w, h, h * 0.05);
    ui::fill_with(*rect, ui::derir().confirmButton);
    rect->name = "button";
    TextOptions options;
    options.text = label;
    options.font = app::state().systemFontBold;
    options.fontSize = 40 * font_resize * ui::unstretch_scale();
    options.width = w * 0.9;
    options.align = TextAlign::center;
    TextPtr text = Display::newText(button.get(), options);
    ui::fill_with(*text, ui::derir().confirmButtonText);
    text->x = 0;
    text->y = 0;
    text->name = "label";
    // A long label on a narrow screen wraps to more lines than the button
    // holds; it is shrunk to fit the button's height rather than spill out.
    const double room = h * 0.9;
    if (text->height() > room && text->height() > 0)
        text->xScale = text->yScale = room / text->height();
    button->x = x;
    button->y = y;
    return button;
}

void WelcomeScene::build(Group& view, const Json&) {
    add_background(view);
    add_title_plate(view, l10n::lg("lg_welcintro"));

    const double centre_x = ui::min_vis_x() + ui::visible_width() / 2;
    const double top = ui::min_vis_y();
    const double h = ui::visible_height();
    m_restore =
        make_choice_button(view, l10n::lg("lg_welcome_existing"), centre_x, top + h * 0.33, font_resize());
    m_restore->name = "restore choice";
    on_release(*m_restore, [this] { choose_restore(); });
    m_new_user =
        make_choice_button(view, l10n::lg("lg_welcome_new_user"), centre_x, top + h * 0.66, font_resize());
    m_new_user->name = "new user choice";
    on_release(*m_new_user, [this] { choose_new_user(); });
    // Both choices read at one size: a label shrunk to fit its button takes
    // the other one down with it.
    auto label_of = [](const GroupPtr& button) -> ObjectPtr {
        for (const auto& child : button->children())
            if (child && child->name == "label")
                return child;
        return nullptr;
    };
    ObjectPtr a = label_of(m_restore), b = label_of(m_new_user);
    if (a && b) {
        const double scale = std::min(a->xScale, b->xScale);
        a->xScale = a->yScale = b->xScale = b->yScale = scale;
    }
}

void WelcomeScene::choose_restore() {
    // The backup screen starts with an empty backup-id field instead of
    // proposing a new id: the user types the id of the backup to restore.
    leave_for(app::SceneChange{.scene = core::scenes::backup_pelun, .params = Json{{"emptyBackupId", true}}});
}

void WelcomeScene::choose_new_user() {
    leave_for(app::SceneChange{core::scenes::firststart});
}

void WelcomeScene::leave_for(const app::SceneChange& change) {
    // The scene manager drops this module when the next screen comes in,
    // so nothing of this screen may be used after the change is asked for.
    removeall();
    app::director().changeScene(change);
}

} // namespace community
