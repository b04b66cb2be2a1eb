/*
 * The mucus editor `pelun-mucus` (see mucus.h).
 */
#include "day/mucus.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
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
#include "ui/tableview.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

// Offers five kinds of mucus as a list and stores the number of the tapped one for the day.
// build_editor() reads the stored number, fills m_data and hands the rows to the list, with
// build_row() to draw them and listButtonRelease() to take touches. A release leads to
// choose_row(), which writes and leaves; if the database refuses, the user is told and the screen
// stays.
std::string MucusScene::title() const {
    return lg("lg_cm_cervical");
}

std::string MucusScene::title_icon() const {
    return ui::theme50_folder() + "mucus.png";
}

void MucusScene::build_editor(Group& view) {
    // Read before the list is made, because build_row() compares each row with it. A day without
    // an entry gives 0, which matches no row, as the ids start at 1.
    m_marked =
        static_cast<int>(core::to_number(core::db_getvalue(fordate(), core::keys::cm, "0")).value_or(0));
    m_data.clear();
    for (int k = 1; k <= 5; ++k)
        m_data.push_back({l10n::option_entry(l10n::option_lists().myMucus, k), k});
    std::vector<Json> data;
    for (const Row& r : m_data)
        data.push_back({{"title", r.title}, {"id", r.id}});
    m_list = editor_list(
        view, std::move(data), [this](const TouchEvent& e) { return listButtonRelease(e); },
        [this](const Json& row) { return build_row(row); });
}

// The stored kind is marked by the row's background colour under theme 50 and by a square beside
// the title in the classic look.
ObjectPtr MucusScene::build_row(const Json& row) {
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const core::ThemeColours& th = core::theme();
    const bool marked = row.value("id", 0) == m_marked;
    GroupPtr group = Display::newGroup();
    if (modern) {
        auto bg = Display::newRect(group.get(), 15, 5, w - 30, 80);
        ui::fill_with(*bg, marked ? ui::derir().toggleButtonOn : ui::derir().rowBG);
    } else if (marked) {
        auto square = Display::newRect(group.get(), 0, 0, 48, 48);
        square->setFillColor(0, 255, 255);
        square->x = rtl ? w - 96 : 96;
        square->y = 46;
        square->name = "marker";
    }
    TextOptions o;
    o.text = row.value("title", std::string());
    o.font = app::state().systemFontBold;
    o.fontSize = 32 * font_resize();
    TextPtr t = Display::newText(group.get(), o);
    const Rgba colour =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    const double x = modern ? w * 0.1 : 186;
    t->anchorX = rtl ? 1 : 0;
    // In a mirrored layout the right edge of the text is placed instead of the left: with a width
    // of 768, 186 becomes 582.
    t->x = rtl ? w - x : x;
    t->y = 50;
    return group;
}

bool MucusScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> position = ui::tableView::released_row_id(event);
    if (!position)
        return false;
    choose_row(*position);
    return true;
}

// The row id is also the value stored, so the range check keeps anything but 1 to 5 out of the
// database.
void MucusScene::choose_row(int id) {
    if (id < 1 || id > 5)
        return;
    core::audiotap();
    if (!core::db_insert(fordate(), core::keys::cm, id)) {
        tell_not_saved();
        return;
    }
    leave();
}

void MucusScene::trashBtnRelease() {
    core::audiotap();
    // A delete the database refuses keeps the entry and the screen.
    if (!core::db_delete(fordate(), core::keys::cm)) {
        tell_not_saved();
        return;
    }
    leave();
}

void MucusScene::on_remove(app::RemoveReason) {
    // The list is cleaned up before its handle is dropped; the test covers a scene removed without
    // a list.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace day
