/*
 * The entry editors' shared frame and drawing helpers (see editor_frame.h).
 */
#include "day/editor_frame.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/chday.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

void EditorScene::build(Group& view, const Json&) {
    // Cleared before build_editor runs, because an editor may store its start value while it
    // builds and report a refused write then. A screen opened again can tell the user again.
    m_told_not_stored = false;
    const app::RunState& s = app::state();
    // The key is set before build_editor, since an editor reads its entry through fordate(). It is
    // then kept, so a later change of the shown day does not move the edit to another date.
    m_day = core::create_fdate(s.showyear, s.showmonth, s.choosedday);
    build_editor(view);
    if (has_trash())
        add_trash(view);
}

void EditorScene::add_trash(Group& view) {
    const double y = ui::kit().movenavbarfromtop;
    // The control sits 60 in from the right edge of the visible area: with a left edge of 0 and a
    // width of 768, x is 708.
    const double x = ui::min_vis_x() + ui::visible_width() - 60;
    if (ui::is_theme50()) {
        ImagePtr trash =
            Display::newImageRect(&view, ui::theme50_folder() + "trash.png", Folder::Resource, 50, 56);
        if (!trash)
            return;
        trash->x = x;
        trash->y = y;
        ui::fill_with(*trash, ui::derir().trashButton);
        trash->name = "trash";
        trash->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                trashBtnRelease();
            // Each phase is reported as handled, so a touch on the icon does not pass on to what
            // lies underneath; the trash action itself waits for the release.
            return true;
        });
        return;
    }
    ui::ButtonOptions options;
    options.parent = &view;
    options.defaultFile = core::theme().listtrashbtn;
    options.onRelease = [this](const TouchEvent&) {
        trashBtnRelease();
        return true;
    };
    GroupPtr b = ui::newImageButton(options);
    b->x = x;
    b->y = y;
    b->name = "trash";
}

void EditorScene::backBtnRelease() {
    core::audiotap();
    leave();
}

void EditorScene::leave() {
    leave_to(parent_scene());
}

void EditorScene::leave_to(const std::string& scene) {
    leave_to(app::SceneChange{scene});
}

void EditorScene::leave_to(app::SceneChange change) {
    // The screen is taken down before the change is scheduled, so whatever its on_remove stores is
    // already in the database when the next screen reads it.
    removeall();
    app::change_scene_soon(std::move(change));
}

void EditorScene::delete_entry(const std::string& kind) {
    core::audiotap();
    // The day is read first: removeall stores what is on screen, and the
    // delete then takes the entry away for good.
    const std::string day = fordate();
    removeall();
    // A refused delete leaves the entry, which the day screen then shows.
    if (!core::db_delete(day, kind))
        tell_not_saved();
    app::change_scene_soon(parent_scene());
}

void EditorScene::tell_if_not_stored(bool stored) {
    // A later successful write does not clear the flag, so a run of refused writes brings one
    // alert and then stays quiet until the next build.
    if (stored || m_told_not_stored)
        return;
    m_told_not_stored = true;
    tell_not_saved();
}

// The part of the page below the title band, where the editors take touches.
ShapePtr touch_area(Group& view, std::function<bool(const TouchEvent&)> fn) {
    const double top = 100;
    auto area = Display::newRect(&view, ui::min_vis_x(), top, ui::visible_width(),
                                 Display::metrics().contentHeight - top);
    // Hidden but still hit-testable: the rectangle takes touches without painting over the page.
    area->isVisible = false;
    area->isHitTestable = true;
    area->name = "touch area";
    area->addTouchListener(std::move(fn));
    return area;
}

TextPtr value_label(Group& view, double x, double y, double size, Rgba colour) {
    TextOptions o;
    o.font = app::state().systemFontBold;
    o.fontSize = size;
    TextPtr t = Display::newText(&view, o);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    t->x = x;
    t->y = y;
    t->name = "value";
    return t;
}

ui::tableView::ListPtr editor_list(Group& view, std::vector<Json> data, ui::tableView::RowHandler on_release,
                                   ui::tableView::RowCallback build_row) {
    const std::string folder = ui::is_theme50() ? ui::theme50_folder() : std::string("graphics/theme0/");
    ui::tableView::ListOptions options;
    options.data = std::move(data);
    options.defaultImage = folder + "listItemBg.png";
    options.over = folder + "listItemBg_over.png";
    options.onRelease = std::move(on_release);
    options.top = 100;
    options.bottom = 100;
    options.preventCategoryHeaders = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    options.callback = std::move(build_row);
    ui::tableView::ListPtr list = ui::tableView::newList(std::move(options));
    // A null list is passed back to the caller as it is. Otherwise position 2 moves the objects
    // already there up, so they stay in front of the list.
    if (list && list->group())
        view.insert(2, list->group());
    return list;
}

std::string label_or(const char* key, const char* fallback) {
    const std::string& text = lg(key);
    return text.empty() ? std::string(fallback) : text;
}

} // namespace day
