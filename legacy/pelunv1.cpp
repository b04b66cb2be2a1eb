/*
 * The first older calendar (see pelunv1.h): its build order, title row,
 * weekday header, month grid with the button cells, and the cell touches.
 * The day cells are described and drawn by the live calendar's cell code,
 * so both show the same marks from the same predictions.
 */
#include "legacy/pelunv1.h"

#include "ads/sdk_managers.h"
#include "app/director.h"
#include "app/state.h"
#include "calendar/drawing.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "legacy/fullscreen.h"
#include "legacy/legacy.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>

namespace legacy {

using namespace platform;
using calendar::bold_text;
using calendar::place_top_left;

namespace {

// Two less than the row distance of 100, which leaves a narrow gap between rows.
constexpr double k_cell_h = 98;

// Rows count from 1: row 1 is centred at 215 and row 6 at 715, so the last row ends at 764, just
// above the info bar at 770.
double row_centre(int row) {
    return 100 * row + 115;
}

} // namespace

// The order matters: draw_buttons reads m_buttons and m_cell_objects, which draw_grid fills, and
// icons drawn after the cells lie on top of them.
void PelunV1Scene::build(Group& view, const Json&) {
    // The rewards service learns of the gift moment at every build.
    ads::kiipManager().saveMoment("giftButton");
    begin_build();
    draw_background(view);
    draw_weekdays(view);
    draw_title_row(view);
    draw_info_bar(view, 770);
    draw_grid(view);
    draw_buttons(view);
    make_detail_bar(view);
    if (m_background)
        calendar::follow_pointer_on(*m_background, *this, m_pointer_layer);
    finish_build(view);
}

void PelunV1Scene::draw_weekdays(Group& view) {
    // atoi turns an empty or unreadable setting into 0, so the header then starts with the first
    // lg_wkdays entry.
    const int start = std::atoi(core::prefs().startwkday.c_str());
    const std::string& folder = m_look.theme.imageFolder;
    for (int i = 0; i < 7; ++i) {
        ImagePtr img = Display::newImage(&view, folder + "/bg_wkdaytop.png", Folder::Resource);
        img->xScale = img->yScale = 0.9;
        img->anchorX = 0;
        img->x = -6 + 110 * i;
        img->y = 105;
        // Wraps round the week: with start = 1, the last column gives (1 + 6) % 7 + 1 = 1.
        TextPtr t = bold_text(&view, l10n::lg_entry("lg_wkdays", (start + i) % 7 + 1), 25 * font_resize(),
                              m_look.theme.weekdayColour);
        // Shrinks a name wider than 100 and never enlarges one: a width of 125 gives 0.8. The
        // lower bound of 1 avoids a division by zero for an empty text.
        const double fit = 100 / std::max(1.0, t->width());
        if (fit < 1)
            t->xScale = t->yScale = fit;
        // The picture is anchored at its left edge and scaled by 0.9, so 0.45 of its width is its
        // middle.
        t->x = -6 + 110 * i + img->width() * 0.45;
        t->y = 105;
        t->name = "weekday";
    }
}

// The visible arrows have no listener. Touches go to two separate, larger-scaled areas added last,
// so an arrow's look can change without moving its touch area.
void PelunV1Scene::draw_title_row(Group& view) {
    const app::RunState& s = app::state();
    const std::string& folder = m_look.theme.imageFolder;
    ImagePtr bar = Display::newImage(&view, folder + "/bgtop.png", Folder::Resource);
    place_top_left(bar, 0, 0);
    bar->xScale = 5.7;
    bar->yScale = 0.7;
    bar->alpha = m_look.titleBarAlpha;
    bar->name = "title bar";
    for (int dir : {-1, +1}) {
        ImagePtr arrow = Display::newImage(
            &view, folder + (dir < 0 ? "/button_l_normal.png" : "/button_r_normal.png"), Folder::Resource);
        arrow->xScale = arrow->yScale = 0.7;
        arrow->x = dir < 0 ? 100 : 670;
        arrow->y = 35;
        arrow->alpha = m_look.arrowAlpha;
    }
    TextOptions o;
    o.text = l10n::lg_entry("lg_months", s.showmonth) + " " + core::numbersToLang(s.showyear);
    o.font = s.systemFontBold;
    o.fontSize = 33 * font_resize();
    TextPtr title =
        m_look.theme.embossedTitle ? Display::newEmbossedText(&view, o) : Display::newText(&view, o);
    title->fill = Paint::solid(m_look.theme.titleColour);
    title->anchorY = 0;
    title->x = 380;
    title->y = 15 + m_look.titleOffsetY;
    // Long month names are scaled down to 520, which keeps them between the arrows.
    const double fit = 520 / std::max(1.0, title->width());
    if (fit < 1)
        title->xScale = title->yScale = fit;
    title->name = "month title";
    title->addTouchListener([this](const TouchEvent& e) {
        // Acting on the end of the touch, not its start, keeps one tap from opening the chooser
        // more than once.
        if (e.phase == TouchPhase::ended)
            selectCalendar();
        return true;
    });
    for (int dir : {-1, +1}) {
        ImagePtr area = Display::newImage(&view, "graphics/theme0/button_trans.png", Folder::Resource);
        area->xScale = 0.9;
        area->yScale = 0.7;
        area->x = dir < 0 ? 90 : 675;
        area->y = 35;
        area->name = dir < 0 ? "previous month" : "next month";
        const ListenerId id = area->addTouchListener([this, dir](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended) {
                core::audiotap();
                change_month(dir);
            }
            return true;
        });
        // The onward area and its listener are kept so that on_preview_started can take the
        // listener off again; the backward one stays active.
        if (dir > 0) {
            m_next_arrow = area;
            m_next_listener = id;
        }
    }
}

void PelunV1Scene::on_preview_started() {
    // While the preview shows, the month cannot be turned onwards.
    if (m_next_arrow && m_next_listener)
        m_next_arrow->removeListener(m_next_listener);
    // Zero means no listener is attached, so a second call does nothing.
    m_next_listener = 0;
}

// Decides which cells carry buttons and creates the cell groups. The other methods look a cell up
// at cday - 1, so m_cells must come in cday order without gaps.
void PelunV1Scene::draw_grid(Group& view) {
    const app::RunState& s = app::state();
    calendar::CellRun run;
    m_cells = calendar::describe_page(s.showyear, s.showmonth, m_context, run);
    m_cell_objects.clear();
    const calendar::CellStyle style{false, m_look.theme, calendar::cell_colours(false),
                                    108,   k_cell_h,     font_resize()};
    // Which cells carry buttons: the last three always, then partner
    // e-mail, gift and news from cell 39 leftwards.
    const bool partner = core::prefs().showemailpartnercal == 1;
    const bool gift = fullscreen::gift_available(Variant::first);
    m_buttons = {{40, "history"}, {41, "charts"}, {42, "settings"}};
    if (partner)
        m_buttons[39] = "partneremail";
    if (gift)
        m_buttons[partner ? 38 : 39] = "gift";
    // News moves left by one for each optional button. With both, partner e-mail is at 39, gift at
    // 38 and news at 37; with neither, news is at 39.
    m_buttons[39 - (partner ? 1 : 0) - (gift ? 1 : 0)] = "news";
    // Counts the buttons left of cell 40. News is always there, so the least is 1 and the first
    // button cell is 40 - shown.
    const int shown = 1 + (partner ? 1 : 0) + (gift ? 1 : 0);
    for (const calendar::CellInfo& info : m_cells) {
        GroupPtr cell = calendar::draw_day_cell(view, info, style);
        // Cells count from 1 in rows of seven: cday 9 gives row 2, column 2 and so x = 110.
        const int row = (info.cday - 1) / 7 + 1, column = (info.cday - 1) % 7 + 1;
        cell->x = 110 * (column - 1);
        cell->y = row_centre(row);
        // Blank cells that carry a button keep the full cell opacity.
        if (info.rday == 0 && info.cday >= 40 - shown && cell->numChildren() > 0)
            cell->child(1)->alpha = m_look.theme.cellAlpha;
        // All cells share one handler, which tells them apart by the cday and rday in the tag of
        // the touched object.
        cell->addTouchListener([this](const TouchEvent& e) { return cell_touch(e); });
        m_cell_objects.push_back(cell);
    }
}

void PelunV1Scene::draw_buttons(Group& view) {
    // Splits the opacity setting in two halves. From 1 down to 0.5 the icon fades out; below that
    // the icon stays at 0 and its cell fades instead. At 0.4 the value is -0.2 and the cell gets
    // 0.8 of its opacity plus 0.01.
    const double icon_alpha = 2 * m_look.iconAlpha - 1;
    auto centre_of = [](int cday) {
        // Cell 40 gives column index 4 and row 6, so its icon is centred at 494, 715.
        return Point{110.0 * ((cday - 1) % 7) + 54, row_centre((cday - 1) / 7 + 1)};
    };
    for (const auto& [cday, name] : m_buttons) {
        const Point c = centre_of(cday);
        ImagePtr icon;
        if (name == "gift" || name == "news") {
            icon = Display::newImageRect(
                &view, name == "gift" ? "graphics/theme0/button_gift.png" : "graphics/theme0/button_news.png",
                Folder::Resource, 100.3, 78.88);
            if (name == "news")
                calendar::tint(*icon, {130, 130, 130, 255});
        } else {
            // A new button name needs an entry here or a case above, because at() throws for an
            // unknown name.
            static const std::map<std::string, std::string> files{{"partneremail", "/partneremail2.png"},
                                                                  {"history", "/listview.png"},
                                                                  {"charts", "/stats.png"},
                                                                  {"settings", "/preferences.png"}};
            icon = Display::newImage(&view, m_look.theme.iconFolder + files.at(name), Folder::Resource);
            icon->alpha = std::max(0.0, icon_alpha);
            if (icon_alpha < 0 && cday - 1 < int(m_cell_objects.size()) &&
                m_cell_objects[cday - 1]->numChildren())
                m_cell_objects[cday - 1]->child(1)->alpha =
                    m_look.theme.cellAlpha * 2 * m_look.iconAlpha + 0.01;
        }
        icon->x = c.x;
        icon->y = c.y;
        icon->name = "button " + name;
        // The cell below takes the touches.
        icon->isHitTestable = false;
    }
}

std::string PelunV1Scene::button_of(int cday) const {
    auto it = m_buttons.find(cday);
    return it == m_buttons.end() ? std::string() : it->second;
}

// Returns null outside the drawn cells, so callers can ask for any cday.
GroupPtr PelunV1Scene::cell_object(int cday) const {
    if (cday < 1 || cday > int(m_cell_objects.size()))
        return nullptr;
    return m_cell_objects[cday - 1];
}

// A touch is judged when it ends. Under 20 sideways it is a tap, over 150 it turns the month, and
// anything between does nothing.
bool PelunV1Scene::cell_touch(const TouchEvent& e) {
    if (!e.target)
        return true;
    const int cday = e.target->tag.value("cday", 0);
    const int rday = e.target->tag.value("rday", 0);
    if (e.phase == TouchPhase::began) {
        // Focus keeps the later phases coming to this cell even when the finger slides onto
        // another, so a swipe across the grid is measured to its end.
        Display::setFocus(e.target, e.id);
        m_began_time = e.time;
        m_began_x = e.x;
        m_double_tap.began(cday, e.time);
        return true;
    }
    if (e.phase == TouchPhase::moved)
        return true;
    // Released before the phase is checked, so a cancelled touch gives up its focus as well.
    Display::setFocus(nullptr, e.id);
    if (e.phase != TouchPhase::ended || !m_double_tap.acts())
        return true;
    core::audiotap();
    const double dx = e.x - m_began_x;
    if (std::abs(dx) < 20) {
        const std::string button = button_of(cday);
        // A button cell is logged as day 0, the value blank cells have.
        log_date_selection(button.empty() ? rday : 0);
        if (!button.empty()) {
            button_tapped(button);
            return true;
        }
        if (rday != 0)
            tap_day(e, rday, e.time - m_began_time);
        return true;
    }
    // Dragging right goes back a month, like turning a page. A drag of exactly 150 does not count.
    if (std::abs(dx) > 150)
        change_month(dx > 0 ? -1 : +1, 0);
    return true;
}

void PelunV1Scene::button_tapped(const std::string& button) {
    removeall();
    // The callback holds a copy of the name and not this, because the screen has been removed by
    // the time it runs.
    Runtime::get().perform_with_delay(1, [button](const Event&) {
        app::RunState& s = app::state();
        auto go = [](const std::string& scene) { app::director().changeScene(scene); };
        if (button == "settings") {
            go(core::scenes::prefs);
        } else if (button == "charts") {
            go(core::scenes::stat_temp);
        } else if (button == "history") {
            go(core::scenes::stat_list);
        } else if (button == "partneremail") {
            go(core::scenes::partneremail);
        } else if (button == "news") {
            if (!s.subscriptionEmail.empty()) {
                go(core::scenes::blog);
            } else {
                // Without a subscription address, a time 90 days ahead (7,776,000 seconds) is
                // stored under user 0. If saving fails the user is told, and the subscribe screen
                // opens anyway.
                if (!core::db_insertpref(
                        0, core::keys::subday,
                        core::number_text(static_cast<long long>(core::now_seconds() + 90 * 86400.0))))
                    core::tell_not_saved();
                go(core::scenes::subscribe);
            }
        } else if (button == "gift") {
            core::bookkeeping(core::db_insertpref(
                0, core::keys::re, core::number_text(static_cast<long long>(core::now_seconds()))));
            ads::KiipManager& kiip = ads::kiipManager();
            // The reward shows only when the service is active and has one loaded; the live
            // calendar opens in either case.
            if (kiip.isActive() && kiip.isLoaded("giftButton"))
                kiip.showPoptart("giftButton");
            go(core::scenes::pelun);
        }
    });
}

// Both the delayed step and the removal are wrapped in while_alive, since the user may leave this
// screen before the timers run.
void PelunV1Scene::start_fullscreen() {
    app::RunState& s = app::state();
    const fullscreen::LeaveFor leave = [this](const std::string& scene, double ms) {
        Runtime::get().perform_with_delay(ms, while_alive([this, scene](const Event&) {
                                              fullscreen::open_when_idle(
                                                  scene, while_alive([this] { removeall(); }));
                                          }));
    };
    if (s.hasShownPelunScene)
        fullscreen::do_fullscreenad_v1(leave);
    else
        Runtime::get().perform_with_delay(
            2500, while_alive([leave](const Event&) { fullscreen::do_fullscreenad_v1(leave); }));
    // Because of the && the counter rises in debug runs alone. Once it reaches 2, this check
    // starts in addition to the one above.
    if (s.isDebug && ++s.debugFullScreenCount >= 2)
        fullscreen::do_fullscreenad_v1(leave);
}

} // namespace legacy
