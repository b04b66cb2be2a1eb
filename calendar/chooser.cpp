/*
 * The month and year chooser and the follow pointer of the month calendar
 * (see chooser.h): the panel in both looks, its wheels and buttons, the
 * reading of the wheels, and the shrinking pointer pictures.
 */
#include "calendar/chooser.h"

#include "app/startup.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"

#include <algorithm>
#include <cstdlib>

namespace calendar {

using namespace platform;

namespace {

// Entry 1 of the year wheel is this year. open() derives an entry number as year - (k_first_year -
// 1), so 2024 becomes entry 14; the list and that sum must keep sharing this constant.
constexpr int k_first_year = 2011;
constexpr int k_last_fixed_year = 2025;

} // namespace

// Cuts the day key of the clock at fixed positions: characters 0-3 are the year, 5-6 the month and
// 8-9 the day, with the separators at 4 and 7 skipped. A key shorter than ten characters leaves
// the defaults, 1 January 1970.
DateYMD getCurrentDateYMD() {
    const std::string key = core::day_key_of(core::now_seconds());
    DateYMD d;
    if (key.size() >= 10) {
        d.year = std::atoi(key.substr(0, 4).c_str());
        d.month = std::atoi(key.substr(5, 2).c_str());
        d.day = std::atoi(key.substr(8, 2).c_str());
    }
    return d;
}

// For 2020 the list runs from 2011 to 2025 (15 entries), for 2030 from 2011 to 2031 (21). It is
// not extended downwards, so a clock set before 2011 has no entry of its own.
std::vector<int> chooser_years(int today_year) {
    // A fixed last year would sooner or later lie before today, and then
    // neither today's year nor the next could be chosen: the wheel reaches
    // at least one year past today.
    const int last = std::max(k_last_fixed_year, today_year + 1);
    std::vector<int> years;
    for (int y = k_first_year; y <= last; ++y)
        years.push_back(y);
    return years;
}

// The background and the label are drawn around the group's origin, the label second so that it
// lies on top. The listener keeps its own copy of action; the actions passed by open() hold this,
// so the chooser must live as long as its buttons can be touched.
ObjectPtr MonthChooser::make_button(Group& layer, const std::string& label, double cx, double cy,
                                    std::function<void()> action) {
    const app::RunState& s = app::state();
    GroupPtr g = Display::newGroup(&layer);
    g->x = cx;
    g->y = cy;
    if (m_theme50) {
        auto r = Display::newRect(g.get(), -190, -36, 380, 72);
        r->fill = Paint::solid(ui::rgba(ui::derir().confirmButton));
    } else {
        ImagePtr img = Display::newImage(g.get(), core::theme().listbtn, Folder::Resource);
        img->x = img->y = 0;
        img->xScale = 3.8;
        img->yScale = 1.1;
    }
    TextOptions o;
    o.text = label;
    o.font = s.systemFontBold;
    o.fontSize = 36 * m_text_factor * s.unStretchScale;
    TextPtr t = Display::newText(g.get(), o);
    t->fill = Paint::solid(ui::rgba(core::theme().listtextcolor));
    t->x = t->y = 0;
    // Taking the focus at the start brings the end of the touch here even when the finger has slid
    // off the button. The focus is given back before the action runs, because the action leads to
    // the rebuild that takes the button away.
    g->addTouchListener([action](const TouchEvent& e) {
        if (e.phase == TouchPhase::began)
            Display::setFocus(e.target, e.id);
        else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
            Display::setFocus(nullptr, e.id);
            if (e.phase == TouchPhase::ended) {
                // A release outside the button's bounds counts as a change of mind and does
                // nothing.
                const Bounds b = e.target->contentBounds();
                if (e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax)
                    action();
            }
        }
        return true;
    });
    return g;
}

// Builds the panel, then the buttons, then the wheels, and keeps rebuild for finish(). Today's
// date has to be read before the years are listed and the wheels set.
void MonthChooser::open(Group& view, const GroupPtr& layer, bool theme50, double text_factor,
                        std::function<void()> rebuild) {
    // A second call while open would stack another panel and overwrite the handles and the rebuild
    // of the first.
    if (m_open || !layer)
        return;
    const app::RunState& s = app::state();
    m_open = true;
    m_theme50 = theme50;
    m_text_factor = text_factor;
    m_rebuild = std::move(rebuild);

    // 1. The panel.
    const double wheel_top_classic = Display::metrics().contentHeight - 822;
    const double widget_h = 230;
    double pw = 650, ph = 440, cx = s.centerX, cy = s.centerY;
    if (m_theme50) {
        ui::touchBlocker::show(&view);
        // The dimming reaches over the notch strips too: they go behind the
        // view until the calendar, rebuilt when the chooser closes, brings
        // them to the front again.
        for (const auto& strip : {s.iPhoneXBG, s.iPhoneXBGMonthRect, s.iPhoneXBGBottom})
            if (strip)
                strip->toBack();
        pw = ph = 0.8 * s._W;
        auto panel = Display::newRect(layer.get(), cx - pw / 2, cy - ph / 2, pw, ph);
        panel->fill = Paint::solid(ui::rgba(core::theme().listpageback));
        m_panel = panel;
    } else {
        // The classic wheels stand at a fixed height; the panel is centred
        // on them, so that they lie between its two buttons.
        cy = wheel_top_classic + widget_h / 2;
        // With a content height of 1136 the wheels span 314 to 544, so cy is 429 and the panel
        // reaches from 209 to 649.
        auto panel = Display::newRoundedRect(layer.get(), cx - pw / 2, cy - ph / 2, pw, ph, 30);
        panel->fill = Paint::solid({181, 181, 181, 255 * 0.7});
        panel->stroke = {0, 0, 0, 255};
        panel->strokeWidth = 3;
        m_panel = panel;
    }
    m_panel->name = "chooser panel";

    // 3. Today.
    m_today = getCurrentDateYMD();

    // 4.-6. The buttons.
    {
        ImagePtr close = m_theme50
                             ? Display::newImageRect(layer.get(), ui::theme50_folder() + "closebtn.png",
                                                     Folder::Resource, 50, 50)
                             : Display::newImageRect(layer.get(), "graphics/theme0/close_button_small.png",
                                                     Folder::Resource, 50, 50);
        if (m_theme50)
            close->fill = Paint::solid(ui::rgba(ui::derir().confirmButton));
        // In the classic panel of 650 by 440 this puts the button's centre 45.5 units inside the
        // right edge and 30.8 below the top.
        close->x = cx + 0.43 * pw;
        close->y = cy - 0.43 * ph;
        close->name = "chooser close";
        close->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                this->close();
            return true;
        });
        m_close = close;
    }
    m_today_button = make_button(*layer, l10n::lg("lg_today"), cx, cy - 0.38 * ph, [this] { today(); });
    m_today_button->name = "chooser today";
    m_choose = make_button(*layer, "Selected Month/Year", cx, cy + 0.38 * ph, [this] { choose(); });
    m_choose->name = "chooser choose";

    // 7. Breadcrumb.
    app::breadcrumb("plx NEW8 in");

    // 8. The wheel entries.
    m_years = chooser_years(m_today.year);
    std::vector<Json> months, years;
    for (int m = 1; m <= 12; ++m)
        months.emplace_back(l10n::lg_entry("lg_months", m));
    // These are labels only, in the order of m_years. The chosen year is later looked up there by
    // entry number, not read back from the label, which numbersToLang may have changed.
    for (int y : m_years)
        years.emplace_back(core::numbersToLang(y));
    // Counted from 1 like the wheels' entries; zero or less for a year before 2011.
    const int year_index = m_today.year - (k_first_year - 1);

    // 9. The wheels.
    if (m_theme50) {
        const double left = cx - pw / 2 + 20;
        const double top = cy - ph / 4;
        // The 60 units left out are three gaps of 20: left, between the wheels, and right. A panel
        // 512 wide gives wheels of 271.2 and 180.8.
        const double month_w = 3.0 / 5 * (pw - 60);
        const double year_w = 2.0 / 5 * (pw - 60);
        auto month = ui::newPicker::create(layer.get(), left, top, month_w, ph / 2, months);
        auto year = ui::newPicker::create(layer.get(), left + month_w + 20, top, year_w, ph / 2, years);
        month.picker->setIndex(m_today.month);
        // A year outside the list leaves the wheel on its first entry.
        year.picker->setIndex(year_index);
        m_month50 = month.picker;
        m_year50 = year.picker;
        m_month50_group = month.group;
        m_year50_group = year.group;
    } else {
        native::PickerOptions mo;
        mo.top = wheel_top_classic;
        mo.height = widget_h;
        mo.fontSize = 40 * m_text_factor;
        mo.rowHeight = mo.fontSize * 1.25;
        // Copied here so that both wheels share top, height, font and row height; what differs is
        // set afterwards.
        native::PickerOptions yo = mo;
        mo.left = cx - pw / 2 + 20;
        // 650 - 40 - 250 leaves 360 for the months; the year wheel follows without a gap and ends
        // 20 units before the panel's edge.
        mo.width = pw - 40 - 250;
        native::PickerColumn mc;
        for (const Json& m : months)
            mc.labels.push_back(m.get<std::string>());
        mc.startIndex = m_today.month;
        mo.columns = {mc};
        yo.left = mo.left + mo.width;
        yo.width = 250;
        native::PickerColumn yc;
        for (const Json& y : years)
            yc.labels.push_back(y.get<std::string>());
        yc.align = TextAlign::right;
        yc.width = 250;
        // A year outside the list starts the wheel on entry 1.
        yc.startIndex = year_index >= 1 && year_index <= int(m_years.size()) ? year_index : 1;
        yo.columns = {yc};
        m_month_widget = native::newPickerWheel(layer.get(), mo);
        m_year_widget = native::newPickerWheel(layer.get(), yo);
    }

    // 10. The layer on top of the calendar.
    view.insert(layer);
    layer->toFront();
}

// Works once per opening: the wheels are gone afterwards, and another call would fall back to
// entry 1 of both, the first year and "01".
PickedMonth MonthChooser::getpickervalues() {
    PickedMonth out;
    int year_index = 1, month_index = 1;
    if (m_month50 && m_year50) {
        year_index = m_year50->getIndex();
        month_index = m_month50->getIndex();
    } else if (m_month_widget && m_year_widget) {
        // Each classic wheel was built with one column, so its value is the first element.
        const auto yv = m_year_widget->getValues();
        const auto mv = m_month_widget->getValues();
        year_index = yv.empty() ? 1 : yv[0].index;
        month_index = mv.empty() ? 1 : mv[0].index;
    }
    // The index is raised to 1 before the cast, since a negative number would turn into a huge
    // unsigned one and pick the last year. Entry 14 reads m_years[13], 2024. An empty list is
    // skipped because the clamp needs an upper bound of at least 1.
    if (!m_years.empty())
        out.year =
            m_years[std::clamp<std::size_t>(std::size_t(std::max(1, year_index)), 1, m_years.size()) - 1];
    out.month = core::makeprezero(std::clamp(month_index, 1, 12));
    for (const GroupPtr& g : {m_month50_group, m_year50_group})
        if (g)
            g->removeSelf();
    if (m_month_widget)
        m_month_widget->removeSelf();
    if (m_year_widget)
        m_year_widget->removeSelf();
    // Dropping the handles makes the tests above fail on a later call, so that no removed wheel is
    // read.
    m_month50.reset();
    m_year50.reset();
    m_month50_group.reset();
    m_year50_group.reset();
    m_month_widget.reset();
    m_year_widget.reset();
    return out;
}

// The members are settled before rebuild runs, and nothing touches them after it.
void MonthChooser::finish() {
    m_open = false;
    // The rebuild removes the calendar with this chooser in it; it is
    // taken out first so that it outlives the call.
    auto rebuild = std::move(m_rebuild);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    m_rebuild = {};
    if (rebuild)
        rebuild();
}

// Leaves showyear and showmonth as they were, yet still rebuilds, which also brings the notch
// strips back to the front.
void MonthChooser::close() {
    if (!m_open)
        return;
    ui::touchBlocker::hide();
    finish();
}

// Uses the date read when the chooser was opened, the one its year list was built from.
void MonthChooser::today() {
    if (!m_open)
        return;
    ui::touchBlocker::hide();
    app::state().showyear = m_today.year;
    app::state().showmonth = m_today.month;
    finish();
}

// The wheels are read before finish(), whose rebuild removes them. Entries 14 and 3 give 2024 and
// "03", which atoi turns into 3.
void MonthChooser::choose() {
    if (!m_open)
        return;
    const PickedMonth picked = getpickervalues();
    ui::touchBlocker::hide();
    app::state().showyear = picked.year;
    app::state().showmonth = std::atoi(picked.month.c_str());
    finish();
}

ImagePtr createpointer(Group& view, const GroupPtr& layer, double x, double y) {
    if (!layer)
        return nullptr;
    ImagePtr img = Display::newImage(layer.get(), "graphics/theme0/pointer.png", Folder::Resource);
    img->x = x;
    img->y = y;
    img->xScale = img->yScale = 2;
    img->name = "pointer";
    view.insert(layer);
    layer->toFront();
    Runtime& rt = Runtime::get();
    TransitionParams p;
    p.time = 400;
    p.to = {{Prop::xScale, 0.01}, {Prop::yScale, 0.01}};
    rt.transition_to(img, p);
    // The timer must not keep the picture alive: the calendar can be rebuilt within that second,
    // and then either the lock fails or removed() is true.
    std::weak_ptr<ImageObject> weak = img;
    rt.perform_with_delay(1000, [weak](const Event&) {
        if (auto i = weak.lock())
            if (!i->removed())
                i->removeSelf();
    });
    return img;
}

// The setting is read once, here; a change shows only after the listener is attached anew.
void follow_pointer_on(DisplayObject& background, const app::Scene& screen, const GroupPtr& layer) {
    if (core::to_number(core::prefs().showfollowPointer).value_or(0) != 1)
        return;
    // Screen and layer are held by reference, so both must outlive the listener. The layer is
    // looked at on each touch, and an empty one draws nothing.
    background.addTouchListener([&screen, &layer](const TouchEvent& e) {
        if (screen.view())
            createpointer(*screen.view(), layer, e.x, e.y);
        return false;
    });
}

} // namespace calendar
