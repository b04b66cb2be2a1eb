/*
 * The list of on/off switches that the general switches and the hidden
 * features share (see switchlist.h).
 */
#include "settings/switchlist.h"

#include "app/state.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "settings/listrows.h"
#include "settings/look.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <algorithm>

namespace settings {

using namespace platform;
using l10n::lg;

// The pointer leads into m_data, so it holds only until build clears and refills the rows; an
// unknown key gives null.
const SwitchListScene::Row* SwitchListScene::row_of_key(const std::string& key) const {
    auto it = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.key == key; });
    return it == m_data.end() ? nullptr : &*it;
}

// Fills m_specs and m_data in the same order, one row per switch. choose_row relies on this: a
// row's index in m_data also finds its spec, so neither vector may be sorted or filtered alone.
void SwitchListScene::build(Group& view, const Json&) {
    const std::string& user = core::prefs().actuserid;
    m_specs = switches();
    m_data.clear();
    m_images.clear();
    for (const SwitchSpec& spec : m_specs) {
        const std::string stored = core::db_getvaluepref(user, spec.key, spec.read_default);
        // The mirror gets the stored text, not what the switch shows: an inverted switch that
        // shows on passes "0".
        if (sets_mirrors_on_open() && spec.set_mirror)
            spec.set_mirror(stored);
        // A text that is neither "0" nor "1" shows as off for both kinds of switch.
        const bool on = spec.inverted ? stored == "0" : stored == "1";
        Row row;
        row.number = spec.title;
        row.title = l10n::option_entry(titles(), spec.title);
        row.header = lg(spec.header);
        row.key = spec.key;
        row.state = on ? 1 : 0;
        // Counted before the push, so the first row gets 1. The 0 that build_row falls back to
        // therefore matches no row.
        row.id = static_cast<int>(m_data.size()) + 1;
        m_data.push_back(std::move(row));
    }
    // Headers go through lg here just as in row.header, so both sides carry the same translated
    // text.
    m_order.clear();
    for (const char* header : header_order())
        m_order.emplace_back(lg(header));

    std::vector<Json> data;
    for (const Row& r : m_data)
        data.push_back({{"title", r.title}, {"category", r.header}, {"id", r.id}});
    m_list = add_settings_list(
        view, std::move(data), &m_order, [this](const TouchEvent& e) { return listButtonRelease(e); },
        [this](const Json& row) { return build_row(row); });
    add_banner_strip(view);
}

double SwitchListScene::switch_x() const {
    const double w = ui::visible_width();
    return l10n::mirrored_layout() ? w - 90 : 90;
}

// An index above 0 inserts at that child position, counted from 1; 0 appends. The result is null
// when the picture cannot be made.
ImagePtr SwitchListScene::add_switch_image(Group& group, int state, int index) {
    const bool look50 = modern();
    const std::string file = image_folder() + (state == 1 ? "switch_on.png" : "switch_off.png");
    // The modern pictures are flat and take the colour of their state.
    ImagePtr image =
        Display::newImageRect(nullptr, file, Folder::Resource, look50 ? 92.4 : 100, look50 ? 60 : 60);
    if (!image)
        return image;
    if (index > 0)
        group.insert(index, image);
    else
        group.insert(image);
    image->x = switch_x();
    image->y = 50;
    if (look50)
        ui::fill_with(*image, state == 1 ? ui::derir().toggleButtonOn : ui::derir().listItemOff);
    image->name = state == 1 ? "switch on" : "switch off";
    return image;
}

ObjectPtr SwitchListScene::build_row(const Json& row) {
    const double w = ui::visible_width();
    const int id = row.value("id", 0);
    GroupPtr group = Display::newGroup();
    // The state comes from the screen's rows, which a tap changes, not from
    // the list's copy of the data, so that a row rebuilt after scrolling
    // shows it as it is now.
    auto it = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    const int state = it == m_data.end() ? 0 : it->state;
    // The map holds weak pointers, so it keeps no picture alive after its row is gone; a rebuilt
    // row replaces its entry.
    m_images[id] = add_switch_image(*group, state);
    add_row_title(*group, row.value("title", std::string()), 30 * font_resize(), w - 190, TitleFit::shorten,
                  170, 50);
    return group;
}

void SwitchListScene::title_tapped() {
    if (m_list)
        m_list->scrollTo(m_list->top);
}

bool SwitchListScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> id = ui::tableView::released_row_id(event);
    if (!id)
        return false;
    choose_row(*id);
    return true;
}

// The state flips first, because both the new picture and any later build_row take it from the
// row. An id without a row changes nothing.
void SwitchListScene::choose_row(int id) {
    auto row = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    if (row == m_data.end())
        return;
    const SwitchSpec& spec = m_specs[static_cast<std::size_t>(row - m_data.begin())];
    row->state = row->state == 1 ? 0 : 1;

    // The picture changes in place, in the row as it stands.
    auto found = m_images.find(id);
    if (found != m_images.end()) {
        // The lock fails once the row's picture is gone. Then only m_data changes, and build_row
        // draws the new state when the row is built again.
        if (ImagePtr old = found->second.lock(); old && old->parent() && !old->removed()) {
            Group& group = *old->parent();
            // The position is looked up before the removal, so the new picture takes the old one's
            // place in the drawing order: a picture at 1 under a title at 2 is replaced at 1.
            // Appending would put it over the title.
            int index = 0;
            for (int i = 1; i <= group.numChildren(); ++i)
                if (group.child(i) == old)
                    index = i;
            old->removeSelf();
            found->second = add_switch_image(group, row->state, index);
        }
    }

    const bool on = row->state == 1;
    // The reverse of the reading in build: an inverted switch turned on stores "0", which build
    // reads as on again.
    const std::string stored = spec.inverted ? (on ? "0" : "1") : (on ? "1" : "0");
    if (!core::db_insertpref(core::prefs().actuserid, spec.key, stored))
        core::tell_not_saved();
    if (spec.set_mirror)
        spec.set_mirror(stored);
    // After the mirror: switching the tap sound on is heard at once.
    core::audiotap();
}

// The rows in m_data stay, so row_of_key still answers afterwards; the list and the picture
// entries go.
void SwitchListScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
    m_images.clear();
}

} // namespace settings
