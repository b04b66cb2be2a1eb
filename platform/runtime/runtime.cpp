/*
 * The runtime's one loop: timers, I/O pollers, frames with their enterFrame
 * listeners and transitions, and the runtime listeners. Every callback runs
 * under run_catching(), so an exception thrown by app code becomes an
 * "unhandledError" event instead of ending the process.
 *
 * Containers are never iterated while callbacks run: each pass takes a
 * snapshot and re-checks that an entry still exists before calling it, so a
 * callback may add or cancel timers, transitions, listeners and pollers.
 */
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>

namespace platform {

namespace {

// Rounding slack for due times: advancing by 1000/60 sixty times must reach
// the sixtieth frame.
constexpr double time_epsilon = 1e-6;

} // namespace

double ease(Easing easing, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (easing) {
    case Easing::linear:
        return t;
    case Easing::inCubic:
        return t * t * t;
    case Easing::inExpo:
        return t <= 0 ? 0 : std::pow(2.0, 10.0 * (t - 1.0));
    case Easing::outQuad:
        return t * (2.0 - t);
    case Easing::inOutQuad:
        return t < 0.5 ? 2.0 * t * t : -1.0 + (4.0 - 2.0 * t) * t;
    case Easing::outCirc:
        return std::sqrt(std::max(0.0, 1.0 - (t - 1.0) * (t - 1.0)));
    }
    return t;
}

struct Runtime::Timer {
    TimerId id = 0;
    double due = 0;
    double interval = 0;
    int iterations = 1; // 0: forever
    int count = 0;
    std::function<void(const Event&)> fn;
    bool cancelled = false;
};

struct Runtime::Transition {
    TransitionId id = 0;
    std::weak_ptr<Animatable> target;
    const Animatable* raw = nullptr;
    double start = 0;
    double duration = 0;
    Easing easing = Easing::linear;
    std::vector<std::pair<Prop, double>> to;
    std::vector<double> from;
    bool started = false;
    bool cancelled = false;
    std::function<void()> onComplete;
};

Runtime& Runtime::get() {
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() : m_clock(std::make_unique<RealClock>()) {}

void Runtime::reset(std::unique_ptr<Clock> clock) {
    // Move the old state out first: destroying callbacks may run destructors
    // that look at the runtime, and they should find it already empty.
    auto timers = std::move(m_timers);
    auto transitions = std::move(m_transitions);
    auto listeners = std::move(m_listeners);
    auto pollers = std::move(m_pollers);
    m_timers.clear();
    m_transitions.clear();
    m_listeners.clear();
    m_pollers.clear();
    m_clock = clock ? std::move(clock) : std::make_unique<RealClock>();
    m_frame_base = m_clock->now_ms();
    m_frame_index = 1;
    m_next_frame_ms = frame_time(m_frame_index);
    m_io_busy = false;
    m_exit_requested = false;
    m_reporting = false;
}

TimerId Runtime::perform_with_delay(double delay_ms, std::function<void(const Event&)> fn, int iterations) {
    auto timer = std::make_shared<Timer>();
    timer->id = m_next_id++;
    // A timer never falls due at the instant it is made: a zero delay means
    // "as soon as possible", and a repeating timer of zero delay must not
    // keep the loop at one instant for ever.
    timer->interval = std::max(1.0, std::isfinite(delay_ms) ? delay_ms : 1.0);
    timer->due = m_clock->now_ms() + timer->interval;
    timer->iterations = iterations <= 0 ? 0 : iterations;
    timer->fn = std::move(fn);
    m_timers[timer->id] = timer;
    return timer->id;
}

bool Runtime::cancel_timer(TimerId id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    it->second->cancelled = true;
    m_timers.erase(it);
    return true;
}

bool Runtime::timer_pending(TimerId id) const {
    return m_timers.count(id) != 0;
}

TransitionId Runtime::transition_to(std::weak_ptr<Animatable> target, TransitionParams params) {
    auto locked = target.lock();
    if (!locked || !locked->is_alive())
        return 0;
    auto tr = std::make_shared<Transition>();
    tr->id = m_next_id++;
    tr->target = target;
    tr->raw = locked.get();
    tr->start = m_clock->now_ms() + std::max(0.0, params.delay);
    tr->duration = std::max(0.0, params.time);
    tr->easing = params.easing;
    tr->to = std::move(params.to);
    tr->onComplete = std::move(params.onComplete);
    m_transitions[tr->id] = tr;
    return tr->id;
}

bool Runtime::cancel_transition(TransitionId id) {
    auto it = m_transitions.find(id);
    if (it == m_transitions.end())
        return false;
    it->second->cancelled = true;
    m_transitions.erase(it);
    return true;
}

void Runtime::cancel_transitions_of(const Animatable* target) {
    for (auto it = m_transitions.begin(); it != m_transitions.end();) {
        if (it->second->raw == target) {
            it->second->cancelled = true;
            it = m_transitions.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t Runtime::running_transitions() const {
    return m_transitions.size();
}

ListenerId Runtime::add_listener(const std::string& name, Listener fn) {
    ListenerId id = m_next_id++;
    m_listeners.push_back({id, {name, std::move(fn)}});
    return id;
}

void Runtime::remove_listener(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

bool Runtime::listener_exists(ListenerId id) const {
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [id](const auto& entry) { return entry.first == id; });
}

bool Runtime::dispatch(const Event& event) {
    std::vector<std::pair<ListenerId, Listener>> snapshot;
    for (const auto& [id, entry] : m_listeners)
        if (entry.first == event.name)
            snapshot.emplace_back(id, entry.second);
    bool handled = false;
    for (const auto& [id, fn] : snapshot) {
        if (!listener_exists(id))
            continue;
        bool result = false;
        run_catching([&] { result = fn && fn(event); }, event.name.c_str());
        handled = handled || result;
    }
    return handled;
}

void Runtime::run_catching(const std::function<void()>& fn, const char* where) {
    try {
        fn();
    } catch (const std::exception& e) {
        report_error(e.what(), where ? where : "");
    } catch (...) {
        report_error("unknown exception", where ? where : "");
    }
}

void Runtime::report_error(const std::string& message, const std::string& where) {
    std::string trace = "in " + (where.empty() ? std::string("callback") : where);
    if (m_reporting) {
        // An error inside an unhandledError listener must not loop back.
        std::cerr << "error while handling an error, " << trace << ": " << message << '\n';
        return;
    }
    m_reporting = true;
    Event event{"unhandledError", Json{{"errorMessage", message}, {"stackTrace", trace}}};
    bool handled = dispatch(event);
    m_reporting = false;
    if (!handled)
        std::cerr << "unhandled error " << trace << ": " << message << '\n';
}

ListenerId Runtime::add_poller(std::function<bool()> poll) {
    ListenerId id = m_next_id++;
    m_pollers.emplace_back(id, std::move(poll));
    return id;
}

void Runtime::remove_poller(ListenerId id) {
    std::erase_if(m_pollers, [id](const auto& entry) { return entry.first == id; });
}

double Runtime::next_timer_due() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& [id, timer] : m_timers)
        next = std::min(next, timer->due);
    return next;
}

void Runtime::run_timers() {
    double now = m_clock->now_ms();
    std::vector<std::shared_ptr<Timer>> due;
    for (const auto& [id, timer] : m_timers)
        if (timer->due <= now + time_epsilon)
            due.push_back(timer);
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->id < b->id;
    });
    for (const auto& timer : due) {
        if (timer->cancelled)
            continue;
        timer->count += 1;
        bool last = timer->iterations > 0 && timer->count >= timer->iterations;
        if (last) {
            // Gone before the callback runs, so that it sees itself as no
            // longer pending and a cancel from inside it is harmless.
            timer->cancelled = true;
            m_timers.erase(timer->id);
        } else {
            timer->due += timer->interval;
            if (timer->due <= now) // a real clock that fell behind skips, it does not burst
                timer->due = now + timer->interval;
        }
        Event event{"timer", Json{{"count", timer->count}, {"time", now}, {"source", timer->id}}};
        run_catching([&] { timer->fn(event); }, "timer");
    }
}

void Runtime::run_pollers() {
    auto snapshot = m_pollers;
    bool busy = false;
    for (const auto& [id, poll] : snapshot) {
        bool exists = std::any_of(m_pollers.begin(), m_pollers.end(),
                                  [id = id](const auto& e) { return e.first == id; });
        if (!exists)
            continue;
        bool result = false;
        run_catching([&] { result = poll && poll(); }, "I/O poller");
        busy = busy || result;
    }
    m_io_busy = busy;
}

void Runtime::run_frame(double now) {
    std::vector<std::shared_ptr<Transition>> snapshot;
    snapshot.reserve(m_transitions.size());
    for (const auto& [id, tr] : m_transitions)
        snapshot.push_back(tr);
    for (const auto& tr : snapshot) {
        if (tr->cancelled)
            continue;
        auto target = tr->target.lock();
        if (!target || !target->is_alive()) {
            // The object was removed: the transition ends without a word.
            tr->cancelled = true;
            m_transitions.erase(tr->id);
            continue;
        }
        if (now < tr->start)
            continue;
        if (!tr->started) {
            tr->started = true;
            tr->from.clear();
            for (const auto& [prop, value] : tr->to)
                tr->from.push_back(target->get_prop(prop));
        }
        double t = tr->duration <= 0 ? 1.0 : std::clamp((now - tr->start) / tr->duration, 0.0, 1.0);
        double k = t >= 1.0 ? 1.0 : ease(tr->easing, t);
        for (std::size_t i = 0; i < tr->to.size(); ++i) {
            double end = tr->to[i].second;
            target->set_prop(tr->to[i].first, t >= 1.0 ? end : tr->from[i] + (end - tr->from[i]) * k);
        }
        if (t >= 1.0) {
            tr->cancelled = true;
            m_transitions.erase(tr->id);
            if (tr->onComplete)
                run_catching(tr->onComplete, "transition onComplete");
        }
    }
    dispatch(Event{"enterFrame", Json{{"time", now}}});
}

void Runtime::step() {
    run_timers();
    run_pollers();
    double now = m_clock->now_ms();
    double due = frame_time(m_frame_index);
    if (now + time_epsilon >= due) {
        m_frame_index += 1;
        while (frame_time(m_frame_index) <= now) // frames missed by a busy real loop are dropped
            m_frame_index += 1;
        m_next_frame_ms = frame_time(m_frame_index);
        // On the virtual clock a frame carries its exact time, so that a
        // driver stepping by 1000/60 ms does not collect rounding errors.
        run_frame(m_clock->is_virtual() ? std::max(now, due) : now);
    }
}

void Runtime::advance_until(double target_ms) {
    auto* clock = dynamic_cast<VirtualClock*>(m_clock.get());
    if (!clock) {
        step();
        return;
    }
    for (;;) {
        double next = std::min(next_timer_due(), frame_time(m_frame_index));
        if (!(next <= target_ms + time_epsilon))
            break;
        clock->advance_to(next);
        step();
        // A callback may have reset the runtime with another clock.
        clock = dynamic_cast<VirtualClock*>(m_clock.get());
        if (!clock)
            return;
    }
    clock->advance_to(target_ms);
    step();
}

void Runtime::advance(double ms) {
    if (!std::isfinite(ms) || ms < 0)
        ms = 0;
    advance_until(m_clock->now_ms() + ms);
}

bool Runtime::settle(double max_ms) {
    if (!m_clock->is_virtual())
        return m_transitions.empty() && !m_io_busy;
    double limit = m_clock->now_ms() + std::max(0.0, max_ms);
    do {
        advance_until(std::min(frame_time(m_frame_index), limit));
        if (m_transitions.empty() && !m_io_busy)
            return true;
    } while (m_clock->now_ms() < limit);
    return false;
}

double Runtime::ms_until_next_work() const {
    double next = std::min(next_timer_due(), frame_time(m_frame_index));
    return std::max(0.0, next - m_clock->now_ms());
}

} // namespace platform
