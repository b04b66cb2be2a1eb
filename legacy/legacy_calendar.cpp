/*
 * The common part of the older calendars (see legacy_calendar.h).
 */
#include "legacy/legacy_calendar.h"

#include "calendar/opening.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "legacy/legacy.h"

#include "ads/globals.h"
#include "ads/sdk_managers.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "calendar/drawing.h"
#include "calendar/infobar_host.h"
#include "calendar/landscape.h"
#include "calendar/pelun.h"
#include "core/backup_transport.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>

namespace legacy {

using namespace platform;
using calendar::bold_text;
using calendar::place_top_left;

namespace {

const char* k_protocol_suffix_live = "&pv=0";
// The band at the foot of the screen that the ad banner takes.
constexpr double k_banner_band = 100;

} // namespace

// The older calendars announce the first version of the news protocol;
// everything else of the request is the live calendar's.
std::string legacy_news_url(double now, const std::string& uid) {
    std::string url = community::news::infobar_news_url(now, uid);
    const std::string live = k_protocol_suffix_live;
    // The length is tested first because the unsigned subtraction would wrap round for a text
    // shorter than the suffix. Only the very end is compared, so a URL that ends in anything else
    // goes out unchanged.
    if (url.size() >= live.size() && url.compare(url.size() - live.size(), live.size(), live) == 0)
        url.replace(url.size() - live.size(), live.size(), "&pv=1");
    return url;
}

// Returns true once a request is under way and false when none is due; the answer itself comes
// later, through the listener. The target is held weakly, so a pending request does not keep it
// alive after the calendar has dropped it.
bool request_legacy_news(std::weak_ptr<community::news::NewsTarget> target) {
    const double now = core::now_seconds();
    if (!community::news::infobar_news_due(now))
        return false;
    std::string uid = core::db_getvaluepref(0, core::keys::rnd_id, "");
    if (uid.empty())
        uid = core::make_installation_id(); // a fresh id, not stored
    // The time is stamped when the request leaves, not when an answer comes, so a request that
    // fails counts as well.
    core::globals().lastinfobarnewsrequest = now;
    network::request(legacy_news_url(now, uid), "GET",
                     [target](const Event& e) { community::news::networkListenerInfoBarNews(e, target); });
    return true;
}

// Covers a calendar destroyed without a prior on_remove. When on_remove did run, the handle is
// already 0 and nothing happens.
LegacyCalendar::~LegacyCalendar() {
    remove_own_listeners();
}

// A handle of 0 means that no listener is registered. Setting it back to 0 makes a second call
// harmless, which is needed because begin_build, on_remove and the destructor all come here.
void LegacyCalendar::remove_own_listeners() {
    if (m_orientation_listener)
        Runtime::get().remove_listener(m_orientation_listener);
    m_orientation_listener = 0;
}

// Clears what an earlier build left behind, then loads what the drawing methods read: the user,
// the preferences, the look, the two top layers and the status lines. It has to run before them,
// since they take m_look, m_flat, m_content_w and m_status as given. Within it the user id is set
// before that user's symptom names are applied, and the look is chosen after loadbasicprefs has
// run.
void LegacyCalendar::begin_build() {
    app::RunState& s = app::state();
    core::Prefs& p = core::prefs();
    remove_own_listeners();
    m_legend.reset();
    m_detail.reset();
    m_bar.reset();
    m_bar_touch = 0;
    m_background.reset();
    m_chooser = calendar::MonthChooser{};
    m_preview = false;

    host().set_statlistsearchdoit(0);
    p.actuserid = core::db_getactualuserid();
    l10n::apply_own_symptom_names(p.actuserid);
    native::setActivityIndicator(native::Indicator::off);
    core::loadbasicprefs();
    core::setglobalcolors(p.acttheme);
    m_look = legacy_look(p.acttheme, m_variant);
    m_flat = m_look.flat;
    m_content_w = Display::metrics().contentWidth;
    // Both layers start without a parent. finish_build puts them into the view after everything
    // else, so that they lie above the drawn calendar.
    m_pointer_layer = Display::newGroup();
    m_chooser_layer = Display::newGroup();

    // Landscape opens the year overview (not on Android, whose calendars
    // stay upright).
    if (!platform::is_android()) {
        m_orientation_listener = calendar::listen_for_landscape(
            [this] {
                // A turn in the frame in which this calendar opens would be
                // dropped by the change that brings it in: it waits for that
                // change's end.
                when_no_change_runs([this] {
                    // Checked again at this point because the wait may outlast the screen; without
                    // a view there is nothing left to remove.
                    if (!view())
                        return;
                    removeall();
                    app::director().changeScene(core::scenes::landscape);
                });
            },
            guard());
    }

    // The news is asked for before the first start ends, so the build that
    // ends it never asks.
    m_news = std::make_shared<community::news::NewsTarget>();
    // The calendar holds the target and the request refers to it weakly. Resetting m_news in
    // on_remove therefore cuts off an answer that is still on its way.
    m_news->showDetailBar = while_alive([this](const std::string& mode) {
        // The survey invitation belongs to the live calendar.
        if (mode == "news")
            showDetailBar(mode);
    });
    request_legacy_news(m_news);
    // A missing preference reads as "1" and so counts as a first start. If the new value can't be
    // stored the user is told, but the first start still ends for this run.
    if (core::db_getvaluepref(0, core::keys::fs, "1") == "1") {
        if (!core::db_insertpref(0, core::keys::fs, "0"))
            core::tell_not_saved();
        s.firststart = false;
    }

    m_context = {};
    m_context.today_s = core::date_to_string(p.tdyear, p.tdmonth, p.tdday);
    m_context.theme50 = m_flat;
    m_context.l_lastp = core::db_getlastperiod("", 1);
    m_context.l_lastrealp = m_context.l_lastp;
    // Needs today's date and the last period from the lines above, and yields the due date key
    // that completes the context.
    m_status = calendar::status_lines(m_context.today_s, m_context.l_lastp);
    m_context.dueDateKey = m_status.dueDateKey;
}

// Layers are drawn from back to front: picture, banner strip and optional colour fill, then the
// wallpaper. The picture is stretched separately in each direction to cover the screen; one 640
// wide on a content width of 768 gets an xScale of 1.2. The lower bound of 1.0 keeps a picture
// without a size from causing a division by zero.
void LegacyCalendar::draw_background(Group& view) {
    const calendar::CalendarTheme& t = m_look.theme;
    const double h = Display::metrics().contentHeight;
    const bool jpg = t.imageFolder == "graphics/theme0" || t.imageFolder == "graphics/theme2";
    ImagePtr bg =
        Display::newImage(&view, t.imageFolder + "/bg_pelun." + (jpg ? "jpg" : "png"), Folder::Resource);
    place_top_left(bg, 0, 0);
    bg->xScale = m_content_w / std::max(1.0, bg->width());
    bg->yScale = h / std::max(1.0, bg->height());
    bg->name = "calendar background";
    m_background = bg;
    auto banner_strip = [&] {
        // The flat look has no banner strip in either calendar.
        if (m_flat)
            return;
        ImagePtr ad = Display::newImage(&view, t.imageFolder + "/pelun-ad.png", Folder::Resource);
        place_top_left(ad, 0, 917);
        ad->yScale = 0.9;
        ad->alpha = 0.6;
    };
    // The first calendar lays the banner strip under its fill, the second over it.
    if (m_variant == Variant::first)
        banner_strip();
    if (m_look.fill) {
        auto rect = Display::newRect(&view, 0, 0, m_content_w, h);
        rect->fill = Paint::solid(*m_look.fill);
        rect->name = "calendar fill";
    }
    if (m_variant == Variant::second)
        banner_strip();
    calendar::draw_wallpaper(view, t.imageFolder, m_content_w, h);
}

// Draws the bar, its title and today's status lines, and records m_bar, m_bar_top, m_bar_h and
// m_bar_touch. The legend and make_detail_bar build on these, so this has to run before them. The
// status lines take two passes: the first places each at its nominal height, the second spreads
// and shrinks them by their measured heights.
void LegacyCalendar::draw_info_bar(Group& view, double top) {
    const app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    const calendar::CalendarTheme& t = m_look.theme;
    const calendar::CellColours r = calendar::cell_colours(m_flat);
    std::string folder = t.imageFolder;
    if (m_variant == Variant::second) {
        const auto n = core::to_number(p.acttheme);
        // In the second calendar the themes 1 to 12 share one bar picture: "7" takes that of
        // theme5, while "50" keeps its own. The length test leaves out longer spellings such as
        // "012".
        if (n && *n >= 1 && *n <= 12 && p.acttheme.size() <= 2)
            folder = "graphics/theme5";
    }
    ImagePtr bar = Display::newImage(
        &view, folder + "/bg_infobar." + (folder == "graphics/theme2" ? "jpg" : "png"), Folder::Resource);
    place_top_left(bar, 0, top);
    bar->xScale = m_content_w / std::max(1.0, bar->width());
    bar->alpha = t.infoBarAlpha;
    bar->name = "info bar";
    // The flat look hides the bar further down, and an invisible object gets touches only when it
    // is hit-testable. Without this the legend could not be opened there.
    bar->isHitTestable = true;
    m_bar = bar;
    m_bar_top = top;
    m_bar_h = bar->height();
    const double text_offset = m_flat ? -10 : 0;
    const double text_x = m_flat ? s.minVisX + 20 : 200;
    const bool rtl = ui::active_language() == 3;

    if (m_flat) {
        const int wd = calendar::weekday_of(p.tdyear, p.tdmonth, p.tdday);
        TextPtr d = bold_text(
            &view, core::getdayweek(wd) + " " + std::to_string(p.tdday) + calendar::ordinal_suffix(p.tdday),
            24 * font_resize(), r.infobar_title);
        place_top_left(d, text_x, top + 10 + text_offset);
        d->name = "date line";
        ImagePtr info = Display::newImageRect(&view, t.iconFolder + "/infobar_info.png", Folder::Resource, 40,
                                              40 * s.unStretchScale);
        // Half plus 0.45 of the width puts the icon's centre at 95 % of the content width.
        info->x = m_content_w / 2 + 0.45 * m_content_w;
        info->y = top + m_bar_h / 4;
        calendar::tint(*info, r.infobar_title);
        bar->isVisible = false;
    } else {
        const std::string name =
            s.dothemescreenshot == "1" ? std::string("Theme Preview") : core::db_getusername(p.actuserid);
        TextPtr n = bold_text(&view, name, 24 * font_resize(), t.infoTextColour);
        place_top_left(n, 10, top + 10);
        n->name = "user name";
        ImagePtr logo = Display::newImage(&view, "graphics/bg_pelun_logo.png", Folder::Resource);
        logo->xScale = 1.5 * font_resize();
        logo->yScale = 1.3;
        // The logo moves right as the text factor widens it: a factor of 1 gives x = 80, 1.5 gives
        // 115 and 2 gives 150.
        logo->x = 150 - 70 * (2 - font_resize());
        // The picture is placed by its centre, so half of its scaled height is added to keep its
        // top edge 70 below the bar's top. The 1.3 here must stay equal to yScale.
        logo->y = top + 70 + logo->height() * 1.3 / 2;
        logo->name = "logo";
    }
    m_bar_touch = bar->addTouchListener([this](const TouchEvent& e) { return legend_touch(e); });

    // Today's status lines: period (top), ovulation, cycle day.
    TextPtr first;
    struct Placed {
        TextPtr text;
        double left;
        double offset; // below the bar's top, before any shrinking
    };
    std::vector<Placed> placed;
    for (const calendar::StatusLine& l : m_status.lines) {
        // Without a recorded start the text is a centred block 600 wide. It skips both the width
        // check and the second pass below.
        if (m_status.kind == calendar::StatusLines::Kind::no_start) {
            TextPtr tx =
                bold_text(&view, l.text, 27 * font_resize(), t.infoTextColour, TextAlign::center, 600);
            place_top_left(tx, 150, top + 50 + text_offset);
            tx->name = "status " + l.key;
            continue;
        }
        const bool preg = m_status.kind == calendar::StatusLines::Kind::pregnant;
        Rgba colour = t.infoTextColour;
        // Overdue lines are coloured by their value; when that gives no colour, the theme's text
        // colour stays.
        if (l.key == "lg_peoverdue" || l.key == "lg_peoverduepr")
            colour = nextpeindays_to_RGB(l.value).value_or(colour);
        const double size = (preg ? 24 : 27) * font_resize();
        const double left = preg && m_variant == Variant::first ? 170 : text_x;
        const double wrap = preg ? m_content_w - 200 : 0;
        TextPtr tx = bold_text(&view, l.text, size, colour, TextAlign::left, wrap);
        double y = top + text_offset;
        // Pregnancy texts wrap, so their height is not known beforehand. Line D goes 5 below the
        // measured end of line A, as the offsets cancel out to first->y + height + 5. This relies
        // on A coming before D in the list; without an A, D falls back to 60.
        if (preg)
            y += l.line == 'D' && first ? first->y - top - text_offset + first->height() + 5 : 60;
        else
            y += l.line == 'A' ? 50 : l.line == 'B' ? 86 : 122;
        // Lines that would run off the screen with a large text factor shrink.
        const double room = m_content_w - (rtl && !m_flat ? 50 : left) - 10;
        if (wrap == 0 && tx->width() > room)
            tx->xScale = tx->yScale = room / tx->width();
        if (rtl && !m_flat) {
            tx->anchorX = 1;
            tx->anchorY = 0;
            tx->x = m_content_w - 50;
            tx->y = y;
        } else {
            place_top_left(tx, left, y);
        }
        tx->name = "status " + l.key;
        if (l.line == 'A')
            first = tx;
        // The offset is kept relative to the bar's top, without the text's own height, so the
        // second pass can compare the planned steps with the measured heights. Pregnancy lines
        // stay out because they were already placed by measured height.
        if (!preg)
            placed.push_back({tx, left, y - top});
    }
    // Tall glyphs (Arabic) would make a line touch the next, and a large
    // text factor (the tall phones) would make the last one reach under the
    // ad banner at the foot of the screen: each line starts below the one
    // before it, and when the last then ends under the banner all of them
    // shrink by the same factor, and so do the steps between them.
    if (placed.empty())
        return;
    const double limit = ui::min_vis_y() + ui::visible_height() - k_banner_band - 2;
    const double first_top = top + placed.front().offset;
    std::vector<double> tops{first_top};
    for (std::size_t i = 1; i < placed.size(); ++i) {
        const double above = placed[i - 1].text->contentBounds().height();
        tops.push_back(tops.back() + std::max(placed[i].offset - placed[i - 1].offset, above + 1));
    }
    const double bottom = tops.back() + placed.back().text->contentBounds().height();
    // The factor is the available height over the needed height, both measured from the first
    // line's top, which itself stays put. With the first top at 800, the bottom at 920 and the
    // limit at 890 it is 90 / 120 = 0.75. The floor of 0.5 takes precedence over the limit.
    const double f = bottom > limit ? std::max(0.5, (limit - first_top) / (bottom - first_top)) : 1.0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        // The font size is changed rather than the scale, so the scale that fitted a wide line to
        // the room in the first pass is kept.
        if (f < 1)
            p.text->setSize(p.text->size() * f);
        const double y = first_top + (tops[i] - first_top) * f;
        // Right-to-left lines got their right-hand anchor and x in the first pass; only the height
        // may change here.
        if (rtl && !m_flat)
            p.text->y = y;
        else
            place_top_left(p.text, p.left, y);
    }
}

// The legend shows for as long as the finger is down. Taking the focus brings the end of the touch
// here even when the finger has left the bar. The detail bar is given this same handler.
bool LegacyCalendar::legend_touch(const TouchEvent& e) {
    if (e.phase == TouchPhase::began) {
        show_legend();
        Display::setFocus(m_bar, e.id);
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
        if (m_legend)
            cleanGroups(m_legend);
        m_legend.reset();
        Display::setFocus(nullptr, e.id);
    }
    return true;
}

// An open legend is left alone, so a second finger does not stack another one on top. The group
// goes into the view, which must therefore exist.
void LegacyCalendar::show_legend() {
    if (m_legend || !view())
        return;
    m_legend = Display::newGroup(view().get());
    m_legend->name = "legend";
    if (m_flat) {
        show_flat_legend();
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
        double alpha;
        const char* key;
    };
    static const Entry entries[] = {
        {1, 0, "today.png", 1, "lg_today"},
        {2, 0, "photo.png", 1, "lg_photo"},
        {3, 0, "action_heart.png", 1, "lg_intimate"},
        {4, 0, "mood_yellow.png", 1, "lg_mood"},
        {5, 0, "day_ovulation.png", 1, "lg_d_setovman"},
        {1, 1, "btn_period.png", 1, "lg_period"},
        {2, 1, "btn_ovulation.png", 0.2, "lg_hfertile"},
        {3, 1, "pill.png", 1, "lg_d_tookpill"},
        {4, 1, "nuvaring_in.png", 1, "lg_nr_nuvaring"},
        {1, 2, "img_pre_period.png", 1, "lg_nperiod"},
        {2, 2, "btn_ovulation.png", 0.5, "lg_ovulation"},
        {3, 2, "day_cervix_on.png", 1, "lg_cv_name"},
        {4, 2, "note.png", 1, "lg_d_note"},
        {5, 2, "symptoms2.png", 1, "lg_sympt"},
    };
    const double lefts[] = {60, 310, 540};
    for (const Entry& e : entries) {
        // Five rows on sixths of the bar's height leave one sixth free at the top and at the
        // bottom. In a bar 180 high, row 1 is centred 30 below the top and row 5 is centred 150
        // below it.
        const double y = m_bar_top + m_bar_h * e.row / 6;
        ImagePtr img =
            Display::newImage(m_legend.get(), std::string("graphics/theme0/") + e.file, Folder::Resource);
        // Pictures of different natural sizes are brought to one box of the
        // row's height.
        const double fit = std::min(30 / std::max(1.0, img->width()), 26 / std::max(1.0, img->height()));
        img->xScale = img->yScale = fit;
        img->alpha = e.alpha;
        // Anchored at its right edge, each picture ends 6 before its label, whatever its width.
        img->anchorX = 1;
        img->x = lefts[e.col] - 6;
        img->y = y;
        if (std::string(e.file) == "day_cervix_on.png")
            calendar::tint(*img, {166, 244, 251, 255});
        TextPtr t =
            bold_text(m_legend.get(), l10n::lg(e.key), 24 * font_resize() * 0.8, {255, 255, 255, 255});
        t->anchorX = 0;
        t->x = lefts[e.col];
        t->y = y;
    }
}

// Draws one row of five colour squares and nine icons, each with a slanted label, over a cover as
// large as the bar. The cover comes first in the group because the date and status lines are still
// drawn beneath the legend.
void LegacyCalendar::show_flat_legend() {
    const app::RunState& s = app::state();
    const calendar::CellColours r = calendar::cell_colours(true);
    const double u = s.unStretchScale;
    auto cover = Display::newRect(m_legend.get(), 0, m_bar_top, m_content_w, m_bar_h);
    cover->fill = Paint::solid(r.bg);
    const double row_y = m_bar_top + 115;
    auto label = [&](const std::string& text, double left, double top) {
        TextPtr t = bold_text(m_legend.get(), text, 26 * font_resize() * u * 0.6, r.infobar_reveal_text);
        place_top_left(t, left, top);
        // Changing the anchor after placing makes the given point the lower end of the text. The
        // rotation turns about that point, so the label rises from its symbol instead of crossing
        // it.
        t->anchorY = 1;
        t->rotation = -45 * u;
    };
    static const char* keys[] = {"lg_today", "lg_period", "lg_nperiod", "lg_hfertile", "lg_ovulation"};
    const Rgba fills[] = {r.todayCellBG, r.periodFull, r.periodStartTrans, r.ovuStart, r.ovuFull};
    double x = s.minVisX + 15;
    for (int i = 0; i < 5; ++i, x += 50) {
        auto sq = Display::newRect(m_legend.get(), x, row_y, 20, 20 * u);
        sq->fill = Paint::solid(fills[i]);
        if (i == 2) {
            sq->stroke = r.periodStart;
            sq->strokeWidth = 2;
        }
        label(l10n::lg(keys[i]), x + 5, row_y - 20 + 20);
    }
    struct Icon {
        const char* file;
        double factor;
        const char* key;
    };
    static const Icon icons[] = {
        {"nuvaring_in.png", 1, "lg_nr_nuvaring"}, {"pill.png", 1, "lg_d_tookpill"},
        {"note.png", 0.78, "lg_d_note"},          {"action_heart.png", 1.12, "lg_intimate"},
        {"symptoms_icon.png", 0.45, "lg_sympt"},  {"cervix_icon.png", 1.2, "lg_cv_name"},
        {"mood_green.png", 1, "lg_mood"},         {"day_ovulation.png", 0.625, "lg_d_setovman"},
        {"photo.png", 1.05, "lg_photo"}};
    // x has already moved past the last square. With this 10 and the 50 added at the start of each
    // round, the first icon stands at minVisX + 325 and the ninth at minVisX + 725.
    x += 10;
    for (const Icon& icon : icons) {
        x += 50;
        ImagePtr img = Display::newImageRect(m_legend.get(), std::string("graphics/theme50/") + icon.file,
                                             Folder::Resource, 20 * icon.factor, 20 * u);
        img->x = x;
        // Icons are placed by their centre and squares by their top left corner; the 10 brings an
        // icon to the middle of a square 20 high.
        img->y = row_y + 10;
        calendar::tint(*img, r.dailyIconsDefault);
        // The terms add up to row_y, the same height as the labels of the squares.
        label(l10n::lg(icon.key), x - 5, row_y + 10 - 30 + 20);
    }
}

void LegacyCalendar::make_detail_bar(Group& view) {
    // The detail bar of a tapped day takes the info bar's place; the second
    // calendar's bar, lower on the screen, ends above the ad banner, where
    // its labels can be read.
    const double room = ui::min_vis_y() + ui::visible_height() - k_banner_band - m_bar_top;
    // With the band starting at 924 and the bar at 800, room is 124: a bar 180 high is cut to 124
    // in the second calendar and stays 180 in the first. The lower bound of 1 keeps the height
    // positive when the bar starts inside the band.
    const double height = m_variant == Variant::second ? std::max(1.0, std::min(m_bar_h, room)) : m_bar_h;
    m_detail = calendar::new_info_detail_bar(view, {m_bar_top, height, m_content_w, font_resize(), m_flat},
                                             {m_bar, m_bar_touch, m_news,
                                              [this](const TouchEvent& e) { return legend_touch(e); },
                                              [this] { removeall(); }, guard()});
}

// Reached from the news target as well; a call that comes before the detail bar exists or after it
// has gone does nothing.
void LegacyCalendar::showDetailBar(const std::string& mode) {
    if (view() && m_detail)
        m_detail->showDetailBar(mode);
}

void LegacyCalendar::log_date_selection(int rday) {
    const app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    // Months are numbered in one running count, so that the comparison holds across a change of
    // year: December 2024 is 24300 and January 2025 is 24301. The day decides only when both
    // months are equal.
    const long shown = s.showyear * 12L + s.showmonth;
    const long current = p.tdyear * 12L + p.tdmonth;
    std::string cls = "past";
    if (shown == current && rday == p.tdday)
        cls = "today";
    else if (shown > current || (shown == current && rday > p.tdday))
        cls = "future";
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent(
            {{"category", "Calendar"}, {"label", "DateSelection"}, {"value", cls}, {"screen", "pelun"}});
}

// A press longer than 200 ms, or any press when shortpressButton is "0", leaves for the day's own
// scene; a shorter one shows the details in place. A tap with rday 0 is logged and otherwise
// ignored.
void LegacyCalendar::tap_day(const TouchEvent& e, int rday, double press_ms) {
    log_date_selection(rday);
    if (rday == 0)
        return;
    app::RunState& s = app::state();
    const bool leave = press_ms > 200 || core::prefs().shortpressButton == "0";
    if (leave)
        removeall();
    // Stored before the timer is set, because show_day_details builds its date from choosedday
    // when the timer fires.
    s.choosedday = rday;
    s.lasttouch_x = e.x;
    s.lasttouch_y = e.y;
    // A plain guarded timer: removeall has cancelled the screen's own ones.
    Runtime::get().perform_with_delay(1, while_alive([this, leave](const Event&) {
                                          if (leave)
                                              app::director().changeScene(core::scenes::chday);
                                          else
                                              show_day_details();
                                      }));
}

void LegacyCalendar::show_day_details() {
    if (!m_detail || !view())
        return;
    const app::RunState& s = app::state();
    // The date combines the month on show with the tapped day, so it is right in months other than
    // the current one too.
    m_detail->day = calendar::gather_day_details(core::create_fdate(s.showyear, s.showmonth, s.choosedday),
                                                 m_context.l_lastp);
    if (calendar::day_has_details(m_detail->day)) {
        m_detail->showDetailBar();
        m_detail->detailBarIsOn = 1;
        // Has to follow showDetailBar, since it measures the rows that are in the bar's group.
        if (m_variant == Variant::first)
            fit_day_details_above_banner();
    } else if (m_detail->detailBarIsOn == 1) {
        // Tapping a day without details closes the bar that an earlier day opened.
        m_detail->removeDetailBar();
    }
}

// The first calendar's bar keeps its full height and row spacing, with
// which its lowest rows reach into the ad banner's band (a lower bar would
// crowd its rows into each other instead). Its rows then move up towards
// the bar's top, and its pictures and texts shrink alike in their places,
// until the lowest glyph ends above the band; each keeps its column, so
// that a long text of the left column stays clear of the middle one. The
// bar's background stays as it is.
void LegacyCalendar::fit_day_details_above_banner() {
    const GroupPtr group = m_detail->group();
    if (!group)
        return;
    const ObjectPtr background = m_detail->background();
    const double limit = ui::min_vis_y() + ui::visible_height() - k_banner_band - 2;
    double lowest = m_bar_top;
    for (int i = 1; i <= group->numChildren(); ++i) {
        const ObjectPtr item = group->child(i);
        if (!item || item == background || !item->isVisible)
            continue;
        // Text is measured by its ink, not by its box, so empty space below the letters does not
        // cause any shrinking. Hidden items don't count.
        if (const auto text = std::dynamic_pointer_cast<TextObject>(item))
            lowest = std::max(lowest, text->y + text_ink_bounds(*text).yMax * text->yScale);
        else
            lowest = std::max(lowest, item->y + item->local_bounds().yMax * item->yScale);
    }
    // Nothing changes when the rows already fit. A limit at or above the bar's top is turned away
    // because the factor would become zero or negative.
    if (lowest <= limit || limit <= m_bar_top)
        return;
    // Offsets and scales are multiplied by the same factor, so the lowest edge lands exactly on
    // the limit. With the bar's top at 700, the lowest edge at 900 and the limit at 860 the factor
    // is 0.8: an item at 800 moves to 780, and the edge at 900 to 860.
    const double f = (limit - m_bar_top) / (lowest - m_bar_top);
    for (int i = 1; i <= group->numChildren(); ++i) {
        const ObjectPtr item = group->child(i);
        // Hidden items are moved and scaled along with the rest, although they were not measured,
        // so the group keeps one common layout.
        if (!item || item == background)
            continue;
        item->y = m_bar_top + (item->y - m_bar_top) * f;
        item->xScale *= f;
        item->yScale *= f;
    }
}

// The step must be 1 or -1: passing either end of the year lands on January or December, however
// large the step was. December 2024 plus 1 gives January 2025. The month is shown by the live
// calendar, which opens after delay_ms.
void LegacyCalendar::change_month(int step, double delay_ms) {
    app::RunState& s = app::state();
    removeall();
    s.showmonth += step;
    if (s.showmonth > 12) {
        s.showmonth = 1;
        ++s.showyear;
    } else if (s.showmonth < 1) {
        s.showmonth = 12;
        --s.showyear;
    }
    // The callback captures nothing of this calendar and is no timer of its own, so it still fires
    // after removeall.
    Runtime::get().perform_with_delay(delay_ms,
                                      [](const Event&) { app::director().changeScene(core::scenes::pelun); });
}

void LegacyCalendar::leave_for(const std::string& scene) {
    removeall();
    app::change_scene_soon(scene);
}

void LegacyCalendar::selectCalendar() {
    if (!view())
        return;
    m_chooser.open(*view(), m_chooser_layer, false, font_resize(),
                   [this] { leave_for(core::scenes::pelun); });
}

// Last step of a build: it starts the full-screen ad check, the theme capture or the colour
// preview, and then puts the top layers in place. The capture takes precedence over the preview
// when both are set.
void LegacyCalendar::finish_build(Group& view) {
    app::RunState& s = app::state();
    // Counted up before start_fullscreen is called, so that the call already sees the new count; a
    // preview or capture takes it back because no check starts then.
    ++m_fullscreen_checks;
    if (s.showpreview == "0" && s.dothemescreenshot == "0")
        start_fullscreen();
    else
        --m_fullscreen_checks;
    s.hasShownPelunScene = true;
    if (s.dothemescreenshot == "1") {
        // The capture waits until the scene manager shows the new view.
        after(1, [this] {
            core::screenshot("Images/screenshot.jpg");
            app::state().dothemescreenshot = "2";
            removeall();
            // A plain timer, because removeall cancels the timers that belong to the screen.
            Runtime::get().perform_with_delay(
                100, [](const Event&) { app::director().changeScene(core::scenes::themes); });
        });
    } else if (s.showpreview != "0") {
        m_preview = true;
        on_preview_started();
        // Has to be read before showpreview is set back to "0" below, or the way back to the
        // colour picker would be lost.
        const std::string back_to =
            s.showpreview == "2" ? core::scenes::colorpicker : core::scenes::colorparts;
        s.showpreview = "0";
        ImagePtr eye = Display::newImage(&view, "graphics/theme0/eye.png", Folder::Resource);
        eye->x = 700;
        eye->y = 40;
        eye->xScale = 1.7;
        eye->yScale = 1.5;
        eye->alpha = 0.3;
        eye->name = "preview eye";
        // With the focus on the eye, lifting the finger anywhere on the screen ends the preview.
        Display::setFocus(eye);
        // Shared by all calls of the listener, so that only the first end or cancel schedules the
        // way back.
        auto ended = std::make_shared<bool>(false);
        eye->addTouchListener([this, back_to, ended](const TouchEvent& e) {
            if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && !*ended) {
                *ended = true;
                Display::setFocus(nullptr);
                Runtime::get().perform_with_delay(
                    10, while_alive([this, back_to](const Event&) {
                        removeall();
                        core::Prefs& p = core::prefs();
                        // The previous theme is put back in three places: the loaded preferences,
                        // the database and the global colours. All of it happens before the scene
                        // changes, so the next scene is built with the old theme.
                        p.acttheme = app::state().showpreviewoldtheme;
                        if (!core::db_insertpref(p.actuserid, core::keys::th, p.acttheme))
                            core::tell_not_saved();
                        core::setglobalcolors(p.acttheme);
                        app::director().changeScene(back_to);
                    }));
            }
            return true;
        });
    }
    view.insert(m_pointer_layer);
    view.insert(m_chooser_layer);
}

// Acts on the release of a key only, so one press counts once, and only while "main" is the
// current popup name. Returning true marks the key as handled.
bool LegacyCalendar::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    if (app::director().popup_name() != "main")
        return false;
    const std::string key = event.text("keyName");
    if (key == "menu") {
        leave_for(core::scenes::prefs);
        return true;
    }
    const app::RunState& s = app::state();
    if (m_variant == Variant::second && key == "i" && s.isSimulator && s.isDebug) {
        calendar::opening_popups().derirIntroductionPopup_show(
            while_alive([this](const std::string& scene) { leave_for(scene); }));
        return true;
    }
    if (key == "back" || (s.isSimulator && key == "end")) {
        // The callback holds the steps of the actual exit: listeners go first, then the ad manager
        // if it is in use, and the app is closed last.
        calendar::ask_before_leaving(*this, [this] {
            native::setActivityIndicator(native::Indicator::on);
            remove_listeners();
            if (ads::settings().usingAppoDeal)
                ads::appodealManager().destroy();
            calendar::exit_app();
        });
        return true;
    }
    return false;
}

void LegacyCalendar::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    app::RunState& s = app::state();
    if (type == "applicationOpen") {
        app::console("applicationOpen " + event.text("url"));
    } else if (type == "applicationSuspend" || type == "applicationExit") {
        // An interstitial in front suspends the app for a while only.
        if (s.inmobisuspend != 1)
            app::shell_host().dowhenappexit();
    } else if (type == "applicationResume") {
        const core::Prefs& p = core::prefs();
        const bool restore =
            (p.autobackup_pelun == 1 || (p.autobackup_dropbox == 1 && s.canUseDropbox)) && p.autosync == 1;
        // With a restore ahead, the activity indicator is left as it is.
        if (!restore)
            native::setActivityIndicator(native::Indicator::off);
        // The flag excuses a single resume. It is cleared here and the calendar stays as it was,
        // without a restore or a passcode; the next resume takes the full path.
        if (s.inmobisuspend != 0) {
            s.inmobisuspend = 0;
            return;
        }
        removeall(app::RemoveReason::nocleanskip);
        if (restore) {
            core::backup_globals().errorjumppelun = 0;
            // An upload the server has not confirmed is not overwritten by
            // the server's older copy; the screen then moves on below.
            if (core::restore_on_resume([] { app::shell_host().loadautobackup(); }) ==
                core::ResumeRestore::started)
                return;
        }
        // Every resume that does not follow an ad locks when a passcode is set.
        const bool locked = !core::db_getvaluepref(0, core::keys::pw, "").empty();
        app::change_scene_soon(locked ? core::scenes::getpassword : core::scenes::pelun);
    }
}

void LegacyCalendar::onResize(const Event&) {
    // The live calendar is built for the new size, not this screen.
    Runtime::get().perform_with_delay(50, while_alive([this](const Event&) {
                                          // Two waits, 50 ms and then the end of a running scene
                                          // change, and the screen may go away during either;
                                          // hence the further look at view().
                                          when_no_change_runs([this] {
                                              if (!view())
                                                  return;
                                              removeall(app::RemoveReason::nocleanskip);
                                              app::director().changeScene(core::scenes::pelun);
                                          });
                                      }));
}

void LegacyCalendar::on_remove(app::RemoveReason reason) {
    remove_own_listeners();
    // Cleaned by itself because the layer belongs to the view only once finish_build has run; a
    // calendar removed before that would leave it behind.
    if (m_pointer_layer)
        cleanGroups(m_pointer_layer);
    // Leaving the calendar ends its claim that an ad may be in front, so the next suspend and
    // resume are treated as real ones. The reason comefromsuspend keeps the flag as it is.
    if (reason != app::RemoveReason::comefromsuspend)
        app::state().inmobisuspend = 0;
    // A late news answer or news image finds no bar to draw into.
    m_news.reset();
    m_detail.reset();
    m_legend.reset();
}

} // namespace legacy
