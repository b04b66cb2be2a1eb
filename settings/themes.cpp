/*
 * The theme list (see themes.h): its rows in the three views, the marks of
 * the active theme, what a tap chooses, and the hand-over at the end of a
 * theme upload.
 */
#include "settings/themes.h"

#include "ads/globals.h"
#include "app/state.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "settings/listrows.h"
#include "settings/look.h"
#include "settings/themestate.h"
#include "settings/themeupload.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <algorithm>
#include <cmath>

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

// The user name that shows the upload row whatever the server says.
constexpr const char* k_upload_user = "quorvanplisket";

constexpr double k_row_height = 100;

// Text that is no number becomes -1, which lies outside both ranges that marks tests, 1 to 6 and 7
// to 12, so neither door to a sub-list is marked for it.
double theme_number(const std::string& text) {
    return core::to_number(text).value_or(-1);
}

} // namespace

// The table is indexed by the theme number less one, so theme 7 takes the seventh entry, black.
// Other numbers, such as 19, give nothing; build_row then tints the icon with the list colour in
// the modern look and leaves it untinted in the classic one.
std::optional<core::Colour> ThemesScene::swatch(int theme) {
    static const core::Colour swatches[] = {
        {100, 100, 100}, {65, 77, 100}, {131, 69, 69}, {68, 102, 73}, {119, 69, 122}, {202, 157, 0},
        {0, 0, 0},       {0, 30, 100},  {85, 0, 0},    {0, 86, 6},    {190, 40, 170}, {96, 80, 0},
    };
    if (theme < 1 || theme > 12)
        return std::nullopt;
    return swatches[theme - 1];
}

// With theme 9 active, the main list marks its plain door and the plain sub-list marks the row of
// theme 9. The active theme is a double parsed from stored text, so the comparison with floor
// keeps a fraction such as 6.5 from marking a door; a theme row needs no such test, as its whole
// number never equals a fraction.
bool ThemesScene::marks(RowKind kind, int theme, double acttheme) {
    switch (kind) {
    case RowKind::transparent:
        return acttheme >= 1 && acttheme <= 6 && acttheme == std::floor(acttheme);
    case RowKind::plain:
        return acttheme >= 7 && acttheme <= 12 && acttheme == std::floor(acttheme);
    case RowKind::upload:
        return false;
    case RowKind::theme:
        return theme == acttheme;
    }
    return false;
}

const ThemesScene::Row* ThemesScene::row_of_theme(int theme) const {
    auto it = std::find_if(m_data.begin(), m_data.end(),
                           [&](const Row& r) { return r.kind == RowKind::theme && r.theme == theme; });
    return it == m_data.end() ? nullptr : &*it;
}

const ThemesScene::Row* ThemesScene::row_of_kind(RowKind kind) const {
    auto it = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.kind == kind; });
    return it == m_data.end() ? nullptr : &*it;
}

std::string ThemesScene::title() const {
    return lg("lg_th_themes");
}

std::string ThemesScene::title_icon() const {
    return ui::theme50_folder() + "list_pref_colors.png";
}

void ThemesScene::prepare(const Json&) {
    // The calendar has captured itself in the individual theme: the theme
    // of before comes back first, so that this screen is drawn in it, and
    // the upload goes out.
    app::RunState& s = app::state();
    if (s.dothemescreenshot != "2") {
        core::setglobalcolors(core::prefs().acttheme);
        return;
    }
    ThemeScreens& t = theme_screens();
    // The upload form stored the individual theme in the database before it went to the calendar,
    // so the theme of before has to be stored again here, not just shown. When remembertheme is
    // empty, the active theme stays.
    set_active_theme(t.remembertheme.empty() ? core::prefs().acttheme : t.remembertheme);
    core::checkforinternet();
    dothemeupload();
    // Cleared so that the next entry to this screen does not send the upload again.
    s.dothemescreenshot = "0";
}

void ThemesScene::read_rows() {
    m_data.clear();
    const std::string& part = app::state().themespart;
    const auto& names = l10n::option_lists().myThemes;
    const double active = theme_number(core::prefs().acttheme);
    // The id is taken from the size before the row is appended, so the first row gets 1 and the
    // ids follow the order of the calls. The active mark is worked out here once; a change of
    // theme shows only after the rows are read again.
    auto add = [this, active](std::string category, std::string title, RowKind kind, int theme = 0) {
        Row r;
        r.category = std::move(category);
        r.title = std::move(title);
        r.kind = kind;
        r.theme = theme;
        r.active = marks(kind, theme, active);
        r.id = static_cast<int>(m_data.size()) + 1;
        m_data.push_back(std::move(r));
    };
    auto theme_row = [&](const std::string& category, int theme) {
        add(category, l10n::option_entry(names, theme), RowKind::theme, theme);
    };

    // A sub-list runs over six themes from 1 or from 7, so part "2" gives themes 7 to 12. These
    // are the same ranges by which marks chooses the door to mark, and the two must change
    // together.
    if (part == "1" || part == "2") {
        const std::string header = lg(part == "1" ? "lg_th_trans" : "lg_th_plain");
        const int first = part == "1" ? 1 : 7;
        for (int theme = first; theme < first + 6; ++theme)
            theme_row(header, theme);
        m_order = {header};
        return;
    }

    const std::string basic = lg("lg_th_basic");
    const std::string individual = lg("lg_th_indi");
    const std::string more = lg("lg_th_more");
    m_order = {basic, individual, more};
    const core::CoreGlobals& g = core::globals();
    if (g.derirUIAvailable)
        theme_row(basic, static_cast<int>(theme_number(g.derirThemeID)));
    theme_row(basic, 16);
    theme_row(basic, 17);
    add(basic, lg("lg_thc_sunrise"), RowKind::theme, 19);
    theme_row(basic, 14);

    add(individual, individual, RowKind::theme, 18);
    // This reaches the row that add has just appended, so it must come before the next add.
    m_data.back().editable = true;
    const bool upload = ads::globals().themedownupload == "2" ||
                        core::db_getusername(core::prefs().actuserid) == k_upload_user;
    if (upload)
        add(individual, lg("lg_th_upload"), RowKind::upload);

    add(more, lg("lg_th_trans"), RowKind::transparent);
    add(more, lg("lg_th_plain"), RowKind::plain);
}

void ThemesScene::build(Group& view, const Json&) {
    ui::kit().font_resize = font_resize();
    read_rows();

    std::vector<Json> data;
    // The list gets only the title, category and id. build_row and choose_row find the full row in
    // m_data by that id, which is why read_rows has to run first.
    for (const Row& r : m_data)
        data.push_back({{"title", r.title}, {"category", r.category}, {"id", r.id}});
    m_list = add_settings_list(
        view, std::move(data), &m_order, [this](const TouchEvent& e) { return listButtonRelease(e); },
        [this](const Json& row) { return build_row(row); });
    add_banner_strip(view);
}

// An id that m_data does not hold gives an empty group. Since ids start at 1, the fallback 0 for a
// record without an id ends there too.
ObjectPtr ThemesScene::build_row(const Json& record) {
    const bool look50 = modern();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const int id = record.value("id", 0);
    auto it = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    GroupPtr group = Display::newGroup();
    if (it == m_data.end())
        return group;
    const Row& row = *it;
    const double icon_x = rtl ? w - 70 : 70;

    // The modern look marks the active row with a filled background.
    if (row.active && look50) {
        auto mark = Display::newRect(group.get(), 0, 0, w, k_row_height);
        ui::fill_with(*mark, ui::derir().toggleButtonOn);
        mark->name = "active mark";
    }

    const std::string icon_file =
        look50 ? ui::theme50_folder() + "list_pref_colors.png" : "graphics/theme0/list_pref_colors.png";
    ImagePtr icon = Display::newImageRect(group.get(), icon_file, Folder::Resource, 60, 60);
    if (icon) {
        icon->x = icon_x;
        icon->y = k_row_height / 2;
        if (auto colour = row.kind == RowKind::theme ? swatch(row.theme) : std::nullopt)
            ui::fill_with(*icon, *colour);
        else if (look50)
            ui::fill_with(*icon, ui::derir().listItemOn);
        if (rtl)
            icon->xScale = -1;
        icon->name = "icon";
    }
    if (row.active && !look50) {
        // The frame reaches 34 from the icon's centre where the icon reaches 30, which leaves a
        // margin of 4 on each side.
        auto frame = Display::newRect(group.get(), icon_x - 34, k_row_height / 2 - 34, 68, 68);
        frame->fill = Paint::none();
        frame->setStrokeColor(0, 255, 0);
        frame->strokeWidth = 2;
        frame->name = "active mark";
    }

    // The editable row gives up 80 more of the width for its edit icon: at a width of 640 its
    // title gets 340 where the other titles get 420.
    add_row_title(*group, row.title, 32 * font_resize(), w - (row.editable ? 300 : 220), TitleFit::shorten,
                  130, k_row_height / 2);

    // The rows that lead on carry the arrow; the individual theme's row also
    // its edit icon, which in the modern look stands where the arrow is.
    const bool leads_on = row.kind != RowKind::theme || row.editable;
    if (leads_on && !(look50 && row.editable))
        add_more_arrow(*group, look50 ? ui::rgba(ui::derir().listArrows) : list_text_colour(),
                       look50 ? 1 : 0.5, k_row_height / 2);
    if (row.editable) {
        const std::string edit_file =
            look50 ? ui::theme50_folder() + "edit_icon.png" : std::string("graphics/theme0/rename_btn.png");
        ImagePtr edit = Display::newImageRect(group.get(), edit_file, Folder::Resource, 56, 56);
        if (edit) {
            // Measured from the end of the row: at a width of 640 the classic icon stands at 520
            // and the modern one at 595, and in a mirrored layout at 120 and 45.
            const double from_end = look50 ? 45 : 120;
            edit->x = rtl ? from_end : w - from_end;
            edit->y = k_row_height / 2;
            if (look50)
                ui::fill_with(*edit, ui::derir().listArrows);
            if (rtl)
                edit->xScale = -1;
            // listButtonRelease looks the icon up by this name, so the two must agree.
            edit->name = "edit";
        }
    }
    return group;
}

void ThemesScene::title_tapped() {
    if (m_list)
        m_list->scrollTo(m_list->top);
}

bool ThemesScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> id = ui::tableView::released_row_id(event);
    if (!id)
        return false;
    // A release over the edit icon, or close beside it, is a tap on it.
    choose_row(*id, released_on(event, "edit", 25));
    return true;
}

// Each case sets what the next scene will read and names that scene; the move itself is left to
// leave. An id that is not in the list does nothing, not even the tap sound, and on_edit counts
// only on the editable row.
void ThemesScene::choose_row(int id, bool on_edit) {
    auto row = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    if (row == m_data.end())
        return;
    core::audiotap();
    app::RunState& s = app::state();
    std::string next;
    if (row->editable && on_edit) {
        next = core::scenes::colorparts;
    } else {
        switch (row->kind) {
        case RowKind::transparent:
            // The sub-list is this same scene entered again, and read_rows tells from themespart
            // which rows to make, so it is set before the move.
            s.themespart = "1";
            next = core::scenes::themes;
            break;
        case RowKind::plain:
            s.themespart = "2";
            next = core::scenes::themes;
            break;
        case RowKind::upload:
            next = core::scenes::themes_upload;
            break;
        case RowKind::theme:
            // Memory is changed first; a failed store is reported to the user and does not stop
            // the move to the calendar.
            core::prefs().acttheme = core::number_text(static_cast<long long>(row->theme));
            if (!core::db_insertpref(core::prefs().actuserid, core::keys::th, core::prefs().acttheme))
                core::tell_not_saved();
            s.themespart = "0";
            next = core::scenes::pelun;
            break;
        }
    }
    if (auto* ga = core::services().googleAnalytics) {
        const std::string& theme = core::prefs().acttheme;
        ga->logEvent({{"category", "Theme"}, {"label", "ChangedTheme"}, {"action", theme}, {"value", theme}});
    }
    leave(next);
}

void ThemesScene::leave(const std::string& scene) {
    core::setglobalcolors(core::prefs().acttheme);
    gotoscene(scene);
}

void ThemesScene::backBtnRelease() {
    core::audiotap();
    app::RunState& s = app::state();
    if (s.themespart != "0") {
        s.themespart = "0";
        leave(core::scenes::themes);
        return;
    }
    leave(core::scenes::prefs);
}

void ThemesScene::on_remove(app::RemoveReason) {
    // cleanUp needs the list still in hand, so the pointer is let go after it; from then on
    // title_tapped finds no list and does nothing.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace settings
