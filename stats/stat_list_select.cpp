/*
 * The history list's filter (see stat_list_select.h).
 */
#include "stats/stat_list_select.h"

#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <cmath>

namespace stats {

using namespace platform;
using l10n::lg;

namespace {

// Row numbers run from 1 to this value in the stored text and in the list, while vectors use the
// row number less one. Each index into the states is checked against it first.
constexpr int k_rows = 15;

} // namespace

// Only rows above 0 are written, and the number in the text is one more than the index: states 0,
// 1, 0, 2 give "2-1*4-2*". A shorter vector is accepted, and entries after the fifteenth are
// ignored.
std::string filter_value(const std::vector<int>& states) {
    std::string value;
    for (std::size_t i = 0; i < states.size() && i < k_rows; ++i)
        if (states[i] > 0)
            value += std::to_string(i + 1) + "-" + std::to_string(states[i]) + "*";
    return value;
}

// The result has fifteen entries whatever the text holds, so callers may index it by row number
// less one. Items that name no valid row are skipped and the others still count.
std::vector<int> filter_states(const std::string& li) {
    std::vector<int> states(k_rows, 0);
    std::vector<bool> seen(k_rows, false);
    for (const std::string& item : core::decodeCommunication(li, "*")) {
        const auto dash = item.find('-');
        // Without a dash, find gives npos and substr takes the whole item, so "3" still names row
        // 3, with state 0 from below.
        const auto number = core::to_number(item.substr(0, dash));
        // This must come before the cast. It refuses fractions, 0 and 16 alike, so the index below
        // lies between 0 and 14.
        if (!number || *number != std::floor(*number) || *number < 1 || *number > k_rows)
            continue;
        const auto row = static_cast<std::size_t>(*number - 1);
        if (seen[row])
            continue;
        // The row is marked before its state is read, so a first item with an unreadable state
        // still wins over a later one for the same row and leaves it at 0.
        seen[row] = true;
        // The test for npos is needed because npos + 1 wraps to 0, and the row number itself would
        // then be read as the state.
        const auto state = dash == std::string::npos ? std::nullopt : core::to_number(item.substr(dash + 1));
        states[row] = state ? static_cast<int>(*state) : 0;
    }
    return states;
}

std::string StatListSelectScene::switch_image(int state) const {
    return image_folder() + (state == 0 ? "switch_on.png" : "switch_off.png");
}

// The states are loaded before the list is made, because build_row picks each switch picture from
// m_states. The row number goes into both "id", which the tap handler receives, and "idtask",
// which build_row reads.
void StatListSelectScene::build(Group& view, const Json&) {
    const core::Prefs& p = core::prefs();
    m_states = filter_states(core::db_getvaluepref(p.actuserid, core::keys::li, ""));
    const bool modern = ui::is_theme50();
    const std::string folder = image_folder();

    std::vector<Json> data;
    for (int row = 1; row <= k_rows; ++row)
        data.push_back(Json{{"id", row},
                            {"idtask", row},
                            {"title", l10n::option_entry(l10n::option_lists().myItems, row)},
                            {"moreimg", 0}});
    m_list = add_list(
        view, std::move(data), 0, [this](const Json& record) { return build_row(record); },
        [this](int id) { listButtonRelease(id); });

    add_title_bar(view, list_title_bar(lg("lg_filter"), "graphics/theme0/backButton_back.png", m_list));

    const double x = ui::min_vis_x() + ui::visible_width() - 80;
    if (!modern) {
        ui::ButtonOptions o;
        o.parent = &view;
        o.defaultFile = "graphics/theme0/onoff_btn.png";
        o.onRelease = [this](const TouchEvent&) {
            trashBtnRelease();
            return true;
        };
        GroupPtr button = ui::newImageButton(o);
        button->x = x;
        button->y = ui::kit().movenavbarfromtop;
        button->name = "show hide all";
        // The rest of the method is for the flat look only.
        return;
    }
    // The flat look: the switch-off and switch-on pictures side by side.
    int side = -1;
    // side is -1 for the first picture and 1 for the second, so they sit 30 units left and right
    // of x. At 54 wide they leave a gap of 6 between them.
    for (const char* file : {"switch_off.png", "switch_on.png"}) {
        ImagePtr img = Display::newImageRect(&view, folder + file, Folder::Resource, 54, 35);
        img->x = x + side * 30;
        img->y = 50;
        ui::fill_with(*img, ui::derir().toggleButtonOn);
        img->name = "show hide all picture";
        side = 1;
    }
    // One rectangle takes the taps for both pictures, from x - 70 to x + 70. It is invisible, and
    // a hidden object gets no touches unless isHitTestable is set.
    auto area = Display::newRect(&view, x - 70, 5, 140, 90);
    area->isVisible = false;
    area->isHitTestable = true;
    area->name = "show hide all";
    on_release(*area, [this] { trashBtnRelease(); });
}

// A record without a row number reads as 0 and gives no row, which also keeps the index into
// m_states in range.
ObjectPtr StatListSelectScene::build_row(const Json& record) {
    const int row = record.value("idtask", 0);
    if (row < 1 || row > k_rows)
        return nullptr;
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    GroupPtr g = Display::newGroup();
    ImagePtr sw = Display::newImageRect(g.get(), switch_image(m_states[static_cast<std::size_t>(row - 1)]),
                                        Folder::Resource, 90, 56);
    sw->x = rtl ? w - 80 : 80;
    sw->y = 50;
    if (ui::is_theme50())
        ui::fill_with(*sw, ui::derir().toggleButtonOn);
    // listButtonRelease looks for the picture by this name, so the two must change together.
    sw->name = "switch";
    const Rgba c = row_text_colour();
    TextOptions o;
    o.text = record.value("title", std::string());
    o.font = app::state().systemFontBold;
    o.fontSize = 30;
    TextPtr label = Display::newText(g.get(), o);
    label->setTextColor(c.r, c.g, c.b, c.a);
    label->anchorX = rtl ? 1 : 0;
    label->x = rtl ? w - 160 : 160;
    label->y = 50;
    label->name = "label";
    return g;
}

// The state is flipped first, then the picture if the row has an object at the moment, and last
// the whole set is stored. A row without one needs nothing more, since build_row takes its picture
// from m_states.
void StatListSelectScene::listButtonRelease(int id) {
    if (id < 1 || id > k_rows)
        return;
    core::audiotap();
    // This is a reference, so the flip changes m_states itself and store() below writes the new
    // value.
    int& state = m_states[static_cast<std::size_t>(id - 1)];
    // Any state other than 0 goes back to 0, so a stored 2 becomes 0 on the first tap and 1 on the
    // second.
    state = state == 0 ? 1 : 0;
    // The picture changes in place; the list keeps its position.
    if (GroupPtr row = m_list ? m_list->row_at(id) : nullptr) {
        // Child positions count from 1. The group from build_row is looked for among the row's
        // children, and the switch one level further down.
        for (int i = 1; i <= row->numChildren(); ++i) {
            auto content = std::dynamic_pointer_cast<Group>(row->child(i));
            if (!content)
                continue;
            for (int k = 1; k <= content->numChildren(); ++k) {
                ObjectPtr old = content->child(k);
                if (old->name != "switch")
                    continue;
                // The new picture is made without a parent and then inserted at the old one's
                // position, which keeps the drawing order. Size, place and fill are copied so that
                // the tint of the flat look survives.
                ImagePtr fresh = Display::newImageRect(nullptr, switch_image(state), Folder::Resource,
                                                       old->width(), old->height());
                fresh->x = old->x;
                fresh->y = old->y;
                fresh->fill = old->fill;
                fresh->name = "switch";
                content->insert(k, fresh);
                old->removeSelf();
                break;
            }
        }
    }
    store();
}

// With every row shown the key is deleted, not written empty. If saving fails the user is told,
// but the switches keep the new choice.
void StatListSelectScene::store() {
    const std::string& user = core::prefs().actuserid;
    const std::string value = filter_value(m_states);
    const bool stored = value.empty() ? core::db_deletepref(user, core::keys::li)
                                      : core::db_insertpref(user, core::keys::li, value);
    if (!stored)
        core::tell_not_saved();
}

// The direction comes from onoffvalue in the app's run state, so it outlives this scene and
// ignores single row taps. At 1 the key is deleted and every row shows; otherwise all fifteen rows
// are stored with state 1.
void StatListSelectScene::trashBtnRelease() {
    core::audiotap();
    app::RunState& s = app::state();
    const std::string& user = core::prefs().actuserid;
    if (s.onoffvalue == 1) {
        s.onoffvalue = 0;
        if (!core::db_deletepref(user, core::keys::li))
            core::tell_not_saved();
    } else {
        s.onoffvalue = 1;
        if (!core::db_insertpref(user, core::keys::li, filter_value(std::vector<int>(k_rows, 1))))
            core::tell_not_saved();
    }
    // m_states is not touched here. The scene is opened again under its own name, and build reads
    // the new value from the database.
    removeall();
    app::change_scene_soon(scene_name());
}

void StatListSelectScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace stats
