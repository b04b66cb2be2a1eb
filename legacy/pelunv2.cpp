/*
 * The second older calendar (see pelunv2.h): its build order, the month
 * header of each page with the arrows, the three pages of day cells (the
 * live calendar's cell code, so both show the same marks), the drag and
 * snap of the strip, the bottom buttons and the start of the full-screen
 * check.
 */
#include "legacy/pelunv2.h"

#include "ads/globals.h"
#include "ads/sdk_managers.h"
#include "app/director.h"
#include "app/state.h"
#include "calendar/drawing.h"
#include "calendar/opening.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/partner_reminders.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "legacy/fullscreen.h"
#include "legacy/legacy.h"
#include "platform/device/profile.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace legacy {

using namespace platform;
using calendar::bold_text;
using calendar::place_top_left;

// The order matters. The header height and cell sizes feed row_centre and the label fitting,
// m_strip must exist before the headers and cells go into it, and m_pages must be filled before
// the headers, arrows and cells read it. The bottom buttons come last, after the cells they cover.
void PelunV2Scene::build(Group& view, const Json&) {
    const app::RunState& s = app::state();
    begin_build();
    m_header_h = m_flat ? s.minVisY + 0.08 * s._H : 42;
    m_cell_w = m_flat ? 95.4 : 108;
    m_cell_h = m_flat ? 89.1 : 98;
    m_info_offset = m_flat ? 10 : -15;
    m_cells.clear();
    // drawDayButtons appends to these lists, and cell_object takes position cday - 1 in them, so
    // cells left from an earlier build would be returned in place of the new ones.
    m_cell_objects.clear();
    m_buttons.clear();
    m_button_icons.clear();
    // The same run is handed to describe_page for all three pages in month order, so it starts
    // empty once per build and not once per page.
    m_run = {};
    m_last_x.reset();
    // Zero means that no snap is running; the touch code cancels a transition only when this is
    // not zero.
    m_transition = 0;

    draw_background(view);
    m_strip = Display::newGroup(&view);
    m_strip->name = "page strip";
    m_pages.clear();
    // The year follows when the month wraps. With January 2024 shown, the pages are 12/2023,
    // 1/2024 and 2/2024; with December 2024 shown, they are 11/2024, 12/2024 and 1/2025.
    for (int d = -1; d <= 1; ++d) {
        int m = s.showmonth + d, y = s.showyear;
        if (m < 1) {
            m = 12;
            --y;
        } else if (m > 12) {
            m = 1;
            ++y;
        }
        m_pages.push_back({m, y});
    }
    for (int p = 1; p <= 3; ++p)
        drawMonthHeader(view, p);
    draw_month_arrows(view);
    draw_info_bar(view, 785 + m_info_offset);
    if (m_background)
        calendar::follow_pointer_on(*m_background, *this, m_pointer_layer);
    make_detail_bar(view);
    for (int p = 1; p <= 3; ++p)
        drawDayButtons(p);
    // The last cells of every page lie under the bottom buttons.
    const bool partner = core::prefs().showemailpartnercal == 1;
    for (int p = 1; p <= 3; ++p) {
        // Gives the child of a cell whose alpha is changed below, or null for a missing or
        // childless cell. It relies on draw_day_cell keeping the background at child index 1.
        auto bg_of = [&](int cday) -> ObjectPtr {
            GroupPtr c = cell_object(p, cday);
            return c && c->numChildren() ? c->child(1) : nullptr;
        };
        // True for an icon alpha below 0.5. The new alpha is worked out once from cell 42 before
        // the loop changes that cell, so all treated cells get the same value: icon alpha 0.3 and
        // cell alpha 0.8 give 0.49. Cell 39 takes part only when the partner button covers it.
        if (m_look.iconAlpha * 2 - 1 < 0) {
            ObjectPtr last = bg_of(42);
            const double a = 2 * m_look.iconAlpha * (last ? last->alpha : 1) + 0.01;
            for (int cday : {39, 40, 41, 42})
                if ((cday != 39 || partner) && bg_of(cday))
                    bg_of(cday)->alpha = a;
        }
        // In the classic look this replaces the value just set for cells 40 to 42, so there only
        // cell 39 keeps the one from the block above.
        if (!m_flat)
            for (int cday : {40, 41, 42})
                if (ObjectPtr bg = bg_of(cday))
                    bg->alpha = m_look.theme.cellAlpha / 5;
    }
    draw_bottom_buttons(view);
    finish_build(view);
}

// Pages count from 1 here, while m_pages counts from 0. Weekday labels go into the strip and slide
// with their page. So does the classic title, one for each page, but the flat title is a single
// fixed box in the view.
void PelunV2Scene::drawMonthHeader(Group& view, int page) {
    const app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    const MonthPage& mp = m_pages[page - 1];
    // A text that is not a number gives 0. The entries count from 1 and wrap after seven: a start
    // of 1 gives entries 2 to 7 and then 1 across the columns.
    const int start = std::atoi(p.startwkday.c_str());
    // Starts above any real position, so that the first label sets it. It ends as the top of the
    // highest label, which the classic title must stay above.
    double labels_top = 1e9;
    for (int i = 0; i < 7; ++i) {
        TextPtr t = bold_text(m_strip.get(), l10n::lg_entry("lg_wkdays", (start + i) % 7 + 1),
                              25 * font_resize(), m_look.theme.weekdayColour);
        // Labels are only made smaller, to at most 100 units: one 125 wide is scaled by 0.8. The
        // lower bound of 1 avoids a division by zero for an empty text.
        const double fit = 100 / std::max(1.0, t->width());
        if (fit < 1)
            t->xScale = t->yScale = fit;
        // With the large text factor of tall phones the labels end just
        // above the first row instead of reaching into it.
        const double first_row_top = row_centre(1) - m_cell_h / 2;
        // In the classic look the header is 42 high, so the usual top is 47.5 and the first row
        // begins at 78. A label 25 high stays at 47.5, while one 40 high moves up to 37.
        double top = std::min(m_header_h - 20 + 25.5, first_row_top - t->height() * t->yScale - 1);
        place_top_left(t, page_x(page) + 54 + 110 * i - 29 + (m_flat ? 6 : 0), top);
        // In the flat look the month title box stands over the first
        // columns down to the header's foot. Glyphs as tall as the Japanese
        // ones, moved up, would reach under it; the label then shrinks
        // from its foot until its glyphs begin just below the box.
        if (m_flat) {
            // The foot of the label is the fixed point. From it, `above` reaches up to the top of
            // the glyphs and `room` up to one unit below the title box.
            const double bottom = top + t->height() * t->yScale;
            const double above = (t->height() - text_ink_bounds(*t).yMin) * t->yScale;
            const double room = bottom - (m_header_h + 1);
            // Scaling by room / above makes the glyphs exactly as tall as the room: 40 units of
            // glyph with 30 units of room shrink to 0.75. Without positive room no usable scale
            // exists, so the label is left as it is.
            if (above > room && room > 0) {
                t->xScale = t->yScale = t->yScale * room / above;
                top = bottom - t->height() * t->yScale;
                t->y = top;
            }
        }
        labels_top = std::min(labels_top, top);
        t->name = "weekday";
    }
    const std::string title = l10n::lg_entry("lg_months_s", mp.month) + " " + core::numbersToLang(mp.year);
    auto on_title = [this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            selectCalendar();
        return true;
    };
    if (m_flat) {
        // The title does not move with the strip, so it is drawn once, for the shown month, and
        // the neighbour pages add only their labels.
        if (page != 2)
            return;
        const calendar::CellColours r = calendar::cell_colours(true);
        const double w = 0.33 * s._W;
        auto box = Display::newRect(&view, s.minVisX, s.minVisY, w, m_header_h - s.minVisY);
        box->fill = Paint::solid(r.monthRect);
        box->name = "month title box";
        box->addTouchListener(on_title);
        TextPtr t = bold_text(&view, title, 40 * font_resize() * s.unStretchScale, m_look.theme.titleColour);
        t->x = s.minVisX + w / 2;
        t->y = s.minVisY + (m_header_h - s.minVisY) / 2 + 10;
        // A title wider than the box ends at 95 percent of its width: 250 units in a box of 200
        // are scaled by 0.76 to 190.
        if (t->width() > w)
            t->xScale = t->yScale = w / t->width() * 0.95;
        t->name = "month title";
        t->addTouchListener(on_title);
        return;
    }
    TextOptions o;
    o.text = title;
    o.font = s.systemFontBold;
    o.fontSize = 33 * font_resize();
    TextPtr t = m_look.theme.embossedTitle ? Display::newEmbossedText(m_strip.get(), o)
                                           : Display::newText(m_strip.get(), o);
    t->fill = Paint::solid(m_look.theme.titleColour);
    // With this anchor y is the top edge, which the comparison with the labels below depends on.
    t->anchorY = 0;
    t->x = 380 + page_x(page);
    t->y = (m_look.theme.embossedTitle ? -5 : 5) + m_look.titleOffsetY;
    // The title keeps clear of the weekday labels: it moves up and shrinks
    // evenly when they had to move up.
    if (t->y + t->height() > labels_top - 1) {
        // If the whole title fits above the labels, fit comes out as 1 and it only moves. If the
        // screen's top edge stops it, it shrinks too: labels at 37, a height of 40 and a top of 0
        // give 36 / 40 = 0.9. The floor of 0.1 keeps the scale positive when no room is left.
        t->y = std::max({0.0, s.minVisY, labels_top - 1 - t->height()});
        const double fit = (labels_top - 1 - t->y) / std::max(1.0, t->height());
        if (fit < 1)
            t->xScale = t->yScale = std::max(0.1, fit);
    }
    t->name = "month title";
    t->addTouchListener(on_title);
}

// Reads the neighbour months from m_pages in the flat look, so the pages must be set first. In
// both looks the touches go to a separate area that is larger than or apart from the arrow
// picture.
void PelunV2Scene::draw_month_arrows(Group& view) {
    const app::RunState& s = app::state();
    if (m_flat) {
        const calendar::CellColours r = calendar::cell_colours(true);
        const Rgba arrow_colour = ui::rgba(core::palette::colourDarkBrown);
        (void)r;
        const double w = 0.15 * s._W, h = 0.075 * s._W, y = m_header_h / 2;
        for (int dir : {-1, +1}) {
            // The areas are 15 percent of the width each, so they cover 57.5 to 72.5 and 77.5 to
            // 92.5 percent: they neither overlap each other nor reach the title box, which ends at
            // 33 percent.
            const double cx = s.minVisX + (dir < 0 ? 0.65 : 0.85) * s._W;
            auto area = Display::newRect(&view, cx - w / 2, y - h / 2, w, h);
            // A hidden object would otherwise get no touches; the next line keeps it reachable.
            area->isVisible = false;
            area->isHitTestable = true;
            area->name = dir < 0 ? "previous month" : "next month";
            area->addTouchListener(
                [this, dir](const TouchEvent& e) { return pressMonthChangeArrow(e, dir); });
            ImagePtr arrow = Display::newImageRect(&view, m_look.theme.iconFolder + "/cal_arrow.png",
                                                   Folder::Resource, 23.25, 25.875 * s.unStretchScale);
            arrow->x = cx + dir * w / 4;
            arrow->y = y;
            // One picture serves both directions and is mirrored for the next month.
            if (dir > 0)
                arrow->xScale = -1;
            calendar::tint(*arrow, arrow_colour);
            TextOptions o;
            o.text = l10n::lg_entry("lg_months_s", m_pages[dir < 0 ? 0 : 2].month);
            o.font = s.systemFont;
            o.fontSize = 37 * font_resize() * s.unStretchScale;
            TextPtr name = Display::newText(&view, o);
            name->fill = Paint::solid(arrow_colour);
            // The two names share the row between the arrows; a long name
            // or a large text factor shrinks to its part of the area.
            const double room = w * 0.75 - 23.25 - 8;
            if (name->width() > room)
                name->xScale = name->yScale = room / name->width();
            // Each name is anchored on the side of its arrow and grows from there towards the
            // other one, so its length does not move it into the arrow.
            name->anchorX = dir < 0 ? 0 : 1;
            name->x = arrow->x + (dir < 0 ? 1 : -1) * (23.25 + 5);
            name->y = y;
            // Lets a touch on the name reach the area behind it.
            name->isHitTestable = false;
        }
        return;
    }
    for (int dir : {-1, +1}) {
        ImagePtr img = Display::newImage(
            &view, m_look.theme.imageFolder + (dir < 0 ? "/button_l_normal.png" : "/button_r_normal.png"),
            Folder::Resource);
        img->xScale = 0.7;
        img->yScale = 0.5;
        img->x = dir < 0 ? 100 : 670;
        img->y = 25;
        img->alpha = 0;
        ImagePtr area = Display::newImage(&view, "graphics/theme0/button_trans.png", Folder::Resource);
        area->xScale = 0.9;
        area->yScale = 0.5;
        area->x = dir < 0 ? 90 : 675;
        area->y = 25;
        area->name = dir < 0 ? "previous month" : "next month";
        area->addTouchListener([this, dir](const TouchEvent& e) { return pressMonthChangeArrow(e, dir); });
    }
}

// Acts when the finger lifts, with -1 for the previous and +1 for the next month. The other phases
// are consumed without effect.
bool PelunV2Scene::pressMonthChangeArrow(const TouchEvent& e, int direction) {
    if (e.phase == TouchPhase::ended) {
        core::audiotap();
        change_month(direction);
    }
    return true;
}

// Cells are stored in the order describe_page returns them, and cell_object looks them up by cday
// - 1, so that order must follow cday from 1.
void PelunV2Scene::drawDayButtons(int page) {
    const MonthPage& mp = m_pages[page - 1];
    m_cells[page] = calendar::describe_page(mp.year, mp.month, m_context, m_run);
    const calendar::CellStyle style{m_flat,   m_look.theme, calendar::cell_colours(m_flat),
                                    m_cell_w, m_cell_h,     font_resize()};
    for (const calendar::CellInfo& info : m_cells[page]) {
        GroupPtr cell = calendar::draw_day_cell(*m_strip, info, style);
        // x is the left edge of the cell but y is the centre of its row. Cell 16 lands in column 2
        // of row 3, as 15 % 7 + 1 = 2 and 15 / 7 + 1 = 3.
        cell->x = cell_left(page, (info.cday - 1) % 7 + 1);
        cell->y = row_centre((info.cday - 1) / 7 + 1);
        cell->tag["page"] = page;
        cell->addTouchListener([this](const TouchEvent& e) { return onDayCellTouch(e); });
        m_cell_objects[page].push_back(cell);
    }
}

// Returns null for an unknown page or a cday outside the drawn cells, and looks up with find so
// that asking for a page does not add an empty one.
GroupPtr PelunV2Scene::cell_object(int page, int cday) const {
    auto it = m_cell_objects.find(page);
    if (it == m_cell_objects.end() || cday < 1 || cday > int(it->second.size()))
        return nullptr;
    return it->second[cday - 1];
}

// Null also for buttons that this build left out, and for the gift button once it has been used.
ObjectPtr PelunV2Scene::button(const std::string& name) const {
    auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Each button is a touch picture placed relative to a cell of the middle page, with an icon on top
// that takes no touches. Both are kept by name so that the gift can later be removed as a pair.
void PelunV2Scene::draw_bottom_buttons(Group& view) {
    const app::RunState& s = app::state();
    const calendar::CellColours r = calendar::cell_colours(m_flat);
    struct Button {
        const char* name;
        const char* icon;
        int anchor;
        // The icon size in the flat look, before the factors 0.45 and 0.7: 128 ends at 40.32
        // units. The classic look measures its pictures instead.
        double w50, h50;
    };
    std::vector<Button> list = {{"community", "communitybutton_only.png", 36, 320, 128},
                                {"settings", "preferences.png", 42, 128, 128},
                                {"chart", "stats.png", 41, 162, 128},
                                {"history", "listview.png", 40, 179, 128}};
    if (core::prefs().showemailpartnercal == 1)
        list.push_back({"partneremail", "partneremail2.png", 39, 199, 128});
    if (core::derirManager().getIsLive() || s.isSimulator)
        list.push_back({"derir", "reminders_icon_main_screen_small.png", 38, 116, 128});
    if (fullscreen::gift_available(Variant::second))
        list.push_back({"gift", "button_gift.png", 35, 153.4, 150.8});
    const double ax_w = m_cell_w, ax_h = m_cell_h;
    for (const Button& b : list) {
        const std::string name = b.name;
        const double ax = cell_left(2, (b.anchor - 1) % 7 + 1), ay = row_centre((b.anchor - 1) / 7 + 1);
        ImagePtr btn =
            Display::newImage(&view, m_look.theme.imageFolder + m_look.theme.cellImage, Folder::Resource);
        btn->yScale = ax_h / std::max(1.0, btn->height());
        btn->alpha = m_look.theme.cellAlpha;
        // Places the button one cell height, less 4, below the centre of its anchor row. In the
        // classic look settings, at cell 42, has its row centre at 627 and so sits at y 721, under
        // the grid.
        double x = ax + ax_w * 0.5, y = ay + ax_h - 4, sx = 0.85,
               sy = 0.85 * ax_h / std::max(1.0, btn->height());
        // In the flat look the gift and the derir button leave the grid and stand in the header,
        // between the title box and the month arrows.
        if (name == "gift" && m_flat) {
            x = s.minVisX + s._W * 0.5;
            y = s.minVisY + btn->height() * 0.4 - 10;
            sx = sy = 0.8;
        } else if (name == "gift") {
            y = ay + ax_h;
        } else if (name == "community") {
            // Twice the width, centred on the right edge of its anchor cell, so that it spans
            // cells 36 and 37.
            sx = 2 * 0.85;
            x = ax + ax_w;
        } else if (name == "derir" && m_flat) {
            x = s.minVisX + s._W * 0.4 - 10;
            y = s.minVisY + btn->height() * 0.4 - 5;
            sx = sy = 0.8;
        }
        btn->x = x;
        btn->y = y;
        btn->xScale = sx;
        btn->yScale = sy;
        btn->name = "button " + name;
        // The flat look shows the icon alone; the hidden picture stays as the touch area.
        if (m_flat)
            btn->isVisible = false;
        btn->isHitTestable = true;
        btn->addTouchListener([this, name](const TouchEvent& e) { return onBottomButtonTouch(e, name); });
        m_buttons[name] = btn;

        ImagePtr icon;
        if (m_flat) {
            icon = Display::newImageRect(&view, m_look.theme.iconFolder + "/" + b.icon, Folder::Resource,
                                         b.w50 * 0.45, b.h50 * 0.45);
            // The flat community picture is white, as the background is: it
            // takes the colour of the other icons so that it can be seen.
            if (name == "derir")
                calendar::tint(*icon, ui::rgba(core::palette::colourDarkBrown));
            else if (name != "gift")
                calendar::tint(*icon, r.periodFull);
        } else {
            // The classic pictures are brought into their button, keeping
            // their proportions.
            icon = Display::newImage(&view, m_look.theme.iconFolder + "/" + b.icon, Folder::Resource);
            const double bw = btn->width() * std::abs(sx), bh = btn->height() * std::abs(sy);
            const double fit =
                std::min(bw / std::max(1.0, icon->width()), bh / std::max(1.0, icon->height()));
            // Dividing by 0.7 cancels the factor applied to all icons below, so the icon fills 80
            // percent of what would fit. A button of 100 by 80 and an icon of 200 by 100 give fit
            // 0.5 and a final scale of 0.4, 80 units wide.
            icon->xScale = icon->yScale = fit / 0.7 * 0.8;
        }
        icon->x = x;
        icon->y = y;
        icon->xScale *= 0.7;
        icon->yScale *= 0.7 * s.unStretchScale;
        icon->alpha = 1;
        icon->isHitTestable = false;
        icon->name = "icon " + name;
        m_button_icons[name] = icon;

        if (name == "community") {
            // A version that cannot be read as a number counts as 0.
            const double last = core::to_number(s.lastReadSubscVersion).value_or(0);
            const double current = core::to_number(s.currentSubscVersion).value_or(0);
            // The badge shows how many versions are unread: last read 3 and current 5 give 2.
            // Equal versions show nothing.
            if (last < current) {
                // Icons are drawn at 0.7 of their width, so 0.35 puts the flat badge at the right
                // edge of the icon; the classic one sits closer to the centre.
                const double bx = m_flat ? x + icon->width() * 0.35 : x + icon->width() * 0.7 / 3;
                const double by = m_flat ? y - icon->height() * 0.35 : y - icon->height() * 0.7 / 3;
                auto badge = Display::newCircle(&view, bx, by, 17);
                badge->yScale = s.unStretchScale;
                badge->fill = Paint::solid({255, 0, 0, 255});
                badge->name = "community badge";
                TextOptions o;
                o.text = core::number_text(static_cast<long long>(current - last));
                o.font = "Helvetica";
                o.fontSize = 24 * font_resize();
                o.align = TextAlign::center;
                TextPtr count = Display::newText(&view, o);
                count->x = bx;
                count->y = by;
                count->name = "community count";
            } else if (last > current) {
                app::RunState& st = app::state();
                // A last read version ahead of the current one is set back and saved, or later
                // versions would stay without a badge until they passed it. In debug mode it goes
                // one lower, so that the next build shows a badge of 1.
                st.lastReadSubscVersion =
                    core::number_text(static_cast<long long>(st.isDebug ? current - 1 : current));
                core::bookkeeping(core::db_insertpref(0, core::keys::lastsubver, st.lastReadSubscVersion));
            }
        }
    }
}

bool PelunV2Scene::onBottomButtonTouch(const TouchEvent& e, const std::string& name) {
    app::RunState& s = app::state();
    if (e.phase == TouchPhase::began) {
        m_press_start = e.time;
        m_start_x = e.x;
        m_start_y = e.y;
        // Buttons share the double tap guard and the start position with the day cells; -1 cannot
        // be mistaken for a cell, as those count from 1.
        m_double_tap.began(-1, e.time);
        return true;
    }
    if (e.phase != TouchPhase::ended || !m_double_tap.acts())
        return true;
    core::audiotap();
    // A sideways move of 20 units or more is taken as a swipe and opens nothing; movement up or
    // down is not checked.
    if (std::abs(e.x - m_start_x) >= 20)
        return true;
    s.lasttouch_x = e.x;
    s.lasttouch_y = e.y;
    // These two leave the calendar standing, because they open something over it. The others clear
    // the screen before they ask for the next scene.
    const bool stays = name == "gift" || (name == "community" && s.isSimulator);
    if (!stays)
        removeall();
    auto go = [](const std::string& scene) { app::change_scene_soon(scene); };
    if (name == "settings") {
        go(core::scenes::prefs);
    } else if (name == "chart") {
        go(core::scenes::stat_temp);
    } else if (name == "history") {
        go(core::scenes::stat_list);
    } else if (name == "partneremail") {
        go(core::scenes::partneremail);
    } else if (name == "community") {
        if (s.isSimulator) {
            calendar::opening_popups().emailPopup_show();
        } else {
            const std::string user = host().getUserID();
            go(user.empty() ? core::scenes::login : core::scenes::community);
        }
    } else if (name == "derir") {
        go(core::scenes::derir_notification);
    } else if (name == "gift") {
        // The time is saved on each accepted tap of the gift, whether or not a reward is ready to
        // be shown.
        core::bookkeeping(core::db_insertpref(
            0, core::keys::re, core::number_text(static_cast<long long>(core::now_seconds()))));
        ads::KiipManager& kiip = ads::kiipManager();
        if (kiip.isActive() && kiip.isLoaded("giftButton")) {
            kiip.showPoptart("giftButton");
            // The button and its icon go from the screen and from both maps once the reward is
            // shown, so button("gift") then gives null.
            for (auto* objects : {&m_buttons, &m_button_icons})
                if (auto it = objects->find("gift"); it != objects->end()) {
                    it->second->removeSelf();
                    objects->erase(it);
                }
        }
    }
    return true;
}

// One handler for a tap on a day and a drag of the whole strip. The finger moves the strip
// directly; on release the strip snaps, and the touch also counts as a tap if it hardly moved.
bool PelunV2Scene::onDayCellTouch(const TouchEvent& e) {
    if (!e.target || !m_strip)
        return true;
    const int cday = e.target->tag.value("cday", 0);
    const int rday = e.target->tag.value("rday", 0);
    Runtime& rt = Runtime::get();
    switch (e.phase) {
    case TouchPhase::began:
        // With the focus set, the cell keeps getting this finger's events after the finger has
        // left it.
        Display::setFocus(e.target, e.id);
        m_press_start = e.time;
        m_start_x = e.x;
        m_start_y = e.y;
        m_last_x = e.x;
        m_drag = 0;
        // A new touch stops a snap in progress, so the strip stays under the finger and the
        // pending month change does not run.
        if (m_transition)
            rt.cancel_transition(m_transition);
        m_transition = 0;
        m_double_tap.began(cday, e.time);
        return true;
    case TouchPhase::moved:
        if (m_last_x) {
            const double step = e.x - *m_last_x;
            // Adds up the path and not the distance from the start: 15 units right and 15 back
            // make 30, which is no longer a tap.
            m_drag += std::abs(step);
            m_strip->x += step;
        } else {
            // A move that arrives without a start position begins the drag here, and the strip
            // does not jump because no step is applied yet.
            Display::setFocus(e.target, e.id);
            m_drag = 0;
            if (m_transition)
                rt.cancel_transition(m_transition);
            m_transition = 0;
        }
        m_last_x = e.x;
        return true;
    case TouchPhase::ended:
    // A cancelled touch takes the same way as a lifted finger, so the strip is not left between
    // two pages.
    case TouchPhase::cancelled:
        break;
    }
    Display::setFocus(nullptr, e.id);
    if (!m_double_tap.acts())
        return true;
    core::audiotap();
    m_last_x.reset();
    // Even a tap may have shifted the strip a little, so the snap back is started before the day
    // is handled.
    processCalendarTransition();
    if (m_drag < 20)
        tap_day(e, rday, e.time - m_press_start);
    return true;
}

// Moving left leads to the next month, moving right to the previous one. The time grows with the
// distance left: on a width of 640, x = -400 goes to -640 in 187.5 ms, and x = 100 returns to 0 in
// about 78 ms.
void PelunV2Scene::processCalendarTransition() {
    if (!m_strip)
        return;
    const double half = app::state()._W / 2;
    const double x = m_strip->x;
    double target = 0;
    int step = 0;
    if (x <= -half) {
        target = -app::state()._W;
        step = +1;
    } else if (x >= half) {
        target = app::state()._W;
        step = -1;
    }
    TransitionParams params;
    params.time = 250 * std::abs(target - x) / half;
    params.to = {{Prop::x, target}};
    params.onComplete = while_alive([this, step] {
        // Cleared first, since the finished transition must not be cancelled by a later touch.
        // After a return to the middle nothing else happens.
        m_transition = 0;
        if (step != 0)
            change_month(step, 0);
    });
    m_transition = Runtime::get().transition_to(m_strip, params);
}

// Picks at most one of three ways from the intro flag, whether derir is live, and a waiting hook:
// the full-screen check, the introduction, or the hook popup. With the flag at "0", derir not live
// and a hook waiting, none runs and the hook is kept.
void PelunV2Scene::start_fullscreen() {
    app::RunState& s = app::state();
    const std::string intro = core::db_getvaluepref(0, core::keys::derirIntro, "0");
    const bool live = core::derirManager().getIsLive();
    day::Handover& handover = day::handover();
    // The dispatcher acts only once the live calendar is in front, so its
    // delayed run outlives this screen; it reaches only the scene in front.
    const fullscreen::LeaveFor leave = [](const std::string& scene, double ms) {
        Runtime::get().perform_with_delay(ms, [scene](const Event&) {
            fullscreen::open_when_idle(scene, [] {
                if (auto* front = dynamic_cast<app::Scene*>(app::director().current_module()))
                    front->removeall();
            });
        });
    };
    if ((intro == "1" || !live) && handover.triggerDerirHook.empty()) {
        if (s.hasShownPelunScene) {
            fullscreen::do_fullscreenad_v2(leave);
        } else {
            // The wait applies only while no calendar has been marked as shown; a setting that is
            // not a number gives 3000 ms.
            const double delay = ads::as_number(ads::globals().interstitial_delay).value_or(3000);
            Runtime::get().perform_with_delay(
                delay, [leave](const Event&) { fullscreen::do_fullscreenad_v2(leave); });
        }
    }
    if (intro == "0" && live) {
        Runtime::get().perform_with_delay(2000, [](const Event&) {
            // Two seconds later another scene may be in front. The flag is written only after this
            // check, so an introduction that was not shown is still due the next time.
            if (app::director().getCurrScene() != core::scenes::pelun)
                return;
            core::bookkeeping(core::db_insertpref(0, core::keys::derirIntro, "1"));
            calendar::opening_popups().derirIntroductionPopup_show([](const std::string& scene) {
                // Looks up the scene in front when the user chooses, because this screen may be
                // gone by then. If it is not an app scene, only the change of scene is requested.
                if (auto* front = dynamic_cast<app::Scene*>(app::director().current_module()))
                    front->removeall();
                app::change_scene_soon(scene);
            });
        });
    } else if (intro != "0" && !handover.triggerDerirHook.empty()) {
        calendar::opening_popups().derirHookPopup_show(handover.triggerDerirHook);
        // The handover is shared state, so clearing it keeps the same hook from being shown again
        // on the next opening.
        handover.triggerDerirHook.clear();
    }
}

} // namespace legacy
