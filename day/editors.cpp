/*
 * The entry editors' frame and the bleeding-strength and mood editors (see
 * editors.h).
 */
#include "day/editors.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/chday.h"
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

// ---- The frame --------------------------------------------------------------

void EditorScene::build(Group& view, const Json&) {
    const app::RunState& s = app::state();
    m_day = core::create_fdate(s.showyear, s.showmonth, s.choosedday);
    build_editor(view);
    if (has_trash())
        add_trash(view);
}

void EditorScene::add_trash(Group& view) {
    const double y = ui::kit().movenavbarfromtop;
    const double x = ui::min_vis_x() + ui::visible_width() - 60;
    if (ui::is_theme50()) {
        ImagePtr trash = Display::newImageRect(&view, ui::theme50_folder() + "trash.png", Folder::Resource, 50, 56);
        if (!trash)
            return;
        trash->x = x;
        trash->y = y;
        ui::fill_with(*trash, ui::derir().trashButton);
        trash->name = "trash";
        trash->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                trashBtnRelease();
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
    removeall();
    app::change_scene_soon(parent_scene());
}

namespace {

// The part of the page below the title band, where the editors take touches.
ShapePtr touch_area(Group& view, std::function<bool(const TouchEvent&)> fn) {
    const double top = 100;
    auto area = Display::newRect(&view, ui::min_vis_x(), top, ui::visible_width(),
                                 Display::metrics().contentHeight - top);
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

std::string label_or(const char* key, const char* fallback) {
    const std::string& text = lg(key);
    return text.empty() ? std::string(fallback) : text;
}

} // namespace

// ---- Bleeding strength ----------------------------------------------------------

std::string BflowScene::title() const {
    return lg("lg_bloodflow");
}

std::string BflowScene::title_icon() const {
    return ui::theme50_folder() + "bloodflow.png";
}

std::string BflowScene::stored_text(double value) {
    if (value <= 0)
        return "0";
    if (value >= 100)
        return "100";
    return core::number_text(std::round(value * 10) / 10);
}

std::string BflowScene::value_text() const {
    const double shown = ui::is_theme50() ? static_cast<double>(core::round_half_up(m_value)) : m_value;
    return core::numbersToLang(core::number_text(shown)) + "%";
}

void BflowScene::show() {
    if (m_text)
        m_text->setText(value_text());
}

void BflowScene::updatewert(const std::string& value) {
    if (value.empty()) {
        core::db_delete(fordate(), "!bf!");
        return;
    }
    core::db_insert(fordate(), "!bf!", value);
    show();
}

void BflowScene::build_editor(Group& view) {
    m_value = std::floor(core::to_number(core::db_getvalue(fordate(), "!bf!", "50")).value_or(50));
    m_moved = false;
    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    if (!modern) {
        touch_area(view, [this](const TouchEvent& e) { return touch(e); });
        const double bottom = Display::metrics().contentHeight - app::state().bannerHeight;
        ImagePtr rainbow = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), bottom - 200);
        if (rainbow) {
            rainbow->x = cx;
            rainbow->y = 200 + (bottom - 200) / 2;
            rainbow->name = "rainbow";
        }
        TextOptions o;
        o.text = lg("lg_swipeupdown");
        o.fontSize = 30 * font_resize();
        TextPtr hint = Display::newText(&view, o);
        hint->x = cx;
        hint->y = 565;
        hint->name = "hint";
        m_text = value_label(view, cx, 150, 65 * font_resize(), ui::rgba(core::theme().listtextcolor));
    } else {
        m_text = value_label(view, cx, 150, 65 * font_resize(), ui::rgba(ui::derir().titleRect));
        ui::SliderOptions options;
        options.parent = &view;
        options.startPos = m_value / 100;
        options.marks.topString = label_or("lg_higher", "Higher");
        options.marks.bottomStr = label_or("lg_lower", "Lower");
        options.moveCallback = [this](double p) { slider_moved(p); };
        options.releaseCallback = [this](double p) { slider_released(p); };
        m_slider = ui::Slider::create(options);
        if (m_slider && m_slider->group()) {
            m_slider->group()->x = cx;
            m_slider->group()->y = Display::metrics().contentHeight / 2 + 40;
        }
    }
    // Opening stores the shown value at once.
    updatewert(stored_text(m_value));
}

bool BflowScene::touch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        m_moved = false;
        break;
    case TouchPhase::moved:
        m_moved = true;
        m_value = std::clamp(std::floor(m_start_value - (e.y - m_start_y) / 50), 1.0, 100.0);
        show();
        break;
    case TouchPhase::ended:
        if (!m_moved) {
            if (e.y > 220 && e.y < 550)
                m_value += 1;
            else if (e.y > 580 && e.y < 880)
                m_value -= 1;
        }
        m_value = std::clamp(m_value, 1.0, 100.0);
        updatewert(stored_text(m_value));
        break;
    default:
        break;
    }
    return true;
}

void BflowScene::slider_moved(double position) {
    const double v = 100 * position;
    m_value = v >= 100 ? 100 : v <= 0 ? 0 : std::round(v * 10) / 10;
    show();
}

void BflowScene::slider_released(double position) {
    slider_moved(position);
    updatewert(stored_text(m_value));
}

void BflowScene::trashBtnRelease() {
    core::audiotap();
    const std::string day = fordate();
    removeall();
    core::db_delete(day, "!bf!");
    app::change_scene_soon(parent_scene());
}

void BflowScene::on_remove(app::RemoveReason) {
    updatewert(stored_text(m_value));
    m_text.reset();
    m_slider.reset();
}

// ---- Mood -------------------------------------------------------------------

std::string MoodScene::title() const {
    return lg("lg_mood");
}

std::string MoodScene::title_icon() const {
    return ui::theme50_folder() + "mood_green.png";
}

std::string MoodScene::stored_text(double value) {
    if (value <= 0)
        return "0";
    if (value >= 100)
        return "100";
    if (value == std::floor(value))
        return core::number_text(value);
    return add_zeros(value, 2);
}

std::string MoodScene::value_text() const {
    const double shown = static_cast<double>(core::round_half_up(100 - m_value));
    return core::numbersToLang(core::number_text(shown)) + "%";
}

double MoodScene::bar_y() const {
    return 1024 - m_value * 6.45 - 150;
}

void MoodScene::paintline(double) {
    if (!m_bar || ui::is_theme50())
        return;
    m_bar->y = bar_y();
}

void MoodScene::paintcircle(double value) {
    if (ui::is_theme50())
        return;
    m_lit = value > 67 ? 1 : value > 33 ? 2 : 3;
    static const Rgba k_lit[] = {{255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        const bool on = i + 1 == m_lit;
        if (m_circles[i]) {
            const Rgba c = on ? k_lit[i] : Rgba{111, 111, 111, 255};
            m_circles[i]->setFillColor(c.r, c.g, c.b, c.a);
        }
        if (m_faces[i])
            m_faces[i]->alpha = on ? 1 : 0.3;
    }
}

void MoodScene::show() {
    if (m_text)
        m_text->setText(value_text());
    paintline(m_value);
    paintcircle(m_value);
}

void MoodScene::updatewert(const std::string& value) {
    if (value.empty()) {
        core::db_delete(fordate(), "!mo!");
        return;
    }
    show();
    core::db_insert(fordate(), "!mo!", value);
}

void MoodScene::build_editor(Group& view) {
    const double stored = core::to_number(core::db_getvalue(fordate(), "!mo!", "50")).value_or(50);
    m_value = std::clamp(static_cast<double>(core::round_half_up(stored)), 0.0, 100.0);
    const bool modern = ui::is_theme50();
    ImagePtr hint = Display::newImage(&view, "graphics/theme0/rowup.png", Folder::Resource);
    if (hint) {
        hint->x = 650;
        hint->y = 550;
        hint->rotation = 180;
        hint->alpha = 0.2;
    }
    if (!modern) {
        touch_area(view, [this](const TouchEvent& e) { return touch(e); });
        static const char* const k_faces[] = {"mood_red.png", "mood_yellow.png", "mood_green.png"};
        static const double k_y[] = {325, 545, 770};
        for (int i = 0; i < 3; ++i) {
            m_circles[i] = Display::newCircle(&view, 384, k_y[i], 100);
            m_faces[i] = Display::newImage(&view, std::string("graphics/theme0/") + k_faces[i], Folder::Resource);
            if (m_faces[i]) {
                m_faces[i]->x = 384;
                m_faces[i]->y = k_y[i];
                m_faces[i]->xScale = m_faces[i]->yScale = 1.8;
            }
        }
        m_bar = Display::newRect(&view, 0, bar_y(), 768, 18);
        m_bar->anchorY = 0.5;
        m_bar->y = bar_y();
        ui::fill_with(*m_bar, core::theme().listmoodbar);
        m_bar->name = "bar";
        m_text = value_label(view, 310, 125, 65 * font_resize(), {0, 255, 0, 255});
    } else {
        m_text = value_label(view, 310, 125, 65 * font_resize(), ui::rgba(ui::derir().sliderValueText));
        ui::SliderOptions options;
        options.parent = &view;
        options.startPos = m_value / 100;
        // The slider takes its end icons from the theme-50 folder itself.
        options.marks.topIcon = "mood_red.png";
        options.marks.bottomIcon = "mood_green.png";
        options.moveCallback = [this](double p) { slider_moved(p); };
        options.releaseCallback = [this](double p) { slider_released(p); };
        m_slider = ui::Slider::create(options);
        if (m_slider && m_slider->group()) {
            m_slider->group()->x = ui::min_vis_x() + ui::visible_width() / 2;
            m_slider->group()->y = Display::metrics().contentHeight / 2;
        }
    }
    updatewert(stored_text(m_value));
}

bool MoodScene::touch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        break;
    case TouchPhase::moved: {
        const double v = static_cast<double>(core::round_half_up(m_start_value - (e.y - m_start_y) / 50));
        m_value = std::clamp(v, 0.0, 100.0);
        show();
        break;
    }
    case TouchPhase::ended:
        updatewert(stored_text(m_value));
        break;
    default:
        break;
    }
    return true;
}

void MoodScene::slider_moved(double position) {
    const double v = 100 * position;
    m_value = v >= 100 ? 100 : v <= 0 ? 0 : std::round(v * 100) / 100;
    show();
}

void MoodScene::slider_released(double position) {
    slider_moved(position);
    // The slider writes two decimals between its two ends.
    updatewert(m_value <= 0 ? "0" : m_value >= 100 ? "100" : add_zeros(m_value, 2));
}

void MoodScene::trashBtnRelease() {
    core::audiotap();
    const std::string day = fordate();
    removeall();
    core::db_delete(day, "!mo!");
    app::change_scene_soon(parent_scene());
}

void MoodScene::on_remove(app::RemoveReason) {
    updatewert(stored_text(m_value));
    m_text.reset();
    m_bar.reset();
    m_slider.reset();
    for (auto& c : m_circles)
        c.reset();
    for (auto& f : m_faces)
        f.reset();
}

} // namespace day

namespace day {

// ---- Note -------------------------------------------------------------------

std::string NoteScene::title() const {
    return lg("lg_d_note");
}

std::string NoteScene::title_icon() const {
    return ui::theme50_folder() + "note.png";
}

void NoteScene::updatewert(const std::string& text) {
    if (text.empty())
        core::db_delete(fordate(), "!no!");
    else
        core::db_insert(fordate(), "!no!", text);
}

void NoteScene::build_editor(Group& view) {
    // The note's page is a little darker than the list page.
    const Rgba page = ui::rgba(core::theme().listpageback);
    auto back = Display::newRect(&view, 0, 0, Display::metrics().contentWidth, Display::metrics().contentHeight);
    back->setFillColor(std::max(0.0, page.r - 20.0), std::max(0.0, page.g - 20.0), std::max(0.0, page.b - 20.0),
                       page.a);
    back->name = "note page";
    view.insert(2, back);
    const double left = ui::min_vis_x() + 30, top = 120;
    const double height = Display::metrics().contentHeight - top - app::state().bannerHeight - 300;
    m_box = native::newTextBox(left, top, ui::visible_width() - 60, std::max(200.0, height));
    m_box->fontSize = 48;
    m_box->setText(core::db_getvalue(fordate(), "!no!", ""));
    m_box->name = "note";
    native::setKeyboardFocus(m_box);
}

void NoteScene::close_box() {
    if (!m_box)
        return;
    if (native::keyboardFocus() == m_box)
        native::setKeyboardFocus(nullptr);
    m_box->removeSelf();
    m_box.reset();
}

void NoteScene::on_remove(app::RemoveReason) {
    if (m_box)
        updatewert(m_box->text());
    close_box();
}

void NoteScene::backBtnRelease() {
    leave();
}

void NoteScene::trashBtnRelease() {
    core::audiotap();
    native::showAlert(lg("lg_no_delnote"), lg("lg_res_sure"), {lg("lg_cancel"), lg("lg_confirm")},
                      [this](const Event& e) {
                          if (view())
                              onComplete(e);
                          return true;
                      });
}

void NoteScene::onComplete(const Event& event) {
    if (event.text("action") != "clicked" || event.data.value("index", 0) != 2)
        return;
    removeall();
    updatewert("");
    app::change_scene_soon(parent_scene());
}

void NoteScene::onSystemEvent(const Event& event) {
    // The lock screen takes over on resume without passing through the
    // editor's ways out; the typed note is stored first so it is not lost.
    if (event.text("type") == "applicationResume" && m_box) {
        const auto& rule = app::services().shouldShowPasswordScreen;
        if (rule && rule(scene_name())) {
            updatewert(m_box->text());
            close_box();
        }
    }
    EditorScene::onSystemEvent(event);
}

// ---- Mucus ------------------------------------------------------------------

std::string MucusScene::title() const {
    return lg("lg_cm_cervical");
}

std::string MucusScene::title_icon() const {
    return ui::theme50_folder() + "mucus.png";
}

void MucusScene::build_editor(Group& view) {
    m_marked = static_cast<int>(core::to_number(core::db_getvalue(fordate(), "!cm!", "0")).value_or(0));
    m_data.clear();
    for (int k = 1; k <= 5; ++k)
        m_data.push_back({l10n::option_entry(l10n::option_lists().myMucus, k), k});
    const bool modern = ui::is_theme50();
    const std::string folder = modern ? ui::theme50_folder() : std::string("graphics/theme0/");
    ui::tableView::ListOptions options;
    for (const Row& r : m_data)
        options.data.push_back({{"title", r.title}, {"id", r.id}});
    options.defaultImage = folder + "listItemBg.png";
    options.over = folder + "listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return listButtonRelease(e); };
    options.top = 100;
    options.bottom = 100;
    options.preventCategoryHeaders = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    if (m_list && m_list->group())
        view.insert(2, m_list->group());
}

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
    t->x = rtl ? w - x : x;
    t->y = 50;
    return group;
}

bool MucusScene::listButtonRelease(const TouchEvent& event) {
    if (!event.target)
        return false;
    auto it = event.target->tag.find("id");
    if (it == event.target->tag.end() || !it->is_number())
        return false;
    choose_row(it->get<int>());
    return true;
}

void MucusScene::choose_row(int id) {
    if (id < 1 || id > 5)
        return;
    core::audiotap();
    core::db_insert(fordate(), "!cm!", id);
    leave();
}

void MucusScene::trashBtnRelease() {
    core::audiotap();
    core::db_delete(fordate(), "!cm!");
    leave();
}

void MucusScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace day

namespace day {

// ---- Cervix -----------------------------------------------------------------

namespace {

const char* const k_cervix_labels[4] = {"lg_cv_position", "lg_cv_openess", "lg_cv_firmness", "lg_cv_feeling"};
const std::vector<std::string> k_cervix_choices[4] = {
    {"lg_cv_pos_1", "lg_cv_pos_2", "lg_cv_pos_3"},
    {"lg_cv_op_1", "lg_cv_op_2", "lg_cv_op_3"},
    {"lg_cv_firm1", "lg_cv_firm2", "lg_cv_firm3"},
    {"lg_cv_feel1", "lg_cv_feel2"},
};

} // namespace

std::string CervixScene::title() const {
    return lg("lg_cv_name");
}

std::string CervixScene::title_icon() const {
    return ui::theme50_folder() + "cervix_icon.png";
}

void CervixScene::build_editor(Group& view) {
    const std::string stored = core::db_getvalue(fordate(), "!ce!", "0*0*0*0");
    std::vector<std::string> fields;
    std::string field;
    for (char ch : stored + "*") {
        if (ch == '*') {
            fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double tops[4] = {170, 370, 570, 770};
    for (int row = 0; row < 4; ++row) {
        const int count = static_cast<int>(k_cervix_choices[row].size());
        const int n = row < static_cast<int>(fields.size())
                          ? static_cast<int>(core::to_number(fields[row]).value_or(0))
                          : 0;
        m_sel[row] = (n >= 1 && n <= count) ? n : 0;
        m_cells[row].clear();
        m_texts[row].clear();

        TextOptions label_options;
        label_options.text = lg(k_cervix_labels[row]);
        label_options.font = app::state().systemFontBold;
        label_options.fontSize = 30 * font_resize();
        TextPtr label = Display::newText(&view, label_options);
        const Rgba lc = ui::rgba(core::theme().listcattext);
        label->setTextColor(lc.r, lc.g, lc.b, 190);
        label->anchorX = rtl ? 1 : 0;
        label->x = rtl ? Display::metrics().contentWidth - 60 : 50;
        label->y = tops[row] - 40;

        const double width = count == 3 ? 220 : 330;
        const double height = modern ? 110 * ui::unstretch_scale() : 110;
        for (int cell = 1; cell <= count; ++cell) {
            const double left = 50 + (cell - 1) * (width + 3);
            auto rect = Display::newRect(&view, left, tops[row], width, height);
            rect->name = "cell " + std::to_string(row + 1) + "-" + std::to_string(cell);
            rect->addTouchListener([this, row, cell](const TouchEvent& e) {
                if (e.phase == TouchPhase::ended)
                    tap_cell(row + 1, cell);
                return true;
            });
            TextOptions o;
            o.text = lg(k_cervix_choices[row][static_cast<std::size_t>(cell - 1)]);
            o.font = app::state().systemFontBold;
            o.fontSize = 30 * font_resize();
            TextPtr t = Display::newText(&view, o);
            t->x = left + width / 2;
            t->y = tops[row] + height / 2;
            m_cells[row].push_back(rect);
            m_texts[row].push_back(t);
        }
        paint_row(row);
    }
}

void CervixScene::paint_row(int row) {
    const bool modern = ui::is_theme50();
    for (std::size_t i = 0; i < m_cells[row].size(); ++i) {
        const bool on = static_cast<int>(i) + 1 == m_sel[row];
        ShapePtr& cell = m_cells[row][i];
        TextPtr& text = m_texts[row][i];
        if (modern) {
            ui::fill_with(*cell, on ? ui::derir().toggleButtonOn : ui::derir().toggleButtonOff);
            const Rgba c = ui::rgba(on ? ui::derir().toggleButtonTextOn : ui::derir().toggleButtonTextOff);
            text->setTextColor(c.r, c.g, c.b, c.a);
        } else {
            if (on)
                cell->setFillColor(255, 0, 0, 255);
            else
                cell->setFillColor(255, 255, 255, 255);
            cell->stroke = {255, 0, 0, 255};
            cell->strokeWidth = 3;
            text->setTextColor(0, 0, 0, 255);
        }
    }
}

void CervixScene::tap_cell(int row, int cell) {
    if (row < 1 || row > 4)
        return;
    int& sel = m_sel[row - 1];
    sel = sel == cell ? 0 : cell;
    if (!m_cells[row - 1].empty())
        paint_row(row - 1);
}

void CervixScene::segiall() {
    const std::string text = std::to_string(m_sel[0]) + "*" + std::to_string(m_sel[1]) + "*" +
                             std::to_string(m_sel[2]) + "*" + std::to_string(m_sel[3]);
    if (text == "0*0*0*0")
        core::db_delete(fordate(), "!ce!");
    else
        core::db_insert(fordate(), "!ce!", text);
}

void CervixScene::backBtnRelease() {
    segiall();
    core::audiotap();
    leave();
}

bool CervixScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    std::string target;
    if (key == "menu")
        target = menu_scene();
    else if (key == "back" || (app::state().isSimulator && key == "end"))
        target = parent_scene();
    else
        return false;
    removeall();
    // The choices outlive the view; they are stored in the timer before the change.
    after(1, [this, target] {
        segiall();
        app::director().changeScene(target);
    });
    return true;
}

void CervixScene::onSystemEvent(const Event& event) {
    // The lock screen takes over on resume without passing through the
    // editor's ways out; the choices on screen are stored first so they are
    // not lost.
    if (event.text("type") == "applicationResume" && view()) {
        const auto& rule = app::services().shouldShowPasswordScreen;
        if (rule && rule(scene_name()))
            segiall();
    }
    EditorScene::onSystemEvent(event);
}

void CervixScene::on_remove(app::RemoveReason) {
    for (auto& cells : m_cells)
        cells.clear();
    for (auto& texts : m_texts)
        texts.clear();
}

} // namespace day
