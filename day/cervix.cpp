/*
 * The cervix editor `pelun-cervix` (see cervix.h).
 */
#include "day/cervix.h"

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

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

namespace {

const char* const k_cervix_labels[4] = {"lg_cv_position", "lg_cv_openess", "lg_cv_firmness", "lg_cv_feeling"};
// Stored numbers are positions in these lists counted from 1, with 0 for no choice, so reordering
// the entries would change the meaning of saved days. The row lengths also set how many cells are
// built; the last row has two.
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

// Reads the day's four choices, then builds one labelled row of cells for each and paints it.
// `m_cells` and `m_texts` are filled in step, because `paint_row` uses one index for both.
void CervixScene::build_editor(Group& view) {
    const std::string stored = core::db_getvalue(fordate(), core::keys::ce, "0*0*0*0");
    std::vector<std::string> fields;
    std::string field;
    // The added "*" closes the last field, which would otherwise never be pushed: "2*0*3*1" yields
    // the four fields 2, 0, 3 and 1.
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
        // Rows missing from a short entry, and fields that are not numbers, count as 0.
        const int n = row < static_cast<int>(fields.size())
                          ? static_cast<int>(core::to_number(fields[row]).value_or(0))
                          : 0;
        // A number beyond the row's choices is treated as no choice; a 3 in the two-cell last row
        // becomes 0.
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
        // In a mirrored layout the label hangs from its right edge near the right margin; the
        // cells keep their left-to-right order either way.
        label->anchorX = rtl ? 1 : 0;
        label->x = rtl ? Display::metrics().contentWidth - 60 : 50;
        label->y = tops[row] - 40;

        // Both widths fill about the same span: three cells start at 50, 273 and 496 and end at
        // 716, two start at 50 and 383 and end at 713.
        const double width = count == 3 ? 220 : 330;
        const double height = modern ? 110 * ui::unstretch_scale() : 110;
        for (int cell = 1; cell <= count; ++cell) {
            const double left = 50 + (cell - 1) * (width + 3);
            auto rect = Display::newRect(&view, left, tops[row], width, height);
            rect->name = "cell " + std::to_string(row + 1) + "-" + std::to_string(cell);
            // `row` and `cell` are captured by value, as the listener runs long after the loops
            // have ended. Acting only on the ended phase makes one touch toggle once.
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
            // A long word (German "Geschlossen") is made smaller to stay
            // inside its cell.
            if (t->width() > width * 0.92)
                t->xScale = t->yScale = width * 0.92 / t->width();
            t->x = left + width / 2;
            t->y = tops[row] + height / 2;
            t->name = "cervix choice";
            m_cells[row].push_back(rect);
            m_texts[row].push_back(t);
        }
        // Painting waits until the row is complete, since it walks all the cells and their texts.
        paint_row(row);
    }
}

void CervixScene::paint_row(int row) {
    const bool modern = ui::is_theme50();
    for (std::size_t i = 0; i < m_cells[row].size(); ++i) {
        // Index 0 is choice 1. With a selection of 0 no cell matches, so the whole row is painted
        // as off.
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

// Takes row and cell counted from 1. The change stays in `m_sel` until `segiall` stores it.
void CervixScene::tap_cell(int row, int cell) {
    if (row < 1 || row > 4)
        return;
    int& sel = m_sel[row - 1];
    // Tapping the chosen cell again clears the row: with 2 selected, a tap on 2 gives 0 and a tap
    // on 3 gives 3.
    sel = sel == cell ? 0 : cell;
    // Without built cells the choice is still recorded, only not drawn.
    if (!m_cells[row - 1].empty())
        paint_row(row - 1);
}

// Writes the selections in the form `build_editor` reads, such as "2*0*3*1". When nothing is
// chosen the entry is deleted instead of keeping four zeros. The result tells whether the database
// call succeeded.
bool CervixScene::segiall() {
    const std::string text = std::to_string(m_sel[0]) + "*" + std::to_string(m_sel[1]) + "*" +
                             std::to_string(m_sel[2]) + "*" + std::to_string(m_sel[3]);
    if (text == "0*0*0*0")
        return core::db_delete(fordate(), core::keys::ce);
    return core::db_insert(fordate(), core::keys::ce, text);
}

void CervixScene::backBtnRelease() {
    core::audiotap();
    // Storing comes before leaving, so on a failure the user stays in the editor with the choices
    // still on screen and can try again.
    if (!segiall()) {
        tell_not_saved();
        return;
    }
    leave();
}

bool CervixScene::onKeyEvent(const Event& event) {
    // Acts on the key's release only, so one press does not start two scene changes. Keys without
    // a target here are reported as not handled.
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
    if (view() && lock_takes_over(event))
        segiall();
    EditorScene::onSystemEvent(event);
}

// Drops the handles to the cells and texts but leaves `m_sel` alone, because the timer set in
// `onKeyEvent` still reads it through `segiall` once the view is gone.
void CervixScene::on_remove(app::RemoveReason) {
    for (auto& cells : m_cells)
        cells.clear();
    for (auto& texts : m_texts)
        texts.clear();
}

} // namespace day
