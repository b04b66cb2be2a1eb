/*
 * The calendar's row of buttons below the month pages: community site,
 * settings, temperature chart, history list, partner e-mail (when switched
 * on) and reminders, placed on the cells of the page in view one row
 * lower, plus the help button at the top right when the ad configuration
 * allows it. In the flat look the reminders button sits at the top beside
 * the month title. The bar belongs to the calendar view, not to the page
 * strip, so it stays in place while the pages move.
 */
#include "calendar/pelun.h"
#include "core/keys.h"
#include "core/scenes.h"

#include "calendar/opening.h"

#include "ads/globals.h"
#include "app/director.h"
#include "app/state.h"
#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "platform/native/native.h"
#include "ui/kit.h"
#include "ui/links.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace calendar {

using namespace platform;

std::string community_site = "https://community.pelun.example";

namespace {

// A counter of the ad configuration or the seen count as a whole number;
// nothing when it is absent or not a number.
std::optional<long long> count_of(const Json& value) {
    const std::optional<double> v = ads::as_number(value);
    if (!v)
        return std::nullopt;
    return static_cast<long long>(*v);
}

std::string count_text(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return std::to_string(static_cast<long long>(value.get<double>()));
    return "0";
}

void log_button(const std::string& event, const std::string& button) {
    if (auto* fb = core::services().firebaseAnalyticsManager)
        fb->logEvent(event, {{"button_name", button}, {"action", "clicked"}});
}

} // namespace

bool gift_button_shown() {
    const std::string& freeapps = ads::globals().freeapps;
    if (freeapps == "0")
        return false;
    const double now = double(std::time(nullptr));
    const double minutes = core::to_number(freeapps).value_or(0);
    const double re = core::to_number(core::db_getvaluepref(0, core::keys::re, "0")).value_or(0);
    const double ri = core::to_number(core::db_getvaluepref(0, core::keys::ri, "0")).value_or(0);
    if (now - re < minutes * 60 || now - ri <= 60)
        return false;
    // The rewards service is reached through the shared handle
    // `kiipManager`, which the shell does not set: without it the gift
    // button stays hidden.
    return false;
}

void CalendarScene::draw_buttons(Group& view) {
    const app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    const double u = s.unStretchScale;
    const Rgba option_regular = ui::rgba(core::palette::colourLightBrown);
    const Rgba option_derir = ui::rgba(core::palette::colourDarkBrown);

    struct Button {
        std::string name;
        int slot;
        std::string icon;
        double box_w, box_h; // icon box of the flat look
    };
    std::vector<Button> buttons = {{"community", 36, "community.png", 911.25, 230.4},
                                   {"settings", 42, "preferences.png", 128, 128},
                                   {"chart", 41, "stats.png", 162, 128},
                                   {"history", 40, "listview.png", 179, 128}};
    if (p.showemailpartnercal == 1)
        buttons.push_back({"partneremail", 39, "partneremail2.png", 199, 128});
    buttons.push_back({"derir", 38, "reminders_icon_main_screen_small.png", 116, 128});
    if (ads::globals().canShowHelpButton > 0 || s.isDebug)
        buttons.push_back({"question", 1, "", 0, 0});

    const double H = m_row_height;
    // The classic cell picture's scale to the row height, as the cells use it.
    double newScale = 1;

    for (const Button& b : buttons) {
        const int row = (b.slot - 1) / 7 + 1;
        const int column = (b.slot - 1) % 7 + 1;
        ImagePtr body = Display::newImage(&view, m_theme.imageFolder + m_theme.cellImage, Folder::Resource);
        const double own_w = std::max(1.0, body->width());
        newScale = H / std::max(1.0, body->height());
        const double slot_left = cell_left(2, column);
        const double slot_w = m_theme50 ? m_cell_w : own_w;
        const double slot_cx = slot_left + slot_w / 2;
        const double slot_cy = row_centre(row);
        double body_sy = m_theme50 ? 1 : newScale;
        body->alpha = m_theme.cellAlpha;
        if (m_theme50)
            body->isVisible = false;
        body->isHitTestable = true;
        body->name = b.name;

        // Default place: the slot cell one row lower.
        double sx = 1, sy = body_sy;
        double cx = slot_cx, cy = slot_cy + H + m_row_gap;
        if (!m_theme50)
            sy = 0.85;
        if (b.name == "community") {
            sx = 2.8;
            sy = 0.6 * body_sy;
            cx = slot_left + slot_w + 2.7 * own_w;
            cy = slot_cy;
        } else if (b.name == "derir" && m_theme50) {
            sx = sy = 0.8;
            cx = s.minVisX + 0.4 * s._W - 10;
            cy = s.minVisY - 5 + body->height() * sy / 2;
        } else if (b.name == "question") {
            sx = sy = 0.8;
            cx = s.maxVisX - 50;
            cy = (m_theme50 ? s.minVisY : s.minVisY - 18) + body->height() * sy / 2;
            body->isVisible = false;
        }
        body->xScale = sx;
        body->yScale = sy;
        body->x = cx;
        body->y = cy;

        // The icon, centred on the body; it takes no touches of its own.
        ObjectPtr icon;
        if (b.name == "question") {
            TextOptions o;
            o.text = "?";
            o.font = s.systemFontBold;
            o.fontSize = 40 / u;
            TextPtr t = Display::newText(&view, o);
            t->fill = Paint::solid(m_theme50 ? option_derir : m_theme.dayNumberColour);
            if (!m_theme50)
                t->yScale = newScale;
            icon = t;
        } else {
            double w, h;
            ImagePtr img;
            if (m_theme50) {
                w = b.box_w * 0.45 * 0.7;
                h = b.box_h * 0.45 * 0.7 * u;
                img = Display::newImageRect(&view, "graphics/theme50/" + b.icon, Folder::Resource, w, h);
                // The flat pictures are white shapes made for tinting; the
                // community picture is tinted too, or it would vanish on the
                // white background.
                img->fill = Paint::solid(b.name == "derir" ? option_derir : option_regular);
            } else {
                img = Display::newImage(&view, m_theme.iconFolder + "/" + b.icon, Folder::Resource);
                w = img->width();
                h = img->height();
                if (b.name == "derir") {
                    w = 92.8;
                    h = 102.4;
                } else if (b.name == "community") {
                    w = 405.92;
                    h = 116;
                }
                img->xScale = w * 0.7 / std::max(1.0, img->width());
                img->yScale = h * 0.7 * u * newScale / std::max(1.0, img->height());
            }
            icon = img;
        }
        icon->x = cx;
        icon->y = cy;
        icon->name = b.name + " icon";

        const std::string name = b.name;
        body->addTouchListener([this, name](const TouchEvent& e) {
            app::RunState& st = app::state();
            if (e.phase == TouchPhase::began) {
                m_press_start = e.time;
                m_double_tap.began(0, e.time);
                return true;
            }
            if (e.phase != TouchPhase::ended)
                return true;
            if (!m_double_tap.acts())
                return true;
            core::audiotap();
            if (std::abs(e.x - e.xStart) >= 20)
                return true;
            st.lasttouch_x = e.x;
            st.lasttouch_y = e.y;
            removeall();
            button_action(name);
            return true;
        });

        // The community counter badge.
        if (b.name == "community") {
            auto& ag = ads::globals();
            const auto current = count_of(ag.currCommCount);
            const auto seen = count_of(Json(app::state().lastCommCount));
            if (current && seen && *seen < *current) {
                const double icx = icon->x, icy = icon->y;
                const double iw = icon->width() * icon->xScale, ih = icon->height() * icon->yScale;
                const double bx = icx + iw / 2 - 2, by = icy - ih / 3 - 3;
                ShapePtr badge = Display::newCircle(&view, bx, by, 22);
                badge->yScale = u;
                badge->fill = Paint::solid({255, 0, 0, 255});
                badge->name = "community badge";
                TextOptions o;
                o.text = std::to_string(*current - *seen);
                o.font = "Helvetica";
                o.fontSize = 24 * font_resize();
                TextPtr t = Display::newText(&view, o);
                t->x = bx;
                t->y = by;
                t->name = "community count";
            } else if (current && seen && *seen > *current) {
                app::state().lastCommCount = count_text(ag.currCommCount);
                core::bookkeeping(
                    core::db_insertpref(0, core::keys::lastcommcount, app::state().lastCommCount));
            }
        }
    }
}

void CalendarScene::button_action(const std::string& name) {
    app::Director& director = app::director();
    if (name == "settings")
        director.changeScene(core::scenes::prefs);
    else if (name == "chart")
        director.changeScene(core::scenes::stat_temp);
    else if (name == "history")
        director.changeScene(core::scenes::stat_list);
    else if (name == "partneremail")
        director.changeScene(core::scenes::partneremail);
    else if (name == "derir") {
        log_button("calendar_button_press", "notification");
        director.changeScene(core::scenes::derir_notification);
    } else if (name == "community") {
        log_button("communitytwitter_button_press", "community");
        const std::string count = count_text(ads::globals().currCommCount);
        app::state().lastCommCount = count;
        core::bookkeeping(core::db_insertpref(0, core::keys::lastcommcount, count));
        ui::open_link(community_site);
        director.changeScene(core::scenes::pelun);
    } else if (name == "question") {
        log_button("calendar_button_press", "question");
        // In the simulator the help button brings up the consent pop-up
        // over the calendar, to try it without a new version from the server.
        if (app::state().isSimulator) {
            opening_popups().termsPopup_show();
            director.changeScene(core::scenes::pelun);
            return;
        }
        director.changeScene(core::scenes::helpscreen);
    }
}

} // namespace calendar
