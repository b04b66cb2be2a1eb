/*
 * The intercourse entry list `pelun-multisex` (see multisex.h).
 */
#include "day/multisex.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/chday.h"
#include "day/day.h"
#include "day/multisex_edit.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"
#include "ui/tableview.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

// Lists the intercourse entries of one day and leads to their editor. build_editor() reads them
// into m_data, and the list rows carry only a position in it. Touching the rename or delete zone
// sets m_mode, then the row's release reaches choose_row(), which reads that mode to open the
// editor or ask about deletion. add_entry() stores an empty entry first and opens the editor on
// it.
std::string MultisexScene::title() const {
    return label_or("lg_multisex", "Multi Intimate");
}

std::string MultisexScene::title_icon() const {
    return ui::theme50_folder() + "action_heart.png";
}

void MultisexScene::build_editor(Group& view) {
    m_mode = Mode::choose;
    m_data.clear();
    const bool modern = ui::is_theme50();
    // The query is limited to the current user and day. Ordering by id gives the rows a fixed
    // order, and their place in it becomes their position in the list.
    const auto rows = core::db().query(
        "SELECT id, comment, protected, orgasm FROM multisex WHERE userid = ? AND day = ? ORDER BY id",
        {core::prefs().actuserid, fordate()});
    for (const auto& r : rows) {
        Row row;
        row.id = r.count("id") ? r.at("id") : "0";
        std::string comment = r.count("comment") ? r.at("comment") : "";
        if (comment.size() > 24) {
            // The cut keeps whole characters.
            std::size_t cut = 24;
            // UTF-8 continuation bytes have the form 10xxxxxx, which the mask tests. If a
            // three-byte character fills bytes 23 to 25, byte 24 is a continuation, so the cut
            // moves back to 23 and drops the character whole. The limit counts bytes, so text
            // outside ASCII is cut after fewer letters.
            while (cut > 0 && (static_cast<unsigned char>(comment[cut]) & 0xC0) == 0x80)
                --cut;
            comment = comment.substr(0, cut) + "..";
        }
        row.title = comment;
        row.orgasm = r.count("orgasm") ? r.at("orgasm") : "";
        const std::string prot = r.count("protected") ? r.at("protected") : "";
        // Only "0" selects the unprotected picture; any other text, even an empty one, selects the
        // protected one. Theme 50 has a separate picture for each combination with orgasm, while
        // the classic look gets an extra mark in build_row().
        if (modern)
            row.image =
                ui::theme50_folder() +
                (prot == "0" ? (row.orgasm == "0" ? "action_heart.png" : "action_heart_o.png")
                             : (row.orgasm == "0" ? "action_heart_prot.png" : "action_heart_prot_o.png"));
        else
            row.image = prot == "0" ? "graphics/theme0/sex.png" : "graphics/theme0/sex_prot.png";
        m_data.push_back(std::move(row));
    }
    std::vector<Json> data;
    // The id here is the position counted from 1, not the database id. build_row() and
    // choose_row() subtract 1 to index m_data, so m_data has to keep its order while the list is
    // shown.
    for (std::size_t i = 0; i < m_data.size(); ++i)
        data.push_back({{"id", static_cast<int>(i) + 1}});
    m_list = editor_list(
        view, std::move(data), [this](const TouchEvent& e) { return listButtonRelease(e); },
        [this](const Json& row) { return build_row(row); });

    const Rgba lc = ui::rgba(core::theme().listcattext);
    if (!modern && !m_data.empty()) {
        TextOptions o;
        o.text = label_or("lg_multisex_edit_del", "          Edit            Delete");
        o.font = app::state().systemFontBold;
        o.fontSize = 18 * font_resize();
        TextPtr header = Display::newText(&view, o);
        header->setTextColor(lc.r, lc.g, lc.b, 190);
        header->x = l10n::mirrored_layout() ? 100 : 550;
        header->y = 100;
        header->name = "header";
    }
    const double banner = app::state().bannerHeight;
    const double w = ui::visible_width();
    const double box_top = ui::min_vis_y() + ui::visible_height() - banner;
    auto box = Display::newRect(&view, ui::min_vis_x(), box_top, w, banner);
    ui::fill_with(*box, core::theme().listadbottombox);

    // The add control at the right end of the title bar.
    ui::navbar::add_button(view, app::state().systemFontBold, ui::derir().backButton,
                           [this] { add_entry(); });
}

ObjectPtr MultisexScene::build_row(const Json& row) {
    const int position = row.value("id", 0);
    // A position outside m_data gives an empty group, so the index below stays in range.
    if (position < 1 || position > static_cast<int>(m_data.size()))
        return Display::newGroup();
    const Row& r = m_data[static_cast<std::size_t>(position - 1)];
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const double cw = Display::metrics().contentWidth;
    // Mirrors a position across the content width: with 768, the rename zone at 620 moves to 148.
    auto mx = [&](double x) { return rtl ? cw - x : x; };
    GroupPtr group = Display::newGroup();
    ImagePtr icon =
        Display::newImageRect(group.get(), r.image, Folder::Resource, modern ? 51.2 : 60, modern ? 51.2 : 60);
    icon->x = mx(modern ? w * 0.1 : 60);
    icon->y = 50;
    if (modern)
        ui::fill_with(*icon, ui::derir().listItemOn);
    if (!modern && r.orgasm == "1") {
        ImagePtr mark = Display::newImage(group.get(), "graphics/theme0/symptoms_c1.png", Folder::Resource);
        mark->xScale = mark->yScale = 0.5;
        mark->x = icon->x + (rtl ? -20 : 20);
        mark->y = 70;
    }
    TextOptions o;
    o.text = r.title;
    o.font = app::state().systemFontBold;
    o.fontSize = 28 * font_resize();
    TextPtr t = Display::newText(group.get(), o);
    const core::ThemeColours& th = core::theme();
    const Rgba c =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    t->setTextColor(c.r, c.g, c.b, c.a);
    t->anchorX = rtl ? 1 : 0;
    t->x = mx(modern ? w * 0.1 + 50 : 120);
    t->y = 50;
    const double rename_x = modern ? w * 0.75 : 620;
    auto zone = [&](const std::string& file, double x, Mode mode, const char* name) {
        ImagePtr img = modern ? Display::newImageRect(group.get(), ui::theme50_folder() + file,
                                                      Folder::Resource, 51.2, 50.8)
                              : Display::newImage(group.get(), "graphics/theme0/" + file, Folder::Resource);
        img->x = mx(x);
        img->y = 50;
        // The negative scale flips the picture for mirrored layouts; this is why the room
        // calculation below takes the absolute width.
        if (rtl)
            img->xScale = -img->xScale;
        if (modern)
            ui::fill_with(*img, ui::derir().listArrows);
        img->name = name;
        img->addTouchListener([this, mode](const TouchEvent& e) {
            if (e.phase == TouchPhase::began)
                m_mode = mode;
            return false; // the row gets the touch too
        });
        return img;
    };
    ImagePtr rename = zone(modern ? "edit_icon.png" : "rename_btn.png", rename_x, Mode::rename, "rename");
    zone(modern ? "trash.png" : "delete_btn.png", modern ? w * 0.9 : 720, Mode::del, "delete");
    // A title of 24 wide letters is wider than the room before the rename
    // zone on a phone; it shrinks to keep clear of the zone's icon.
    const double room =
        rename_x - std::abs(rename->width() * rename->xScale) / 2 - 10 - (modern ? w * 0.1 + 50 : 120);
    // In the classic look with a rename picture 60 wide, the room is 620 - 30 - 10 - 120 = 460, so
    // a title 500 wide is scaled to 0.92. Both axes shrink alike to keep the letters' shape.
    if (t->width() > room && room > 0)
        t->xScale = t->yScale = room / t->width();
    return group;
}

bool MultisexScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> row = ui::tableView::released_row_id(event);
    if (!row)
        return false;
    const int position = *row;
    // The choice is put off by a timer so that the touch handler returns first; choose_row() may
    // leave the scene, and that takes down the list which delivered the touch.
    after(1, [this, position] { choose_row(position); });
    return true;
}

void MultisexScene::choose_row(int position) {
    if (position < 1 || position > static_cast<int>(m_data.size()))
        return;
    const Row row = m_data[static_cast<std::size_t>(position - 1)];
    // Choosing and renaming both open the editor; only the delete mode goes on to the question. An
    // id that does not read as a number is passed as 0.
    if (m_mode != Mode::del) {
        leave_to(open_multisex_edit(static_cast<long long>(core::to_number(row.id).value_or(0))));
        return;
    }
    // The answer arrives after this method has returned, so the handler keeps its own copy of the
    // entry id. Buttons count from 1: 1 is cancel and 2 is confirm. Any other outcome puts the
    // mode back to choose, so the next tap on a row opens it again.
    ask(lg("lg_um_delete") + " '" + row.title + "'", lg("lg_um_delete2"), {lg("lg_cancel"), lg("lg_confirm")},
        [this, id = row.id](const Event& e) {
            if (e.text("action") == "clicked" && e.data.value("index", 0) == 2) {
                // A delete the database refuses keeps the entry in the list.
                if (!core::db_deletemultisex(fordate(), id)) {
                    m_mode = Mode::choose;
                    tell_not_saved();
                    return;
                }
                core::saveanychange("1");
                // The scene is removed and entered again, so build_editor() reads the remaining
                // entries afresh instead of patching m_data and the list.
                removeall();
                app::director().changeScene(core::scenes::multisex);
            } else {
                m_mode = Mode::choose;
            }
        });
}

// The result of db_count_multisex() is compared before and after the insert and then handed on as
// the entry's id. A result of 0 or one that has not changed means there is no new entry, and the
// editor then opens with id 0 and not marked as new.
void MultisexScene::add_entry() {
    const long long before = core::db_count_multisex(fordate());
    const bool stored = core::db_insert_multisex(fordate(), "", "0", "0", "0", "0");
    const long long created = core::db_count_multisex(fordate());
    // An insert that did not take place hands the editor no entry, so its
    // back control cannot delete an older one, and the user is told.
    const bool made = stored && created != 0 && created != before;
    if (!stored)
        tell_not_saved();
    leave_to(open_multisex_edit(made ? created : 0, made));
}

void MultisexScene::on_remove(app::RemoveReason) {
    // Cleans up the list before letting go of it; on_remove() can run without a list.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace day
