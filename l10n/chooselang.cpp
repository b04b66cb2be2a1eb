/*
 * The language chooser screen (see chooselang.h). The rows keep their
 * left-to-right layout under every language, Arabic included; the list's
 * own headers follow the language as the list view draws them.
 */
#include "l10n/chooselang.h"

#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "ui/kit.h"

#include <algorithm>

namespace l10n {

using namespace platform;

namespace {

// The order of the rows: the most asked-for languages first, then the rest
// by number.
constexpr int k_row_order[] = {1,  2,  10, 7,  12, 3,  4,  15, 5,  6,  8,  9,  11, 13, 14,
                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

} // namespace

void ChooseLangScene::add_data(Row row) {
    row.id = ++m_counter;
    m_data.push_back(std::move(row));
}

std::string ChooseLangScene::title() const {
    return lg("lg_lang_choose");
}

std::string ChooseLangScene::title_icon() const {
    return "graphics/theme" + core::globals().derirThemeID + "/list_worldcube.png";
}

void ChooseLangScene::build(Group& view, const Json&) {
    m_data.clear();
    m_counter = 0;
    const std::string languages = lg("lg_languages");
    const std::string volunteer = lg("lg_volunteer");
    for (int number : k_row_order)
        add_data({option_entry(option_lists().myLangs, number), languages, number, 0});
    add_data({lg("lg_helptranslate"), volunteer, k_help_row, 0});

    const std::string folder = ui::is_theme50() ? "theme50" : "theme0";
    const core::ThemeColours& th = core::theme();
    ui::tableView::ListOptions options;
    for (const Row& r : m_data)
        options.data.push_back(
            {{"title", r.title}, {"category", r.category}, {"idtask", r.idtask}, {"id", r.id}});
    options.defaultImage = "graphics/" + folder + "/listItemBg.png";
    options.over = "graphics/" + folder + "/listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return listButtonRelease(e); };
    options.top = 100;
    options.bottom = 100;
    options.cat = "category";
    m_order = {languages, volunteer};
    options.order = &m_order;
    Rgba back = ui::rgba(th.listbackcolor);
    back.a = 255;
    options.backgroundColor = back;
    options.useDefaultCells = true;
    options.isDerirHeader = ui::is_theme50();
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    // The list lies above the page background and under the title bar,
    // which the base drew before this content.
    if (m_list && m_list->group())
        view.insert(2, m_list->group());
}

ObjectPtr ChooseLangScene::build_row(const Json& row) {
    const core::ThemeColours& th = core::theme();
    const bool modern = ui::is_theme50();
    const int number = row.value("idtask", 0);
    const bool active = number == actlanguage_number();
    GroupPtr group = Display::newGroup();

    if (modern) {
        auto bg = Display::newRect(group.get(), 15, 5, ui::visible_width() - 30, 80);
        ui::fill_with(*bg, active ? ui::derir().toggleButtonOn : ui::derir().rowBG);
        bg->name = "row background";
    }
    auto marker = Display::newRect(group.get(), 56, 6, 80, 80);
    if (active)
        marker->setFillColor(0, 255, 0, 255);
    else
        ui::fill_with(*marker, th.listcatbackcol2);
    marker->isVisible = !modern;
    marker->name = "marker";

    TextOptions text;
    text.text = row.value("title", std::string());
    text.font = app::state().systemFontBold;
    text.fontSize = 32 * font_resize();
    TextPtr title = Display::newText(group.get(), text);
    const Rgba colour =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    title->setTextColor(colour.r, colour.g, colour.b, colour.a);
    title->anchorX = 0;
    title->x = modern || number == k_help_row ? 60 : 216;
    title->y = 50;
    title->name = "title";
    return group;
}

bool ChooseLangScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> id = ui::tableView::released_row_id(event);
    if (!id)
        return false;
    choose_row(*id);
    return true;
}

void ChooseLangScene::choose_row(int id) {
    auto row = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    if (row == m_data.end())
        return;
    core::audiotap();
    const int number = row->idtask;
    if (number == k_help_row) {
        gotocalendar(core::scenes::translate);
        return;
    }
    // The chosen language is stored and loaded even when it is the one in
    // force, so the change is always reported and the texts are fresh.
    auto& prefs = core::prefs();
    prefs.actlanguage = std::to_string(number);
    if (!core::db_insertpref(prefs.actuserid, core::keys::la, number))
        core::tell_not_saved();
    setlg_auto(LanguageLoad::changed);
    gotocalendar(core::scenes::prefs);
}

void ChooseLangScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace l10n
