/*
 * The month calendar scene (see pelun.h): its build sequence, the theme
 * values, the month pages and their cells, the page touch, the button row,
 * the info bar with its legend, the per-frame glide of the page strip, and
 * the scene's keys and system events.
 */
#include "calendar/pelun.h"

#include "calendar/opening.h"
#include "core/scenes.h"

#include "ads/globals.h"
#include "app/director.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "calendar/drawing.h"
#include "calendar/infobar_host.h"
#include "calendar/landscape.h"
#include "community/calendar_news.h"
#include "core/backup_transport.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace calendar {

using namespace platform;

bool CalendarScene::s_fully_loaded = false;

namespace {

void crumb(const std::string& text) {
    app::breadcrumb(text);
}

bool is_number_up_to_12(const std::string& id) {
    if (id.empty() || id.size() > 2)
        return false;
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    const int n = std::stoi(id);
    return n >= 1 && n <= 12;
}

} // namespace

std::vector<int> getdeccol(const std::string& text) {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i) {
        const std::string pair = text.size() >= std::size_t(i * 2 + 2) ? text.substr(i * 2, 2) : "";
        const auto v = pair.empty() ? std::nullopt : core::hexToDec(pair);
        out.push_back(v ? int(std::clamp<long long>(*v, 0, 255)) : 0);
    }
    return out;
}

CalendarTheme calendar_theme(const std::string& id) {
    CalendarTheme t;
    auto c = [](double r, double g, double b, double a) { return Rgba{r, g, b, a}; };
    if (id == core::globals().derirThemeID) {
        t.backgroundColour = ui::rgba(core::palette::colourWhite);
        t.imageFolder = "graphics/theme999";
        t.iconFolder = "graphics/theme50";
        t.titleColour = ui::rgba(core::palette::colourYellow);
        t.weekdayColour = t.dayNumberColour = ui::rgba(core::palette::colourDarkBrown);
        t.infoTextColour = t.iconColour = ui::rgba(core::palette::colourBlue);
        t.cellAlpha = t.infoBarAlpha = 0.1080392156862745;
        return t;
    }
    struct Row {
        const char* id;
        Rgba bg;
        const char* icons;
    };
    static const Row classic[] = {
        {"1", {0, 0, 0, 235}, "theme5"},       {"2", {0, 17, 49, 204}, "theme5"},
        {"3", {85, 0, 0, 204}, "theme5"},      {"4", {0, 46, 6, 204}, "theme5"},
        {"5", {69, 0, 73, 204}, "theme5"},     {"6", {76, 60, 0, 204}, "theme5"},
        {"7", {0, 0, 0, 255}, "theme5"},       {"8", {0, 30, 100, 255}, "theme0"},
        {"9", {85, 0, 0, 255}, "theme0"},      {"10", {0, 86, 6, 255}, "theme5"},
        {"11", {190, 40, 170, 255}, "theme5"}, {"12", {96, 80, 0, 255}, "theme0"},
    };
    for (const Row& r : classic)
        if (id == r.id) {
            t.backgroundColour = r.bg;
            t.iconFolder = std::string("graphics/") + r.icons;
            if (id == "1")
                t.cellAlpha = 0.45;
            return t;
        }
    if (id == "13") {
        t.imageFolder = "graphics/theme1";
        t.titleColour = c(255, 255, 255, 255);
    } else if (id == "14") {
        t.imageFolder = t.iconFolder = "graphics/theme2";
        t.titleColour = c(117, 58, 23, 255);
        t.iconColour = c(0, 0, 0, 130);
        t.embossedTitle = true;
    } else if (id == "15") {
        t.imageFolder = "graphics/theme3";
        t.titleColour = c(255, 255, 255, 255);
        t.dayNumberColour = t.infoTextColour = t.iconColour = c(0, 0, 0, 190);
    } else if (id == "16") {
        t.backgroundColour = c(255, 255, 255, 0);
        t.imageFolder = "graphics/theme4";
        t.titleColour = c(255, 0, 0, 255);
        t.weekdayColour = c(0, 0, 0, 255);
        t.dayNumberColour = t.infoTextColour = c(0, 0, 0, 190);
        t.iconColour = c(0, 0, 0, 130);
    } else if (id == "17") {
        t.backgroundColour = c(255, 255, 255, 0);
        t.imageFolder = t.iconFolder = "graphics/theme5";
        t.cellAlpha = 0.3;
        t.titleColour = c(255, 0, 0, 255);
        t.weekdayColour = c(255, 255, 255, 255);
        t.iconColour = c(255, 255, 255, 130);
    } else if (id == "18") {
        auto pref = [](int i) {
            return core::db_getvaluepref(core::prefs().actuserid, core::keys::ic(i), core::theme_indi_org(i));
        };
        auto col = [&](int i) {
            auto v = getdeccol(pref(i));
            return Rgba{double(v[0]), double(v[1]), double(v[2]), double(v[3])};
        };
        t.imageFolder = t.iconFolder = "graphics/theme999";
        t.backgroundColour = col(1);
        t.titleColour = with_alpha(col(2), 200);
        t.weekdayColour = col(3);
        t.dayNumberColour = col(4);
        t.infoTextColour = col(5);
        t.iconColour = col(6);
        const auto alpha_part = getdeccol(pref(7));
        t.cellAlpha = alpha_part[3] / 255.0 + 0.01;
        t.cellImage = alpha_part[0] == 255 ? "/bg_days_w.png" : "/bg_days.png";
        t.infoBarAlpha = getdeccol(pref(9))[3] / 255.0 + 0.01;
    } else {
        // "19" and any id the calendar does not know.
        t.backgroundColour = c(122, 141, 155, 255);
        t.imageFolder = "graphics/theme999";
        t.titleColour = c(223, 254, 20, 170);
        t.weekdayColour = c(255, 255, 255, 188);
        t.dayNumberColour = c(255, 255, 255, 191);
        t.infoTextColour = c(255, 255, 255, 209);
        t.iconColour = c(255, 255, 255, 255);
        t.cellAlpha = t.infoBarAlpha = 0.1080392156862745;
    }
    return t;
}

// ---- Build ------------------------------------------------------------------

void CalendarScene::set_geometry() {
    const app::RunState& s = app::state();
    m_theme50 = core::prefs().acttheme == core::globals().derirThemeID;
    m_content_w = Display::metrics().contentWidth;
    m_row_gap = m_theme50 ? 10 : 3;
    m_row_height = s._H / 11.5 * (m_theme50 ? 0.9 : 1);
    m_header_shift = m_theme50 ? -20 : -13;
    m_row_shift = m_theme50 ? -15 : -8;
    m_info_shift = m_theme50 ? 0 : -8;
    m_grid_top = m_theme50 ? s.minVisY + 0.08 * s._H : 42;
    m_cell_w = m_theme50 ? 95.4 : 108;
}

double CalendarScene::cell_left(int page, int column) const {
    return 110 * (column - 1) + (page - 2) * m_content_w + (m_theme50 ? 6 : 0);
}

std::string CalendarScene::month_title(int page) const {
    auto it = m_pages.find(page);
    if (it == m_pages.end())
        return {};
    return l10n::lg_entry("lg_months_s", it->second.month) + " " + core::numbersToLang(it->second.year);
}

void CalendarScene::build(Group& view, const Json&) {
    app::RunState& s = app::state();
    core::Prefs& p = core::prefs();
    crumb("plx NEW");

    // Active user, prefs and theme colours of today; the user's own symptom
    // names are shown everywhere.
    p.actuserid = core::db_getactualuserid();
    l10n::apply_own_symptom_names(p.actuserid);
    native::setActivityIndicator(native::Indicator::off);
    core::loadbasicprefs();
    core::setglobalcolors(p.acttheme);
    // A note search of the history list lasts for one showing of the list.
    s.statlistsearchdoit = 0;

    // Fresh per-build state; listeners of an earlier build go first.
    remove_own_listeners();
    m_pages.clear();
    m_cells.clear();
    m_cell_info.clear();
    m_headers.clear();
    m_titles.clear();
    m_run_before.clear();
    m_run = {};
    m_touching = false;
    m_target_x = 0;
    m_flick = 0;
    m_prev_frame.reset();
    m_frame_ms = 0;
    m_last_x.reset();
    m_legend.reset();
    m_legend_closing = false;
    m_chooser = MonthChooser{};
    m_background.reset();

    set_geometry();
    m_theme = calendar_theme(p.acttheme);
    m_strip = Display::newGroup();
    m_strip->name = "page strip";
    m_pointer_layer = Display::newGroup();
    m_chooser_layer = Display::newGroup();

    // Landscape opens the year overview (not on Android).
    if (platform::device().platform != "android") {
        m_orientation_listener = listen_for_landscape([] {
            // A turn in the frame in which the calendar opens would be
            // dropped by the change that brings it in: it waits for that
            // change's end, and counts when the device still lies on its
            // side then.
            app::director().after_change([] {
                const std::string& now = platform::device().orientation;
                if (now != "landscapeLeft" && now != "landscapeRight")
                    return;
                auto* scene = dynamic_cast<CalendarScene*>(app::director().current_module());
                if (!scene || !scene->view())
                    return;
                scene->removeall();
                app::director().changeScene(core::scenes::landscape);
            });
        });
    }

    crumb("plx NEW2");
    // The news is asked for before the first start ends, so the build that
    // ends it never asks.
    m_news = std::make_shared<community::news::NewsTarget>();
    m_news->showDetailBar = while_alive([this](const std::string& mode) { showDetailBar(mode); });
    m_detail_bar_mode.clear();
    community::news::request_infobar_news(m_news);
    // The first start ends with the first calendar build.
    if (core::db_getvaluepref(0, core::keys::fs, "1") == "1") {
        if (!core::db_insertpref(0, core::keys::fs, "0"))
            core::tell_not_saved();
        s.firststart = false;
    }
    crumb("plx NEW3");

    // Month pages.
    m_context.today_s = core::date_to_string(p.tdyear, p.tdmonth, p.tdday);
    m_context.theme50 = m_theme50;
    m_context.l_lastp = core::db_getlastperiod("", 1);
    m_context.l_lastrealp = m_context.l_lastp;
    // The theme screenshot may be shared as the theme's picture: it shows
    // the theme with the days only, without the user's marks and status.
    const bool screenshot_mode = s.dothemescreenshot == "1";
    m_context.plain = screenshot_mode;
    m_status = screenshot_mode ? StatusLines{StatusLines::Kind::cycle, {}, {}}
                               : status_lines(m_context.today_s, m_context.l_lastp);
    m_context.dueDateKey = m_status.dueDateKey;

    draw_background(view);
    for (int i = 0; i < 5; ++i) {
        int m = s.showmonth + i - 2, y = s.showyear;
        while (m < 1) {
            m += 12;
            --y;
        }
        while (m > 12) {
            m -= 12;
            ++y;
        }
        m_pages[i] = {m, y, false};
    }
    m_min = 0;
    m_max = 4;
    m_current = 2;
    for (int i = 0; i < 5; ++i)
        drawPageHeader(i);
    crumb("plx NEW7");
    if (!m_theme50)
        draw_month_arrows(view);
    crumb("plx NEW8");
    draw_info_bar(view);
    if (m_background)
        follow_pointer_on(*m_background, *this, m_pointer_layer);
    crumb("plx NEW9");
    make_detail_bar(view);

    // The five pages read the diary's period marks once; a page drawn again
    // later, after the diary may have changed, reads them afresh.
    if (!m_context.plain)
        m_context.marks = std::make_shared<const DiaryMarks>(read_diary_marks());
    for (int i = 0; i < 5; ++i)
        drawDayButtons(i, true);
    m_context.marks.reset();

    m_frame_listener = Runtime::get().add_listener("enterFrame", [this](const Event&) {
        on_frame();
        return false;
    });
    crumb("plx NEW10");
    draw_buttons(view);
    crumb("plx NEW11");
    opening::opening_decision(
        while_alive([this](double ms, std::function<void()> fn) { after(ms, std::move(fn)); }));
    s.hasShownPelunScene = true;
    crumb("plx NEW12");
    if (screenshot_mode) {
        // The capture waits until the scene manager shows the new view.
        after(1, [this] {
            core::screenshot("Images/screenshot.jpg");
            app::state().dothemescreenshot = "2";
            removeall();
            Runtime::get().perform_with_delay(
                100, while_alive([](const Event&) { app::director().changeScene(core::scenes::themes); }));
        });
    }
    m_preview = !screenshot_mode && s.showpreview != "0";
    if (m_preview)
        start_preview(view);
    crumb("plx NEW13");
    view.insert(m_pointer_layer);
    view.insert(m_chooser_layer);

    if (!s_fully_loaded) {
        crumb("plx NEW APP FULLY LOADED");
        s_fully_loaded = true;
        s.splashHidden = true;
        // A banner held back while the splash, a consent pop-up or a web
        // scene was up is asked for now.
        if (ads::globals().skippedShowBanner)
            Runtime::get().perform_with_delay(1000, [](const Event&) { app::shell_host().showBannerAd(); });
    }
}

// The colour screens show their theme on the calendar for one build: a
// touch anywhere ends it and brings the previous theme back.
void CalendarScene::start_preview(Group& view) {
    app::RunState& s = app::state();
    const std::string back_to = s.showpreview == "2" ? core::scenes::colorpicker : core::scenes::colorparts;
    s.showpreview = "0";
    ImagePtr eye = Display::newImage(&view, "graphics/theme0/eye.png", Folder::Resource);
    eye->x = 700;
    eye->y = 40;
    eye->xScale = 1.7;
    eye->yScale = 1.5;
    eye->alpha = 0.3;
    eye->name = "preview eye";
    Display::setFocus(eye);
    auto ended = std::make_shared<bool>(false);
    // Only a touch that began on the preview ends it: the end of the touch
    // that opened the preview on the colour screen is not one.
    auto began = std::make_shared<std::set<std::uint64_t>>();
    eye->addTouchListener([this, back_to, ended, began](const TouchEvent& e) {
        if (e.phase == TouchPhase::began)
            began->insert(e.id);
        if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && began->count(e.id) &&
            !*ended) {
            *ended = true;
            Display::setFocus(nullptr);
            after(10, [this, back_to] {
                removeall();
                core::Prefs& p = core::prefs();
                p.acttheme = app::state().showpreviewoldtheme;
                if (!core::db_insertpref(p.actuserid, core::keys::th, p.acttheme))
                    core::tell_not_saved();
                core::setglobalcolors(p.acttheme);
                app::director().changeScene(back_to);
            });
        }
        return true;
    });
}

// The strips above and below the stage on notched phones take the theme's
// background colour, so that a dark theme is not framed in white; the flat
// theme shows the part of the top strip behind the month title in the
// title's colour and keeps the strips in front of the view.
void CalendarScene::colour_notch_strips() {
    app::RunState& s = app::state();
    if (!s.iPhoneXBG)
        return;
    const std::string& id = core::prefs().acttheme;
    for (const auto& strip : {s.iPhoneXBG, s.iPhoneXBGBottom})
        if (strip)
            strip->isVisible = true;
    Rgba colour{255, 255, 255, 255};
    if (id == "14")
        colour = {210, 147, 93, 255};
    else if (id == "16")
        colour = {255, 255, 255, 255};
    else if (id == "17")
        colour = {0, 0, 0, 255};
    else
        colour = m_theme.backgroundColour;
    if (s.iPhoneXBGMonthRect) {
        s.iPhoneXBGMonthRect->isVisible = m_theme50;
        if (m_theme50)
            s.iPhoneXBGMonthRect->fill = Paint::solid(cell_colours(true).monthRect);
    }
    for (const auto& strip : {s.iPhoneXBG, s.iPhoneXBGBottom})
        if (strip)
            strip->fill = Paint::solid(colour);
    if (m_theme50)
        for (const auto& strip : {s.iPhoneXBG, s.iPhoneXBGMonthRect, s.iPhoneXBGBottom})
            if (strip)
                strip->toFront();
}

// Leaving the calendar, the notch strips go back to the colour of the
// screens that follow: white for the light themes, black for the dark ones;
// the flat theme leaves them as they are.
void CalendarScene::cleanGroups(const GroupPtr& group) {
    app::RunState& s = app::state();
    const std::string& id = core::prefs().acttheme;
    if (s.iPhoneXBG && !m_theme50) {
        const double v = id == "16" || id == "18" || id == "19" ? 255 : 0;
        for (const auto& strip : {s.iPhoneXBG, s.iPhoneXBGBottom})
            if (strip)
                strip->fill = Paint::solid({v, v, v, 255});
    }
    app::Scene::cleanGroups(group);
}

void CalendarScene::draw_background(Group& view) {
    const app::RunState& s = app::state();
    const bool jpg = m_theme.imageFolder == "graphics/theme0" || m_theme.imageFolder == "graphics/theme2";
    // Under an opaque background colour the theme's picture cannot be seen;
    // it is then not loaded at all, which spares the first frame its decoding.
    if (!m_theme50 && m_theme.backgroundColour.a < 255) {
        ImagePtr bg = Display::newImage(&view, m_theme.imageFolder + "/bg_pelun." + (jpg ? "jpg" : "png"),
                                        Folder::Resource);
        // The pictures are 480 units wide and taller than the screen: 1.6
        // times across fills the canvas, and down they keep their size.
        place_top_left(bg, 0, 0);
        bg->xScale = 1.6;
        m_background = bg;
    }
    colour_notch_strips();
    auto rect = Display::newRect(&view, 0, 0, m_content_w, Display::metrics().contentHeight);
    rect->fill = Paint::solid(m_theme.backgroundColour);
    rect->name = "calendar background";
    if (!m_background)
        m_background = rect;
    if (!m_theme50) {
        ImagePtr ad = Display::newImage(&view, m_theme.imageFolder + "/pelun-ad.png", Folder::Resource);
        place_top_left(ad, 0, 917);
        ad->yScale = 0.9;
        ad->alpha = 0.6;
    }
    draw_wallpaper(view, m_theme.imageFolder, m_content_w, Display::metrics().contentHeight);
    crumb("plx NEW6");
    view.insert(m_strip);
    (void)s;
}

void CalendarScene::drawPageHeader(int p) {
    const core::Prefs& pr = core::prefs();
    const int start = std::atoi(pr.startwkday.c_str());
    const double page_x = (p - 2) * m_content_w;
    const double size = 25 * font_resize();
    // A label wider than its column (the Arabic short names are the full
    // names) or with a deeper line box than a Latin label of the same size
    // (Arabic and Thai faces) is scaled down evenly until it fits both, so
    // it keeps clear of its neighbours, of the first row and of the month
    // title above.
    const double column = 110 - 10;
    const double latin_height =
        display_services().measure_text("Mo", app::state().systemFontBold, size, 0, TextAlign::left).height;
    const double first_row_top = row_centre(1) - m_row_height / 2;
    // The scale at which a label fits a width and the label band.
    auto fit_for = [&](const TextPtr& t, double width) {
        double fit = width / std::max(1.0, t->width());
        if (latin_height > 0)
            fit = std::min(fit, latin_height / std::max(1.0, t->height()));
        // On tall phones the large text factor would push the labels into
        // the first row; they then end just above it. In the flat look they
        // also stay below the month title plate, which ends at the grid's
        // top, and shrink to the band between the two when it is lower.
        if (m_theme50) {
            const double band = first_row_top - 1 - (m_grid_top + 1);
            fit = std::min(fit, band / std::max(1.0, t->height()));
        }
        return std::min(fit, 1.0);
    };
    std::vector<TextPtr> labels;
    for (int i = 0; i < 7; ++i)
        labels.push_back(bold_text(m_strip.get(), l10n::lg_entry("lg_wkdays", (start + i) % 7 + 1), size,
                                   m_theme.weekdayColour));
    // A label starts a little inside its column. When one of them would
    // reach past its column's cell (the Arabic short names are the full
    // names), the labels would crowd each other: then every label of the
    // row is centred on its column instead, within the cell's width.
    const double inset = 25 + (m_theme50 ? 6 : 0);
    const double room = cell_left(2, 1) + m_cell_w - inset;
    bool centred = false;
    for (const TextPtr& t : labels)
        centred = centred || t->width() * fit_for(t, column) > room + 0.5;
    const double cell_margin = 8;
    double labels_top = std::numeric_limits<double>::max();
    for (int i = 0; i < 7; ++i) {
        const TextPtr& t = labels[static_cast<std::size_t>(i)];
        const double fit = fit_for(t, centred ? m_cell_w - 2 * cell_margin : column);
        if (fit < 1)
            t->xScale = t->yScale = fit;
        double top =
            std::min(m_grid_top + m_row_gap + m_header_shift + 15.5, first_row_top - t->height() * fit - 1);
        if (m_theme50)
            top = std::max(top, m_grid_top + 1);
        const double left =
            centred ? cell_left(p, i + 1) + (m_cell_w - t->width() * fit) / 2 : page_x + 110 * i + inset;
        place_top_left(t, left, top);
        labels_top = std::min(labels_top, top);
        t->name = "weekday";
        m_headers[p].push_back(t);
    }
    if (!m_theme50) {
        TextOptions o;
        o.text = month_title(p);
        o.font = app::state().systemFontBold;
        o.fontSize = 33 * font_resize();
        TextPtr t = m_theme.embossedTitle ? Display::newEmbossedText(m_strip.get(), o)
                                          : Display::newText(m_strip.get(), o);
        t->fill = Paint::solid(m_theme.titleColour);
        t->anchorY = 0;
        t->x = page_x + 380;
        t->y = 5;
        // When the weekday labels had to move up (large text factors on tall
        // phones), the title moves up to the top of the page area and is
        // scaled down evenly until it ends just above them.
        const double room = labels_top - 1 - t->y;
        if (t->height() > room) {
            t->y = std::min(t->y, std::max({0.0, app::state().minVisY, labels_top - 1 - t->height()}));
            const double fit = (labels_top - 1 - t->y) / std::max(1.0, t->height());
            if (fit < 1)
                t->xScale = t->yScale = std::max(0.0, fit);
        }
        t->name = "month title";
        t->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                selectCalendar();
            return true;
        });
        m_titles[p] = t;
    } else if (p == 2 && view() && !m_redrawing) {
        const app::RunState& s = app::state();
        const CellColours r = cell_colours(true);
        const double w = s._W / 3;
        auto rect = Display::newRect(view().get(), s.minVisX, s.minVisY, w, m_grid_top - s.minVisY);
        rect->fill = Paint::solid(r.monthRect);
        rect->name = "month title box";
        rect->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                selectCalendar();
            return true;
        });
        m_title50 = bold_text(view().get(), month_title(p), 40 * font_resize() * s.unStretchScale,
                              m_theme.titleColour);
        m_title50->name = "month title";
        m_title50->x = s.minVisX + w / 2;
        m_title50->y = s.minVisY + (m_grid_top - s.minVisY) / 2 + 10;
        if (m_title50->width() > w * 0.95) {
            const double f = w * 0.95 / m_title50->width();
            m_title50->xScale = m_title50->yScale = f;
        }
    }
}

void CalendarScene::draw_month_arrows(Group& view) {
    for (int dir : {-1, +1}) {
        ImagePtr arrow = Display::newImage(&view, "graphics/theme0/button_trans.png", Folder::Resource);
        arrow->xScale = 0.9;
        arrow->yScale = 0.5;
        arrow->x = dir < 0 ? 90 : 675;
        arrow->y = 25;
        arrow->name = dir < 0 ? "previous month" : "next month";
        arrow->addTouchListener([this, dir](const TouchEvent& e) {
            if (m_preview)
                return false;
            if (e.phase == TouchPhase::ended) {
                core::audiotap();
                changeMonth(dir);
            }
            return true;
        });
    }
}

void CalendarScene::add_page_record(int d) {
    if (d < 0) {
        PageRecord first = m_pages[m_min];
        PageRecord rec{first.month == 1 ? 12 : first.month - 1,
                       first.month == 1 ? first.year - 1 : first.year};
        m_pages[--m_min] = rec;
    } else {
        PageRecord last = m_pages[m_max];
        PageRecord rec{last.month == 12 ? 1 : last.month + 1, last.month == 12 ? last.year + 1 : last.year};
        m_pages[++m_max] = rec;
    }
}

void CalendarScene::changeMonth(int d) {
    app::RunState& s = app::state();
    m_target_x -= d * m_content_w;
    s.showmonth += d;
    if (s.showmonth == 13) {
        s.showmonth = 1;
        ++s.showyear;
    } else if (s.showmonth == 0) {
        s.showmonth = 12;
        --s.showyear;
    }
    m_current += d;
    if (d < 0 && m_current <= m_min + 1) {
        add_page_record(-1);
        drawPageHeader(m_min);
        drawDayButtons(m_min, false);
    } else if (d > 0 && m_current >= m_max - 1) {
        add_page_record(+1);
        drawPageHeader(m_max);
        drawDayButtons(m_max, false);
    }
    keep_near_pages();
    if (m_title50)
        m_title50->setText(month_title(m_current));
}

// Pages more than two away from the shown one give their display objects
// back, so that a long session keeps as many objects as the first calendar.
// A page that comes within two again is drawn anew, from the running values
// it was first described with, so it looks as it did.
void CalendarScene::keep_near_pages() {
    for (auto& [page, rec] : m_pages) {
        const bool near = std::abs(page - m_current) <= 2;
        if (!near && rec.drawn) {
            for (const GroupPtr& cell : m_cells[page])
                cell->removeSelf();
            for (const ObjectPtr& label : m_headers[page])
                label->removeSelf();
            if (auto title = m_titles.find(page); title != m_titles.end())
                title->second->removeSelf();
            m_cells.erase(page);
            m_cell_info.erase(page);
            m_headers.erase(page);
            m_titles.erase(page);
            rec.drawn = false;
        } else if (near && !rec.drawn && m_run_before.count(page)) {
            m_redrawing = true;
            drawPageHeader(page);
            m_redrawing = false;
            drawDayButtons(page, true);
        }
    }
}

const std::vector<CellInfo>* CalendarScene::cells_of(int page) const {
    auto it = m_cell_info.find(page);
    return it == m_cell_info.end() ? nullptr : &it->second;
}

GroupPtr CalendarScene::cell_object(int page, int cday) const {
    auto it = m_cells.find(page);
    if (it == m_cells.end() || cday < 1 || cday > int(it->second.size()))
        return nullptr;
    return it->second[cday - 1];
}

void CalendarScene::drawDayButtons(int page, bool) {
    crumb("plx DDB1");
    PageRecord& rec = m_pages[page];
    rec.drawn = true;
    // The fertile-day run carries from page to page in the order they are
    // first drawn; a page drawn again starts from where it started then.
    if (auto before = m_run_before.find(page); before != m_run_before.end()) {
        CellRun run = before->second;
        m_cell_info[page] = describe_page(rec.year, rec.month, m_context, run);
    } else {
        m_run_before[page] = m_run;
        m_cell_info[page] = describe_page(rec.year, rec.month, m_context, m_run);
    }
    m_cells[page].clear();
    const CellStyle style{m_theme50, m_theme, cell_colours(m_theme50), m_cell_w, m_row_height, font_resize()};
    for (const CellInfo& info : m_cell_info[page])
        draw_cell(page, info, style, (info.cday - 1) / 7 + 1, (info.cday - 1) % 7 + 1);
    // The weekday labels reach a little into the first row with large text
    // factors; they stay readable on top of the cells.
    for (const ObjectPtr& label : m_headers[page])
        label->toFront();
}

void CalendarScene::draw_cell(int page, const CellInfo& info, const CellStyle& style, int row, int column) {
    GroupPtr cell = draw_day_cell(*m_strip, info, style);
    cell->x = cell_left(page, column);
    cell->y = row_centre(row);
    cell->tag["page"] = page;
    cell->addTouchListener([this](const TouchEvent& e) { return dayCellTouch(e); });
    m_cells[page].push_back(cell);
}

// The button row is drawn in buttonbar.cpp.

// ---- Info bar and legend ---------------------------------------------------------

namespace {

// Where the status lines must end: inside the info bar and above the ad
// banner at the bottom of the screen.
double status_limit(double bar_top, double bar_h) {
    return std::min(bar_top + bar_h, platform::sdk::bottom_banner_box().top) - 2;
}

// A request shrunk below this share of its size is hard to read; it is laid
// out anew in the bar's whole width instead.
constexpr double k_least_request_scale = 0.75;

// True for the lead byte of a character from U+3000 to U+9FFF (Chinese and
// Japanese script and punctuation), which is written without spaces.
bool cjk_lead(unsigned char c) {
    return c >= 0xe3 && c <= 0xe9;
}

// The lines of a text joined into one paragraph: a space stands for each
// line break, except between characters of a script without spaces.
std::string joined_lines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        std::size_t lead = out.size();
        while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xc0) == 0x80)
            --lead;
        const bool cjk_before = lead > 0 && cjk_lead(static_cast<unsigned char>(out[lead - 1]));
        const bool cjk_after = i + 1 < text.size() && cjk_lead(static_cast<unsigned char>(text[i + 1]));
        if (!cjk_before && !cjk_after && !out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

// The status lines stay inside the info bar and above the ad banner at the
// bottom of the screen: when the last of them would reach past either, the
// lines shrink evenly towards the first line's top until they end there.
void fit_status_lines(const std::vector<TextPtr>& lines, double bar_top, double bar_h) {
    if (lines.empty())
        return;
    const double limit = status_limit(bar_top, bar_h);
    auto top_of = [](const TextPtr& t) { return t->y - t->anchorY * t->height() * t->yScale; };
    double first = top_of(lines.front()), last = first;
    for (const TextPtr& t : lines) {
        first = std::min(first, top_of(t));
        last = std::max(last, top_of(t) + t->height() * t->yScale);
    }
    if (last <= limit || limit <= first)
        return;
    const double f = (limit - first) / (last - first);
    for (const TextPtr& t : lines) {
        const double top = first + (top_of(t) - first) * f;
        const double left = t->x - t->anchorX * t->width() * t->xScale;
        const double right = t->x + (1 - t->anchorX) * t->width() * t->xScale;
        t->xScale *= f;
        t->yScale *= f;
        t->y = top + t->anchorY * t->height() * t->yScale;
        // A line keeps the edge it is aligned to.
        if (t->anchorX >= 1)
            t->x = right;
        else
            t->x = left + t->anchorX * t->width() * t->xScale;
    }
}

} // namespace

void CalendarScene::draw_info_bar(Group& view) {
    const app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    const CellColours r = cell_colours(m_theme50);
    const std::string folder = is_number_up_to_12(p.acttheme) ? "graphics/theme5" : m_theme.imageFolder;
    const std::string file = folder + "/bg_infobar." + (folder == "graphics/theme2" ? "jpg" : "png");
    ImagePtr bar = Display::newImage(&view, file, Folder::Resource);
    m_bar_top = (m_row_height + m_row_gap) * 7 + m_row_height / 2 + m_grid_top + m_row_shift;
    place_top_left(bar, 0, m_bar_top);
    bar->xScale = m_content_w / std::max(1.0, bar->width());
    m_bar_h = bar->height();
    bar->alpha = m_theme.infoBarAlpha;
    bar->name = "info bar";
    bar->isHitTestable = true;
    m_bar = bar;
    const double centre = m_bar_top + m_bar_h / 2;
    const double text_x = m_theme50 ? s.minVisX + 20 : 200;
    const bool rtl = ui::active_language() == 3;

    double header_bottom = m_bar_top;
    if (m_theme50) {
        const int wd = weekday_of(p.tdyear, p.tdmonth, p.tdday);
        const std::string header =
            core::getdayweek(wd) + " " + std::to_string(p.tdday) + ordinal_suffix(p.tdday);
        TextPtr t = bold_text(&view, header, 24 * font_resize(), r.infobar_title);
        place_top_left(t, text_x, m_bar_top + 10);
        t->name = "date header";
        header_bottom = t->y + t->height();
        ImagePtr corner = Display::newImageRect(&view, m_theme.iconFolder + "/infobar_cornerA.png",
                                                Folder::Resource, 64, 64 * s.unStretchScale);
        corner->anchorX = corner->anchorY = 1;
        corner->x = m_content_w;
        corner->y = m_bar_top + m_bar_h;
        tint(*corner, r.infobar_title);
    } else {
        const std::string name =
            s.dothemescreenshot == "1" ? std::string("Theme Preview") : core::db_getusername(p.actuserid);
        TextPtr t = bold_text(&view, name, 24 * font_resize(), m_theme.infoTextColour);
        place_top_left(t, 10, m_bar_top + 10);
        t->name = "user name";
    }
    m_bar_touch = bar->addTouchListener([this](const TouchEvent& e) { return legend_touch(e); });
    ImagePtr logo = Display::newImage(&view, "graphics/bg_pelun_logo.png", Folder::Resource);
    logo->xScale = 1.5 * font_resize();
    logo->yScale = 1.3;
    logo->x = 150 - 70 * (2 - font_resize());
    logo->y = centre + 0.1 * m_bar_h;
    if (m_theme50) {
        bar->isVisible = false;
        logo->isVisible = false;
    }

    // Status lines.
    auto line_top = [&](char line) {
        return line == 'A' ? centre - m_bar_h / 4 : line == 'B' ? centre : centre + m_bar_h / 4;
    };
    const double header_gap = 4;
    double shift = 0;
    TextPtr last_a;
    std::vector<TextPtr> shown_lines;
    for (const StatusLine& l : m_status.lines) {
        if (m_status.kind == StatusLines::Kind::no_start) {
            double box = 600;
            const double size = 27 * font_resize();
            TextPtr t = bold_text(&view, l.text, size, m_theme.infoTextColour, TextAlign::center, box);
            // Under theme 50 the request starts below the date header, which
            // a long weekday name would otherwise run into, and a request
            // too tall for the rest of the bar is scaled down to fit it.
            const double top = std::max(line_top('A'), header_bottom + header_gap);
            const double room = m_bar_top + m_bar_h - top;
            // What is left above the banner, too.
            const double free = status_limit(m_bar_top, m_bar_h) - top;
            if (m_theme50 && free > 0 && free / t->height() < k_least_request_scale) {
                // A request that would have to shrink to a size hard to read
                // (a long translation that its own line breaks split into
                // many short lines) flows as one paragraph in the whole
                // width of the bar, which takes fewer lines, and shrinks
                // only as far as it still must.
                const std::string flowing = joined_lines(l.text);
                t->removeSelf();
                box = m_content_w - 2 * text_x;
                t = bold_text(&view, flowing, size, m_theme.infoTextColour, TextAlign::center, box);
                if (t->height() > free)
                    t->xScale = t->yScale = free / t->height();
            } else if (m_theme50 && t->height() > room && room > 0) {
                const double fit = room / t->height();
                t->xScale = t->yScale = fit;
            }
            place_top_left(t, m_theme50 ? (m_content_w - box * t->xScale) / 2 : 150, top);
            t->name = "status " + l.key;
            shown_lines.push_back(t);
            continue;
        }
        const bool preg = m_status.kind == StatusLines::Kind::pregnant;
        const double size = (preg ? 24 : 27) * font_resize();
        const double wrap = preg ? m_content_w - text_x - 20 : 0;
        Rgba colour = m_theme.infoTextColour;
        TextPtr t = bold_text(&view, l.text, size, colour, TextAlign::left, wrap);
        // A line that is not wrapped and would run off the screen with a
        // large text factor is shrunk evenly to the room it has.
        const double room = (!m_theme50 && rtl ? m_content_w - 50 : m_content_w - text_x) - 10;
        if (wrap == 0 && t->width() > room)
            t->xScale = t->yScale = room / t->width();
        // Each line is given by the place of its top edge, so a wrapped line
        // grows downwards.
        double top = l.line == 'D' && last_a ? last_a->y + last_a->height() + 5 : line_top(l.line);
        // Under theme 50 the first line would touch the date header above
        // it; the lines move down together until it is clear.
        if (m_theme50 && l.line == 'A')
            shift = std::max(0.0, header_bottom + header_gap - top);
        if (l.line != 'D')
            top += shift;
        if (!m_theme50 && rtl) {
            t->anchorX = 1;
            t->anchorY = 0;
            t->x = m_content_w - 50;
            t->y = top;
        } else {
            place_top_left(t, text_x, top);
        }
        t->name = "status " + l.key;
        if (l.line == 'A')
            last_a = t;
        shown_lines.push_back(t);
    }
    fit_status_lines(shown_lines, m_bar_top, m_bar_h);
}

bool CalendarScene::legend_touch(const TouchEvent& e) {
    if (m_legend_closing)
        return true;
    if (e.phase == TouchPhase::began) {
        show_legend();
        Display::setFocus(m_bar, e.id);
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
        if (m_legend && !m_legend_closing) {
            m_legend_closing = true;
            cleanGroups(m_legend);
            if (m_legend_timer)
                Runtime::get().cancel_timer(m_legend_timer);
            m_legend_timer = after(200, [this] {
                m_legend.reset();
                m_legend_closing = false;
                m_legend_timer = 0;
            });
        }
        Display::setFocus(nullptr, e.id);
    }
    return true;
}

void CalendarScene::show_legend() {
    if (m_legend || !view())
        return;
    const app::RunState& s = app::state();
    const CellColours r = cell_colours(m_theme50);
    const double u = s.unStretchScale;
    m_legend = Display::newGroup(view().get());
    m_legend->name = "legend";
    using l10n::lg;
    const double bottom = m_bar_top + m_bar_h;
    if (m_theme50) {
        auto cover = Display::newRect(m_legend.get(), 0, m_bar_top, m_content_w, m_bar_h);
        cover->fill = Paint::solid(r.bg);
        auto label = [&](const std::string& text, double left, double top) {
            TextPtr t = bold_text(m_legend.get(), text, 26 * font_resize() * u * 0.6, r.infobar_reveal_text);
            place_top_left(t, left, top);
            t->anchorY = 1;
            t->rotation = -45 * u;
        };
        const char* keys[] = {"lg_today", "lg_period", "lg_nperiod", "lg_hfertile", "lg_ovulation"};
        const Rgba fills[] = {r.todayCellBG, r.periodFull, r.periodStartTrans, r.ovuStart, r.ovuFull};
        for (int i = 0; i < 5; ++i) {
            const double left = s.minVisX + 15 + 50 * i;
            ShapePtr sq;
            if (i == 0)
                sq = Display::newPolygon(m_legend.get(), 0, 0, {{0, 0}, {20, 0}, {0, 20 * u}});
            else
                sq = Display::newRect(m_legend.get(), 0, 0, 20, 20 * u);
            sq->x = left + 10;
            sq->y = bottom - 10 * u;
            sq->fill = Paint::solid(fills[i]);
            if (i == 2) {
                sq->stroke = r.periodStart;
                sq->strokeWidth = 2;
            }
            label(lg(keys[i]), left + 5, bottom - 20 * u - 20);
        }
        struct Icon {
            const char* file;
            double factor;
            const char* key;
        };
        const Icon icons[] = {
            {"nuvaring_in.png", 1, "lg_nr_nuvaring"}, {"pill.png", 1, "lg_d_tookpill"},
            {"note.png", 0.78, "lg_d_note"},          {"action_heart.png", 1.12, "lg_intimate"},
            {"symptoms_icon.png", 0.45, "lg_sympt"},  {"cervix_icon.png", 1.2, "lg_cv_name"},
            {"mood_green.png", 1, "lg_mood"},         {"day_ovulation.png", 0.625, "lg_d_setovman"},
            {"photo.png", 1.05, "lg_photo"}};
        for (int i = 0; i < 9; ++i) {
            const double cx = s.minVisX + 300 + 50 * i;
            ImagePtr img =
                Display::newImageRect(m_legend.get(), "graphics/theme50/" + std::string(icons[i].file),
                                      Folder::Resource, 20 * icons[i].factor, 20 * u);
            img->x = cx;
            img->y = bottom - 10;
            tint(*img, r.dailyIconsDefault);
            label(lg(icons[i].key), cx - 5, bottom - 10 - 30);
        }
        return;
    }
    ImagePtr bg =
        Display::newImage(m_legend.get(), "graphics/theme0/bg_infobar_legend.png", Folder::Resource);
    bg->xScale = m_content_w / std::max(1.0, bg->width());
    bg->x = m_content_w / 2;
    bg->y = m_bar_top + m_bar_h / 2;
    struct Entry {
        int row, col;
        const char* file;
        double sx, sy, alpha;
        const char* key;
    };
    const double fr = s.fixratio;
    const Entry entries[] = {{1, 0, "today.png", 0.8, 1.3, 1, "lg_today"},
                             {1, 1, "btn_period.png", 0.3, 0.25, 1, "lg_period"},
                             {1, 2, "img_pre_period.png", 0.1, 0.09, 1, "lg_nperiod"},
                             {2, 0, "photo.png", 0.7, 0.7, 1, "lg_photo"},
                             {2, 1, "btn_ovulation.png", 0.3, 0.25, 0.2, "lg_hfertile"},
                             {2, 2, "btn_ovulation.png", 0.3, 0.25, 0.5, "lg_ovulation"},
                             {3, 0, "action_heart.png", 0.9, 0.9, 1, "lg_intimate"},
                             {3, 2, "day_cervix_on.png", 0.3, 0.3, 1, "lg_cv_name"},
                             {4, 0, "mood_yellow.png", 0.2, 0.2 * fr, 1, "lg_mood"},
                             {4, 1, "pill.png", 0.3, 0.3 * fr, 1, "lg_d_tookpill"},
                             {4, 2, "note.png", 0.3, 0.3, 1, "lg_d_note"},
                             {5, 0, "day_ovulation.png", 0.3, 0.3 * fr, 1, "lg_d_setovman"},
                             {5, 1, "nuvaring_in.png", 0.5, 0.5, 1, "lg_nr_nuvaring"},
                             {5, 2, "symptoms2.png", 0.3, 0.3, 1, "lg_sympt"}};
    const double lefts[] = {60, 310, 540};
    for (const Entry& e : entries) {
        const double y = m_bar_top + m_bar_h * e.row / 6;
        ImagePtr img =
            Display::newImage(m_legend.get(), "graphics/theme0/" + std::string(e.file), Folder::Resource);
        // The scales across and down keep their ratio; the pictures of
        // different natural sizes are then brought to one box of the row's
        // height, so that none runs off the screen or vanishes.
        const double w = e.sx * std::max(1.0, img->width()), h = e.sy * std::max(1.0, img->height());
        const double fit = std::min(36 / w, 36 / h);
        img->xScale = e.sx * fit;
        img->yScale = e.sy * fit;
        img->alpha = e.alpha;
        img->anchorX = 1;
        img->x = lefts[e.col] - 6;
        img->y = y;
        if (std::string(e.file) == "day_cervix_on.png")
            tint(*img, {166, 244, 251, 255});
        TextPtr t = bold_text(m_legend.get(), lg(e.key), 24 * font_resize() * 0.8, {255, 255, 255, 255});
        t->anchorX = 0;
        t->x = lefts[e.col];
        t->y = y;
    }
}

// ---- Page touch -------------------------------------------------------------------

bool CalendarScene::dayCellTouch(const TouchEvent& e) {
    if (!m_strip || !e.target)
        return true;
    const int cday = e.target->tag.value("cday", 0);
    const int rday = e.target->tag.value("rday", 0);
    switch (e.phase) {
    case TouchPhase::began:
        Display::setFocus(e.target, e.id);
        m_began_on = e.target.get();
        m_press_start = e.time;
        m_last_x = e.x;
        m_move_total = 0;
        m_touching = true;
        m_double_tap.began(cday, e.time);
        return true;
    case TouchPhase::moved:
        if (m_last_x) {
            const double step = e.x - *m_last_x;
            m_move_total += std::abs(step);
            m_strip->x += step;
            m_flick += step;
        } else {
            Display::setFocus(e.target, e.id);
            m_move_total = 0;
        }
        m_last_x = e.x;
        return true;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        break;
    }
    Display::setFocus(nullptr, e.id);
    const bool began_here = m_touching && m_began_on == e.target.get();
    m_touching = false;
    m_began_on = nullptr;
    if (!m_double_tap.acts())
        return true;
    core::audiotap();
    m_last_x.reset();
    if (m_flick > 50) {
        app::console("pageFlick -1");
        changeMonth(-1);
        return true;
    }
    if (m_flick < -50) {
        app::console("pageFlick +1");
        changeMonth(+1);
        return true;
    }
    snapPage();
    if (m_move_total < 20 && began_here)
        tap_day(e, rday);
    return true;
}

void CalendarScene::snapPage() {
    const double half = app::state()._W / 2;
    if (m_strip->x <= m_target_x - half)
        changeMonth(+1);
    else if (m_strip->x >= m_target_x + half)
        changeMonth(-1);
}

void CalendarScene::tap_day(const TouchEvent& e, int rday) {
    app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    const long shown = s.showyear * 12L + s.showmonth;
    const long current = p.tdyear * 12L + p.tdmonth;
    std::string cls = "past";
    if (shown == current && rday == p.tdday)
        cls = "today";
    else if (shown > current || (shown == current && rday > p.tdday))
        cls = "future";
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent({{"category", "Calendar"},
                      {"label", "DateSelection"},
                      {"action", cls},
                      {"value", cls},
                      {"screen", "pelun"}});
    if (rday == 0)
        return;
    const bool long_press = e.time - m_press_start > 200;
    const bool leave = long_press || p.shortpressButton == "0";
    s.choosedday = rday;
    s.lasttouch_x = e.x;
    s.lasttouch_y = e.y;
    if (leave) {
        removeall();
        Runtime::get().perform_with_delay(1, while_alive([](const Event&) {
                                              app::console("go to day");
                                              app::director().changeScene(core::scenes::chday);
                                          }));
    } else {
        // A short press in short-press mode shows the day's details.
        after(1, [this] { show_day_details(); });
    }
}

// ---- Detail bar -------------------------------------------------------------------

void CalendarScene::make_detail_bar(Group& view) {
    m_detail = new_info_detail_bar(view, {m_bar_top, m_bar_h, m_content_w, font_resize(), m_theme50},
                                   {m_bar, m_bar_touch, m_news,
                                    [this](const TouchEvent& e) { return legend_touch(e); },
                                    [this] { removeall(); }, guard()});
}

void CalendarScene::show_day_details() {
    if (!m_detail || !view())
        return;
    const app::RunState& s = app::state();
    m_detail->day =
        gather_day_details(core::create_fdate(s.showyear, s.showmonth, s.choosedday), m_context.l_lastp);
    if (day_has_details(m_detail->day)) {
        m_detail->showDetailBar();
        m_detail->detailBarIsOn = 1;
    } else if (m_detail->detailBarIsOn == 1) {
        m_detail->removeDetailBar();
    }
}

// ---- Frame, keys, system ---------------------------------------------------------

void CalendarScene::on_frame() {
    const double now = Runtime::get().getTimer();
    if (m_prev_frame)
        m_frame_ms = now - *m_prev_frame;
    m_prev_frame = now;
    m_flick *= 0.8;
    if (std::abs(m_flick) < 0.1)
        m_flick = 0;
    if (m_strip && !m_touching)
        m_strip->x += (m_target_x - m_strip->x) * std::min(1.0, m_frame_ms / 320);
}

CalendarScene::~CalendarScene() {
    // The scene manager may drop the scene without a removeall (the lock
    // screen on resume keeps the view); no listener may reach it afterwards.
    remove_own_listeners();
}

void CalendarScene::remove_own_listeners() {
    Runtime& rt = Runtime::get();
    for (ListenerId* id : {&m_frame_listener, &m_orientation_listener}) {
        if (*id)
            rt.remove_listener(*id);
        *id = 0;
    }
}

void CalendarScene::showDetailBar(const std::string& mode) {
    if (!view())
        return;
    m_detail_bar_mode = mode;
    if (m_detail)
        m_detail->showDetailBar(mode);
}

void CalendarScene::on_remove(app::RemoveReason) {
    remove_own_listeners();
    if (m_pointer_layer)
        cleanGroups(m_pointer_layer);
    app::state().inmobisuspend = 0;
    m_legend_timer = 0;
    // A late news answer or news image finds no bar to draw into.
    m_news.reset();
    m_detail.reset();
}

bool CalendarScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    // While a pop-up is open its own key listener acts; the calendar takes
    // no key until 250 ms after it has closed.
    if (app::director().popup_name() != "main" || ads::globals().popupIsOpen)
        return false;
    // An open pop-up (an offer, the reminder dialog) answers the back and
    // menu keys itself; the calendar must not leave the app under it.
    if (ads::globals().popupIsOpen)
        return false;
    const std::string key = event.text("keyName");
    // The month chooser is the calendar's own pop-up: the back and menu keys
    // close it, as they close every other pop-up, and leave nothing.
    if (m_chooser.is_open() && (key == "back" || key == "menu")) {
        m_chooser.close();
        return true;
    }
    if (key == "menu") {
        gotoscene(core::scenes::prefs);
        return true;
    }
    if (key == "back") {
        ask_before_leaving(*this, [this] { leave_app(); });
        return true;
    }
    return false;
}

void CalendarScene::leave_app() {
    native::setActivityIndicator(native::Indicator::on);
    remove_listeners();
    exit_app();
}

void ask_before_leaving(app::Scene& screen, std::function<void()> leave) {
    if (core::prefs().android_exityn != "1") {
        leave();
        return;
    }
    using l10n::lg;
    screen.ask(lg("lg_askexitandroid"), lg("lg_askexitandroid2"), {lg("lg_cancel"), lg("lg_ok")},
               [leave = std::move(leave)](const Event& e) {
                   if (e.number("index") == 2)
                       leave();
               });
}

void exit_app() {
    // A backup that is due starts with the exit work; the app waits a
    // second for it before it ends.
    const bool backup_due = core::checkifbackupneeded();
    app::shell_host().dowhenappexit();
    if (backup_due)
        Runtime::get().perform_with_delay(1000, [](const Event&) { Runtime::get().request_exit(); });
    else
        Runtime::get().request_exit();
}

void CalendarScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    app::RunState& s = app::state();
    if (type == "applicationSuspend" || type == "applicationExit") {
        crumb("plx applicationSuspend");
        // An interstitial in front suspends the app for a while; an exit
        // ends it, and the exit work would be lost for good.
        if (s.inmobisuspend != 1 || type == "applicationExit")
            app::shell_host().dowhenappexit();
    } else if (type == "applicationResume") {
        crumb("plx applicationResume");
        const core::Prefs& p = core::prefs();
        const bool restore =
            (p.autobackup_pelun == 1 || (p.autobackup_dropbox == 1 && s.canUseDropbox)) && p.autosync == 1;
        if (!restore)
            native::setActivityIndicator(native::Indicator::off);
        if (s.inmobisuspend != 0) {
            s.inmobisuspend = 0;
            return;
        }
        // An upload that the server has not confirmed is not overwritten by
        // the server's older copy: the core's one rule for every screen.
        if (restore && core::restore_on_resume([] { app::shell_host().loadautobackup(); }) ==
                           core::ResumeRestore::started) {
            crumb("plx applicationResume complete");
            return;
        }
        if (app::shell_host().shouldShowPasswordScreen(scene_name())) {
            removeall(app::RemoveReason::noclean);
            gotocalendar(core::scenes::getpassword);
        }
        crumb("plx applicationResume complete");
    }
}

void CalendarScene::selectCalendar() {
    if (!view())
        return;
    m_chooser.open(*view(), m_chooser_layer, m_theme50, font_resize(),
                   [this] { gotoscene(core::scenes::pelun); });
}

void install() {
    app::register_scene<CalendarScene>(core::scenes::pelun);
    app::register_scene<LandscapeScene>(core::scenes::landscape);
}

} // namespace calendar
