/*
 * The value joystick: zones, the stepping chain and the spring-back.
 */
#include "ui/joystick.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace ui {

using namespace platform;

namespace {

// Values of another type, such as null or a boolean, give no number. The caller then applies its
// own default, so a missing limit and an unusable one are treated alike.
std::optional<double> as_number(const Json& v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return core::to_number(v.get<std::string>());
    return std::nullopt;
}

std::string shown_day() {
    if (kit().shown_day_key)
        return kit().shown_day_key();
    const auto& p = core::prefs();
    return core::create_fdate(p.tdyear, p.tdmonth, p.tdday);
}

} // namespace

// Writes the resolved height and current value into the caller's options before copying them, so
// both records agree at the start. Later changes of the value reach only the joystick's own copy.
std::shared_ptr<Joystick> Joystick::create(JoystickOptions& options) {
    if (!options.height)
        options.height = visible_height() * 0.5;
    auto j = std::make_shared<Joystick>(Key{});
    // The lower limit must not be above the upper one, because the clamp in step is undefined for
    // a reversed range.
    j->m_min = as_number(options.minValue).value_or(55);
    j->m_max = as_number(options.maxValue).value_or(500);
    // The starting value is not clamped here; one outside the limits stays as it is until the
    // first step pulls it in.
    if (auto start = as_number(options.startValue)) {
        options.currentValue = *start;
    } else {
        // Without a start value the latest recorded weight; without any
        // weight, the lowest value.
        options.currentValue = core::to_number(core::db_weightlatest(shown_day())).value_or(j->m_min);
    }
    j->m_options = options;
    j->m_group = Display::newGroup(options.parent);
    j->m_group->name = "joystick";
    j->m_look = build_knob_look(*j->m_group, options.width, *options.height, 0, options.marks);
    // The knob's listener holds the joystick; it goes when the knob is removed.
    j->m_look.knob->addTouchListener([j](const TouchEvent& e) { return j->touch(e); });
    return j;
}

void Joystick::updateValue(std::optional<double> v) {
    if (v)
        m_options.currentValue = *v;
}

bool Joystick::step_pending() const {
    return m_timer && Runtime::get().timer_pending(m_timer);
}

// Queues a single step and remembers its timer. The weak pointer keeps a waiting timer from
// prolonging the joystick's life. Since the id is overwritten, an older timer has to be cancelled
// first, or two chains would run side by side.
void Joystick::schedule(double delay) {
    std::weak_ptr<Joystick> weak = weak_from_this();
    m_timer = Runtime::get().perform_with_delay(delay, [weak](const Event&) {
        if (auto self = weak.lock())
            self->step();
    });
}

// One link of the chain: reads where the knob is now, changes and reports the value, and queues
// the next link while the knob is held. The wait is chosen anew each time, so moving the knob
// changes the pace from the next step on.
void Joystick::step() {
    m_timer = 0;
    if (m_group->removed())
        return;
    // The knob can travel six of these zones either way. With a height of 480 a zone is 40: from
    // 200 units off centre each step is 10 and comes every 50 ms, while from 10 up to 80 units it
    // is 0.1 every 500 ms, with the default increments.
    const double z = *m_options.height / 12;
    const double y = m_look.knob->y;
    const double d = std::abs(y);
    const auto& inc = m_options.increments;
    // Closer to the centre than a quarter zone the size stays 0 and the previous wait is kept: the
    // chain goes on and still reports, but the value rests.
    double size = 0;
    if (d >= 5 * z) {
        size = inc[4];
        m_interval = 50;
    } else if (d >= 4 * z) {
        size = inc[3];
        m_interval = 100;
    } else if (d >= 3 * z) {
        size = inc[2];
        m_interval = 150;
    } else if (d >= 2 * z) {
        size = inc[1];
        m_interval = 250;
    } else if (d >= 0.25 * z) {
        size = inc[0];
        m_interval = 500;
    }
    // Up the screen (a negative y) adds.
    double& value = m_options.currentValue;
    if (y < 0)
        value += size;
    else if (y > 0)
        value -= size;
    // A step that would overshoot lands on the limit: 495 plus 10 gives 500 with the default
    // maximum.
    value = std::clamp(value, m_min, m_max);
    if (m_options.moveCallback)
        m_options.moveCallback(value);
    // The removal is checked again because the callback has just run and may have removed the
    // joystick.
    if (m_held && !m_group->removed())
        schedule(m_interval);
}

bool Joystick::touch(const TouchEvent& e) {
    auto& rt = Runtime::get();
    auto& knob = *m_look.knob;
    const double half = *m_options.height / 2;
    switch (e.phase) {
    case TouchPhase::began:
        Display::setFocus(m_look.knob, e.id);
        m_finger_y = e.y;
        // A spring-back from the last release may still be running and would pull the knob and
        // arrows against the finger.
        rt.cancel_transitions_of(m_look.knob.get());
        rt.cancel_transitions_of(m_look.upper_arrow.get());
        rt.cancel_transitions_of(m_look.lower_arrow.get());
        // A step left over from the last hold would otherwise start a second chain beside the new
        // one.
        if (m_timer)
            rt.cancel_timer(m_timer);
        m_held = true;
        m_interval = 250;
        schedule(250);
        break;
    case TouchPhase::moved:
        if (Display::focus(e.id) != m_look.knob)
            break;
        // The knob follows the finger's movement, not its position, so it does not jump to the
        // finger when touched off centre. The finger position is updated even when the knob is at
        // its end, so turning back moves it at once.
        knob.y = std::clamp(knob.y + (e.y - m_finger_y), -half, half);
        m_finger_y = e.y;
        m_look.place_arrows();
        break;
    case TouchPhase::ended:
    case TouchPhase::cancelled: {
        if (Display::focus(e.id) != m_look.knob)
            break;
        Display::setFocus(nullptr, e.id);
        // The waiting step is not cancelled: it still runs once, with the knob wherever the
        // spring-back has brought it, and then queues no other.
        m_held = false;
        auto glide = [&](const ObjectPtr& obj, double to, std::function<void()> done) {
            TransitionParams p;
            p.time = 100;
            p.to = {{Prop::y, to}};
            p.onComplete = std::move(done);
            rt.transition_to(obj, p);
        };
        std::weak_ptr<Joystick> weak = weak_from_this();
        glide(m_look.upper_arrow, m_look.upper_arrow_y(0), {});
        glide(m_look.lower_arrow, m_look.lower_arrow_y(0), {});
        // The three glides are separate, so when the knob arrives the arrows are stopped and
        // everything is set to the exact rest position.
        glide(m_look.knob, 0, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            auto& r = Runtime::get();
            r.cancel_transitions_of(self->m_look.upper_arrow.get());
            r.cancel_transitions_of(self->m_look.lower_arrow.get());
            self->m_look.knob->y = 0;
            self->m_look.place_arrows();
        });
        break;
    }
    }
    return true;
}

} // namespace ui
