/*
 * The shared part of the older reminder screens (see older_screen.h).
 */
#include "reminders/older_screen.h"

#include "app/state.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"
#include "ui/tableview.h"

namespace reminders {

using namespace platform;

// Builds the common frame of the older screens and controls how they are left. build works out the
// pregnancy, lets the derived screen add its content through build_content and then draws the
// title bar on top. A screen that wants a list calls build_list, which keeps it in m_list for
// bar_tapped to scroll and on_remove to release. The back button runs the on_back_button hook and
// then leave_for, while the keys go to their target without that hook.
Rgba OlderReminderScene::text_colour() const {
    // The modern theme's row text colour is white, as its own screens draw
    // rows on its coloured cells; on these light classic cells its dark
    // text colour keeps the rows readable.
    const core::ThemeColours& th = core::theme();
    return ui::is_theme50() ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                            : ui::rgba(th.listtextcolor);
}

void OlderReminderScene::build(Group& view, const Json&) {
    const core::Prefs& p = core::prefs();
    // Has to come before build_content, which asks pregnant() for the rows to show.
    m_pregnant = core::db_ifpregnant(core::date_to_string(p.tdyear, p.tdmonth, p.tdday)) == 1;
    // The view already holds its background at this point; it is found by name and repainted with
    // the list page's fill.
    for (const ObjectPtr& child : view.children())
        if (child->name == "background")
            ui::fill_with(*child, core::theme().listpageback);

    // Later objects are drawn over earlier ones, so the content comes first and rows scrolled
    // upwards pass under the bar.
    build_content(view);

    // The classic bar in every theme, drawn over the list.
    const ui::navbar::ClassicBar bar = ui::navbar::create_classic(
        view, bar_title(), app::state().systemFontBold, while_alive([this](const TouchEvent&) {
            bar_tapped();
            return true;
        }),
        while_alive([this](const TouchEvent&) {
            backBtnRelease();
            return true;
        }));
    // A long title keeps clear of the back button.
    const double room = ui::visible_width() - 260;
    // On a page 640 wide the room is 380, so a title 475 wide is scaled by 0.8. Shorter titles
    // keep their size.
    if (bar.title->width() > room && bar.title->width() > 0)
        bar.title->xScale = bar.title->yScale = room / bar.title->width();
}

void OlderReminderScene::bar_tapped() {
    if (m_list)
        m_list->scrollTo(0);
}

// The target may be the scene that is already open: tap_kind uses this to have its own screen
// built again.
void OlderReminderScene::leave_for(const std::string& scene) {
    removeall();
    // No animation, and the previous-scene record stays as it was.
    app::SceneChange change;
    change.scene = scene;
    change.mark = app::SceneMark::reload;
    app::change_scene_soon(change);
}

void OlderReminderScene::backBtnRelease() {
    // The hook runs before leave_for calls removeall, so a screen can still read its wheel.
    on_back_button();
    leave_for(parent_scene());
}

bool OlderReminderScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    const bool sim = app::state().isSimulator;
    // In the simulator "m" stands for the menu key, but only on screens whose keys act at once;
    // "end" stands for back on all of them.
    const bool menu = key == "menu" || (sim && key == "m" && keys_at_once());
    const bool back = key == "back" || (sim && key == "end");
    if (!menu && !back)
        return false;
    // The keys store nothing of a wheel.
    const std::string target = menu ? std::string(core::scenes::prefs) : parent_scene();
    removeall();
    // Screens with keys_at_once change scene within this event, the others by the delayed call.
    if (keys_at_once())
        app::director().changeScene(target);
    else
        app::change_scene_soon(target);
    return true;
}

void OlderReminderScene::onSystemEvent(const Event& event) {
    app::Scene::onSystemEvent(event);
}

// The list is cleaned up before the pointer is dropped. After that m_list is null and a tap on the
// bar does nothing.
void OlderReminderScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

void OlderReminderScene::build_list(Group& view, const std::vector<Row>& rows, bool locked,
                                    std::function<void(int)> on_tap, double bottom) {
    const bool rtl = l10n::mirrored_layout();
    const Rgba colour = text_colour();
    ui::tableView::ListOptions options;
    for (const Row& r : rows)
        options.data.push_back(
            {{"digit", r.digit}, {"text", r.text}, {"icon", r.icon}, {"alpha", r.icon_alpha}});
    options.defaultImage = "graphics/theme0/listItemBg.png";
    options.over = "graphics/theme0/listItemBg_over.png";
    options.top = 90;
    options.bottom = bottom;
    options.isLocked = locked;
    options.useDefaultCells = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    // The handler outlives this call, so it keeps its own copy of the rows. The guard tells it
    // whether the scene still exists.
    std::vector<Row> copy = rows;
    const platform::Guard guard = this->guard();
    options.onRelease = [guard, copy, on_tap](const TouchEvent& e) {
        const std::optional<int> row = ui::tableView::released_row_id(e);
        if (!guard.alive() || !row)
            return true;
        const int id = *row;
        // Row ids count from 1 and are turned into the digit of that row: with the pregnancy
        // kinds, row 1 reports digit 4. An id outside the rows is ignored.
        if (id >= 1 && id <= static_cast<int>(copy.size())) {
            const int digit = copy[static_cast<std::size_t>(id - 1)].digit;
            // The tap runs from a timer and not inside the list's own touch handling, because
            // on_tap may leave the scene and so remove the list. The guard is applied once more
            // for the time in between.
            Runtime::get().perform_with_delay(0, guard([on_tap, digit](const Event&) { on_tap(digit); }));
        }
        return true;
    };
    options.callback = [rtl, colour](const Json& row) -> ObjectPtr {
        const double w = ui::visible_width();
        GroupPtr g = Display::newGroup();
        ImagePtr icon =
            Display::newImageRect(g.get(), row.value("icon", std::string()), Folder::Resource, 60, 60);
        // In a mirrored layout the row is laid out from the right edge: the icon at w - 70 and the
        // text ending at w - 130.
        icon->x = rtl ? w - 70 : 70;
        icon->y = 50;
        icon->alpha = row.value("alpha", 1.0);
        icon->name = "icon";
        TextOptions o;
        o.text = row.value("text", std::string());
        o.font = app::state().systemFontBold;
        o.fontSize = 30;
        TextPtr t = Display::newText(g.get(), o);
        t->setTextColor(colour.r, colour.g, colour.b, colour.a);
        t->anchorX = rtl ? 1 : 0;
        t->x = rtl ? w - 130 : 130;
        t->y = 50;
        t->name = "row " + std::to_string(row.value("digit", 0));
        // The text starts 130 from its edge and keeps 30 free at the other, hence w - 160. At a
        // width of 640 a text 600 wide is scaled by 0.8.
        if (t->width() > w - 160 && t->width() > 0)
            t->xScale = t->yScale = (w - 160) / t->width();
        return g;
    };
    m_list = ui::tableView::newList(std::move(options));
    // Position 2 puts the list directly above the lowest object of the view, so whatever the
    // screen adds afterwards, such as a cover or the bar, is drawn over it.
    if (m_list && m_list->group())
        view.insert(2, m_list->group());
}

} // namespace reminders
