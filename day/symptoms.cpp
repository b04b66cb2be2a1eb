/*
 * The symptoms editor `pelun-symptoms` (see symptoms.h).
 */
#include "day/symptoms.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/changesymptomname.h"
#include "day/chday.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

// Levels outside 1 to 3 are skipped, so levels 0, 2, 0, 1 give "2-2*4-1*". When every level is 0
// the result is the empty text, which choose_row takes as the sign to delete the day's entry.
std::string symptoms_text(const std::vector<int>& levels) {
    std::string text;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] >= 1 && levels[i] <= 3)
            text += std::to_string(i + 1) + "-" + std::to_string(levels[i]) + "*";
    return text;
}

// The inverse of symptoms_text, tolerant of malformed text: a piece it can't use is passed over
// and the rest is still read. The result has exactly count entries whatever the text holds, and
// none for a count of 0 or less, so callers can index it by id - 1.
std::vector<int> symptoms_levels(const std::string& stored, int count) {
    std::vector<int> levels(static_cast<std::size_t>(std::max(0, count)), 0);
    std::vector<bool> seen(levels.size(), false);
    std::string piece;
    // The added star closes a last piece that has none of its own, as in "3-2". Where the text
    // already ends in a star it only yields one more empty piece, which has no dash and is
    // dropped.
    for (char ch : stored + "*") {
        if (ch != '*') {
            piece += ch;
            continue;
        }
        const auto dash = piece.find('-');
        if (dash != std::string::npos) {
            const auto id = core::to_number(piece.substr(0, dash));
            const auto level = core::to_number(piece.substr(dash + 1));
            // The range and whole-number tests come before the cast, so the index always lies
            // inside both vectors. Ids such as 0, 2.5 or count + 1 are ignored.
            if (id && *id >= 1 && *id <= count && *id == std::floor(*id)) {
                const auto index = static_cast<std::size_t>(*id) - 1;
                // An id is marked as seen even when its level is not usable, so "2-9*2-1*" leaves
                // id 2 at 0 and the second piece does not replace it.
                if (!seen[index]) {
                    seen[index] = true;
                    levels[index] =
                        (level && (*level == 1 || *level == 2 || *level == 3)) ? static_cast<int>(*level) : 0;
                }
            }
        }
        piece.clear();
    }
    return levels;
}

namespace {

// The pictures of one level in the two looks. The size matters to the modern look alone, where
// fit60 scales it; the classic picture is loaded at its own size.
struct LevelPicture {
    const char* classic;
    const char* modern;
    double w, h;
};
// Indexed directly by the level, so the order of the entries is the order in which taps step
// through them.
const LevelPicture k_levels[4] = {
    {"graphics/theme0/symptoms_c0.png", "dot.png", 16, 16},
    {"graphics/theme0/symptoms_c1.png", "symptoms_icon.png", 73, 162},
    {"graphics/theme0/symptoms_c2.png", "symptoms_icon_x2.png", 146, 162},
    {"graphics/theme0/symptoms_c3.png", "symptoms_icon_x3.png", 219, 162},
};

// Shrinks a size so that its longer side is 60 and keeps the aspect ratio; smaller pictures are
// not enlarged. 73 x 162 becomes about 27 x 60, 219 x 162 becomes 60 x about 44.4, and 16 x 16
// stays.
std::pair<double, double> fit60(double w, double h) {
    const double longer = std::max(w, h);
    if (longer <= 60)
        return {w, h};
    return {w * 60 / longer, h * 60 / longer};
}

} // namespace

std::string SymptomsScene::title() const {
    return lg("lg_d_symptoms");
}

std::string SymptomsScene::title_icon() const {
    return ui::theme50_folder() + "symptoms_icon.png";
}

void SymptomsScene::build_editor(Group& view) {
    m_mode = Mode::choose;
    const auto& names = l10n::option_lists().mySymptoms;
    // The highest id, not the number of names: with ids 1, 2 and 5 it is 5, so that id - 1 is a
    // valid index into the levels for each of them.
    const int count = names.empty() ? 0 : names.rbegin()->first;
    m_levels = symptoms_levels(core::db_getvalue(fordate(), core::keys::sy, ""), count);
    const bool modern = ui::is_theme50();
    std::vector<Json> data;
    for (int id = 1; id <= count; ++id)
        data.push_back({{"title", l10n::option_entry(names, id)},
                        {"id", id},
                        {"idtask", id},
                        {"value", m_levels[static_cast<std::size_t>(id - 1)]}});
    m_list = editor_list(
        view, std::move(data), [this](const TouchEvent& e) { return listButtonRelease(e); },
        [this](const Json& row) { return build_row(row); });

    // The label above the column of rename icons: the first word of the text.
    std::string label = lg("lg_um_rendel");
    const auto first = label.find_first_not_of(' ');
    // The outer blanks go first. Otherwise a text with a leading blank would be cut at that blank
    // below and leave an empty label.
    label = first == std::string::npos ? std::string()
                                       : label.substr(first, label.find_last_not_of(' ') - first + 1);
    if (const auto blank = label.find(' '); blank != std::string::npos)
        label = label.substr(0, blank);
    TextOptions o;
    o.text = label;
    o.font = app::state().systemFontBold;
    o.fontSize = 18 * font_resize();
    TextPtr t = Display::newText(&view, o);
    const Rgba lc = ui::rgba(core::theme().listcattext);
    t->setTextColor(lc.r, lc.g, lc.b, 190);
    t->anchorY = 0;
    if (l10n::mirrored_layout())
        t->x = 50;
    else if (modern)
        t->x = ui::min_vis_x() + ui::visible_width() * 0.9;
    else
        t->x = Display::metrics().contentWidth - t->width() + 20;
    t->y = 100;
    if (modern) {
        // Theme 50: the title bar is 101 high and the trash icon stands in
        // it right above the icon column, so a label inside the bar reads
        // as the trash icon's caption. The label stands just under the
        // bar instead, above the first row's rename icon (45 below the
        // row's top, about 51 high), smaller where it would reach it.
        const double top = 101 + 1, icon_top = 101 + 45 - 51 / 2.0;
        // The space between top (102) and the icon (120.5), less 1, is 17.5. Ink reaching down to
        // 25 is scaled by 0.7; from about 29.2 on the factor stays at 0.6 to keep the word
        // readable.
        const Bounds ink = text_ink_bounds(*t);
        if (ink.yMax > 0 && top + ink.yMax > icon_top - 1)
            t->xScale = t->yScale = std::max(0.6, (icon_top - 1 - top) / ink.yMax);
        t->y = top;
    }
    // A long word (German "Umbenennen") stays inside the screen.
    const double half = t->width() * t->xScale / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A label wider than the screen therefore starts 4 from the left edge.
    t->x = std::clamp(t->x, ui::min_vis_x() + 4 + half,
                      std::max(ui::min_vis_x() + 4 + half, ui::min_vis_x() + ui::visible_width() - 4 - half));
    t->name = "rename label";
}

ObjectPtr SymptomsScene::build_row(const Json& row) {
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const double cw = Display::metrics().contentWidth;
    const core::ThemeColours& th = core::theme();
    // The level picks an entry of k_levels, so a value outside 0 to 3 in the record must not get
    // through.
    const int level = std::clamp(row.value("value", 0), 0, 3);
    const LevelPicture& pic = k_levels[level];
    GroupPtr group = Display::newGroup();
    ImagePtr image;
    double image_w = 60;
    if (modern) {
        const auto [iw, ih] = fit60(pic.w, pic.h);
        image =
            Display::newImageRect(group.get(), ui::theme50_folder() + pic.modern, Folder::Resource, iw, ih);
        image->x = rtl ? cw - w * 0.1 : w * 0.1;
        image->y = 45;
        ui::fill_with(*image, ui::derir().listItemOn);
        image_w = iw;
    } else {
        image = Display::newImage(group.get(), pic.classic, Folder::Resource);
        image->anchorY = 0;
        image->x = rtl ? cw - 100 : 100;
        image->y = 0;
        image_w = image->width();
    }
    image->name = "level";
    TextOptions o;
    o.text = row.value("title", std::string());
    o.font = app::state().systemFontBold;
    o.fontSize = 32 * font_resize();
    TextPtr t = Display::newText(group.get(), o);
    const Rgba colour =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    const double x = modern ? w * 0.15 : image_w + 80;
    // The anchor sits on the edge where the name starts, so shrinking a long name below pulls in
    // only its far end.
    t->anchorX = rtl ? 1 : 0;
    t->x = rtl ? cw - x : x;
    t->y = modern ? 45 : 50;
    t->name = "title";
    // A long name (German "Brust-Selbstuntersuchung") ends before the rename
    // icon, made smaller where it would reach it.
    const double icon_left = (modern ? w * 0.9 - 51.2 / 2 : 720 - 40) - 10;
    // Without the rename icon the name may run to 10 before the content's edge. In the modern look
    // with a visible width of 768 and the icon shown, the room is 655.6 - 115.2 = 540.4.
    const double room = (app::state().renamesymptoms ? icon_left : cw - 10) - x;
    if (room > 0 && t->width() > room)
        t->xScale = t->yScale = room / t->width();
    if (app::state().renamesymptoms) {
        ImagePtr icon =
            modern ? Display::newImageRect(group.get(), ui::theme50_folder() + "edit_icon.png",
                                           Folder::Resource, 51.2, 50.8)
                   : Display::newImage(group.get(), "graphics/theme0/rename_btn.png", Folder::Resource);
        const double ix = modern ? w * 0.9 : 720;
        icon->x = rtl ? cw - ix : ix;
        icon->y = modern ? 45 : 50;
        if (modern)
            ui::fill_with(*icon, ui::derir().listArrows);
        // The negative scale flips the picture itself for the mirrored layout, not just its place.
        if (rtl)
            icon->xScale = -icon->xScale;
        icon->name = "rename";
        // The icon only switches the mode. The same touch then goes on to the row, whose release
        // reaches choose_row, and that opens the rename screen because of the mode set here.
        icon->addTouchListener([this](const TouchEvent&) {
            m_mode = Mode::rename;
            return false; // the row underneath gets the touch too
        });
    }
    return group;
}

// Touches that are not a release on a row are left unhandled. Rows are created in the order of ids
// 1 to count, so a row's position and its symptom id are the same number.
bool SymptomsScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> position = ui::tableView::released_row_id(event);
    if (!position)
        return false;
    choose_row(*position);
    return true;
}

// Swaps the level picture of a row already on screen, leaving the list and the rest of the row in
// place. The level must be 0 to 3, as it is not clamped here; choose_row ensures this with its
// modulo.
void SymptomsScene::changeimg(int id, int level) {
    if (!m_list)
        return;
    // The row is drawn again from its record when it is next built; the
    // built row takes its new picture now.
    for (int pos = 1; pos <= m_list->row_count(); ++pos) {
        // A position may have no built row, and then there is no picture to swap.
        GroupPtr row = m_list->row_at(pos);
        if (!row || row->tag.value("id", 0) != id)
            continue;
        for (int i = 1; i <= row->numChildren(); ++i) {
            ObjectPtr child = row->child(i);
            // The picture is not a direct child of the row: it lies in the group that build_row
            // returned, so the search goes one group deeper and finds it by its name "level".
            if (child->kind() == DisplayObject::Kind::Group)
                for (int j = 1; j <= std::static_pointer_cast<Group>(child)->numChildren(); ++j) {
                    ObjectPtr inner = std::static_pointer_cast<Group>(child)->child(j);
                    if (inner->name == "level") {
                        // The old place is carried over, which keeps the mirrored position without
                        // working it out again.
                        const double x = inner->x, y = inner->y;
                        auto parent = std::static_pointer_cast<Group>(child);
                        const LevelPicture& pic = k_levels[level];
                        ImagePtr img;
                        if (ui::is_theme50()) {
                            const auto [iw, ih] = fit60(pic.w, pic.h);
                            img = Display::newImageRect(nullptr, ui::theme50_folder() + pic.modern,
                                                        Folder::Resource, iw, ih);
                            ui::fill_with(*img, ui::derir().listItemOn);
                        } else {
                            img = Display::newImage(nullptr, pic.classic, Folder::Resource);
                            img->anchorY = 0;
                        }
                        img->x = x;
                        img->y = y;
                        img->name = "level";
                        inner->removeSelf();
                        // Inserting at the index of the removed picture keeps the drawing order
                        // within the group.
                        parent->insert(j, img);
                        return;
                    }
                }
        }
    }
}

// The one place where a tap takes effect: it either opens the rename screen or raises the level
// and stores the whole day's text. An id outside the list is ignored without a sound.
void SymptomsScene::choose_row(int id) {
    if (id < 1 || id > static_cast<int>(m_levels.size()))
        return;
    core::audiotap();
    if (m_mode == Mode::rename) {
        removeall();
        app::director().changeScene(
            open_changesymptomname(id, l10n::option_entry(l10n::option_lists().mySymptoms, id)));
        return;
    }
    int& level = m_levels[static_cast<std::size_t>(id - 1)];
    // The level goes 0, 1, 2, 3 and back to 0, so a fourth tap clears the symptom.
    level = (level + 1) % 4;
    changeimg(id, level);
    const std::string text = symptoms_text(m_levels);
    bool stored = core::db_insert(fordate(), core::keys::sy, text);
    // With no symptom left the day's entry is removed rather than kept as an empty text. The
    // delete stands before the && so that it runs even if the insert failed; success is reported
    // only when both worked.
    if (text.empty())
        stored = core::db_delete(fordate(), core::keys::sy) && stored;
    tell_if_not_stored(stored);
}

void SymptomsScene::trashBtnRelease() {
    core::audiotap();
    // A delete the database refuses keeps the entry and the screen.
    if (!core::db_delete(fordate(), core::keys::sy)) {
        tell_not_saved();
        return;
    }
    leave();
}

void SymptomsScene::on_remove(app::RemoveReason) {
    // The list may not exist yet or may already be gone. After the reset changeimg returns at once
    // instead of touching removed rows.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace day
