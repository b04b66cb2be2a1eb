/*
 * The design of the swipe value screens and the length screens built on it
 * (see swipevalue.h).
 */
#include "settings/swipevalue.h"

#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "settings/look.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

// The tap bands of the swipe area: a tap in the upper one adds one, in the
// lower one takes one away.
constexpr double k_upper_top = 220, k_upper_bottom = 550;
constexpr double k_lower_top = 580, k_lower_bottom = 880;

// The value text, and where the length screens put their switch and the
// average: under the title bar, above the tap bands, clear of the banner at
// the foot of the screen.
constexpr double k_value_y = 320;
constexpr double k_switch_y = 140;
constexpr double k_average_y = 192;
// The modern look's joystick, below the value.
constexpr double k_joystick_y = 630;
constexpr double k_joystick_h = 420;

} // namespace

int stored_whole_number(const std::string& text, int fallback) {
    const auto v = core::to_number(text);
    // Far beyond any length or weekday; kept out so that the conversion to a
    // whole number stays defined.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e6)
        return fallback;
    return static_cast<int>(core::round_half_up(*v));
}

// ---- The design ------------------------------------------------------------

std::string SwipeValueScene::title_icon() const {
    return ui::theme50_folder() + icon_file();
}

int SwipeValueScene::clamped(double value) const {
    const Range r = range();
    const double whole = static_cast<double>(core::round_half_up(value));
    if (whole >= r.max)
        return r.max;
    if (whole <= r.min)
        return r.min;
    return static_cast<int>(whole);
}

std::string SwipeValueScene::value_text() const {
    return m_text ? m_text->text() : std::string();
}

void SwipeValueScene::show_text(const std::string& text) {
    if (!m_text)
        return;
    m_text->setText(text);
    // A long text (half the cycle, a long weekday name) is made smaller
    // until it fits across the screen.
    const double room = ui::visible_width() * 0.9;
    m_text->xScale = m_text->yScale = 1;
    if (m_text->width() > room && m_text->width() > 0)
        m_text->xScale = m_text->yScale = room / m_text->width();
}

void SwipeValueScene::build(Group& view, const Json&) {
    const bool look50 = modern();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const core::ThemeColours& th = core::theme();
    const Rgba colour = look50 ? ui::rgba(ui::derir().sliderValueText) : ui::rgba(th.listtextcolor);
    m_moved = false;
    m_joystick.reset();
    m_value = start_value();

    if (!look50) {
        // The whole page below the title bar takes the touches of the swipe.
        const double top = 100;
        auto area = Display::newRect(&view, ui::min_vis_x(), top, ui::visible_width(),
                                     Display::metrics().contentHeight - top);
        area->isVisible = false;
        area->isHitTestable = true;
        area->name = "swipe area";
        std::weak_ptr<DisplayObject> weak_area = area;
        area->addTouchListener([this, weak_area](const TouchEvent& e) {
            if (e.phase == TouchPhase::began)
                Display::setFocus(weak_area.lock(), e.id);
            return touch(e);
        });
        ImagePtr picture = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), k_lower_bottom - k_upper_top);
        if (picture) {
            picture->x = cx;
            picture->y = (k_upper_top + k_lower_bottom) / 2;
            picture->alpha = 0.5;
            picture->name = "swipe picture";
        }
        TextOptions hint;
        hint.text = lg("lg_swipeupdown");
        hint.font = app::state().systemFontBold;
        hint.fontSize = 24 * font_resize();
        hint.align = TextAlign::center;
        TextPtr t = Display::newText(&view, hint);
        t->setTextColor(colour.r, colour.g, colour.b, colour.a);
        if (t->width() > ui::visible_width() * 0.9 && t->width() > 0)
            t->xScale = t->yScale = ui::visible_width() * 0.9 / t->width();
        t->x = cx;
        t->y = (k_upper_bottom + k_lower_top) / 2;
        t->name = "hint";
    }

    TextOptions o;
    o.font = app::state().systemFontBold;
    o.fontSize = 70 * font_resize();
    o.align = TextAlign::center;
    m_text = Display::newText(&view, o);
    m_text->setTextColor(colour.r, colour.g, colour.b, colour.a);
    m_text->x = cx;
    m_text->y = k_value_y;
    m_text->name = "value";

    if (look50) {
        const Range r = range();
        ui::JoystickOptions options;
        options.parent = &view;
        options.startValue = m_value;
        options.minValue = r.min;
        options.maxValue = r.max;
        options.increments = {1, 1, 1, 1, 1};
        options.timerDelay = 250;
        options.height = k_joystick_h;
        options.moveCallback = [this](double v) { joystick_moved(v); };
        m_joystick = ui::Joystick::create(options);
        if (m_joystick && m_joystick->group()) {
            m_joystick->group()->x = cx;
            m_joystick->group()->y = k_joystick_y;
        }
    }
    add_extras(view);
    updatewert(m_value);
    opened();
}

bool SwipeValueScene::touch(const TouchEvent& e) {
    const Range r = range();
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        m_moved = false;
        break;
    case TouchPhase::moved:
        m_moved = true;
        m_value = clamped(m_start_value - (e.y - m_start_y) / r.points_per_step);
        show_text(text_of(m_value));
        break;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        if (!m_moved && e.phase == TouchPhase::ended) {
            double v = m_value;
            if (e.y > k_upper_top && e.y < k_upper_bottom)
                v += 1;
            else if (e.y > k_lower_top && e.y < k_lower_bottom)
                v -= 1;
            m_value = clamped(v);
        }
        updatewert(m_value);
        break;
    }
    return true;
}

void SwipeValueScene::joystick_moved(double value) {
    m_value = clamped(value);
    updatewert(m_value);
}

void SwipeValueScene::on_remove(app::RemoveReason) {
    // Every way out stores the value once more.
    if (m_text)
        updatewert(m_value);
    m_text.reset();
    m_joystick.reset();
}

void SwipeValueScene::onSystemEvent(const Event& event) {
    if (event.text("type") == "applicationResume")
        native::setActivityIndicator(native::Indicator::off);
    app::Scene::onSystemEvent(event);
}

// ---- The length screens --------------------------------------------------------

std::string LengthScene::title() const {
    return lg(m_member.title);
}

int LengthScene::start_value() const {
    const std::string stored =
        core::db_getvaluepref(core::prefs().actuserid, m_member.key, m_member.fallback);
    return stored_whole_number(stored, stored_whole_number(m_member.fallback, 0));
}

std::string LengthScene::text_of(int value) const {
    return core::numbersToLang(value) + " " + core::lgformat(lg("lg_cl_days"), value);
}

bool LengthScene::automatic() const {
    return core::db_getvaluepref(core::prefs().actuserid, m_member.auto_key, "1") == "1";
}

std::string LengthScene::average_text() const {
    return m_average ? m_average->text() : std::string();
}

void LengthScene::add_extras(Group& view) {
    const bool look50 = modern();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const bool rtl = l10n::mirrored_layout();
    const Rgba colour =
        look50 ? ui::rgba(core::theme().listtextcolorDerir, ui::rgba(core::theme().listtextcolor))
               : ui::rgba(core::theme().listtextcolor);

    TextOptions o;
    o.text = lg("lg_cl_autocalc");
    o.font = app::state().systemFontBold;
    o.fontSize = 32 * font_resize();
    TextPtr label = Display::newText(&view, o);
    label->setTextColor(colour.r, colour.g, colour.b, colour.a);
    label->name = "switch label";

    const double box = 64;
    const std::string file = image_folder() + (automatic() ? "selectb_on.png" : "selectb_off.png");
    ImagePtr check = Display::newImageRect(&view, file, Folder::Resource, box, box);
    // The check box and its label stand together in the middle.
    const double width = box + 20 + label->width();
    const double left = cx - width / 2;
    if (check) {
        check->x = rtl ? left + width - box / 2 : left + box / 2;
        check->y = k_switch_y;
        if (look50)
            ui::fill_with(*check, automatic() ? ui::derir().toggleButtonOn : ui::derir().generalImage);
        check->name = automatic() ? "automatic on" : "automatic off";
    }
    label->anchorX = rtl ? 1 : 0;
    label->x = rtl ? left + width - box - 20 : left + box + 20;
    label->y = k_switch_y;

    // The switch and its label take the touch, so that it does not reach
    // the swipe area beneath.
    auto hit = Display::newRect(&view, left - 10, k_switch_y - box / 2 - 5, width + 20, box + 10);
    hit->isVisible = false;
    hit->isHitTestable = true;
    hit->name = "automatic switch";
    hit->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            switch_released();
        return true;
    });

    o.text.clear();
    o.font = app::state().systemFont;
    o.fontSize = 28 * font_resize();
    o.align = TextAlign::center;
    m_average = Display::newText(&view, o);
    m_average->setTextColor(colour.r, colour.g, colour.b, colour.a * 0.8);
    m_average->x = cx;
    m_average->y = k_average_y;
    m_average->name = "average";
}

void LengthScene::updatewert(int value) {
    const std::string& user = core::prefs().actuserid;
    if (m_member.set_mirror)
        m_member.set_mirror(value);
    if (!core::db_insertpref(user, m_member.key, value))
        core::tell_not_saved();
    show_text(text_of(value));
    core::saveanychange("1");
    if (m_average && m_member.average)
        m_average->setText(text_of(m_member.average(value)));
}

void LengthScene::switch_released() {
    const std::string& user = core::prefs().actuserid;
    if (!core::db_insertpref(user, m_member.auto_key, automatic() ? "0" : "1"))
        core::tell_not_saved();
    core::saveanychange("1");
    // The screen is built anew and shows the switch as it now stands; the
    // way out stores the value first.
    gotoscene(scene_name());
}

void LengthScene::on_remove(app::RemoveReason reason) {
    SwipeValueScene::on_remove(reason);
    m_average.reset();
}

} // namespace settings
