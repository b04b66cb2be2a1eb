/*
 * The runtime: one thread, one loop. It owns the clock, timers, per-frame
 * listeners, transitions, runtime listeners and the I/O pollers that network
 * and socket services register. Everything the app does runs from here in
 * turn; an exception thrown by any handler is caught and handed to the
 * "unhandledError" listeners instead of ending the process.
 */
#pragma once

#include "platform/runtime/clock.h"
#include "platform/runtime/event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class Easing { linear, inCubic, inExpo, outQuad, inOutQuad, outCirc };
double ease(Easing easing, double t); // t in [0,1] -> progress in [0,1]

enum class Prop { x, y, xScale, yScale, rotation, alpha };

// Anything a transition can move. Display objects implement it.
class Animatable {
  public:
    virtual ~Animatable() = default;
    virtual double get_prop(Prop p) const = 0;
    virtual void set_prop(Prop p, double value) = 0;
    // False once the object was removed; its transitions then end silently.
    virtual bool is_alive() const = 0;
};

struct TransitionParams {
    double time = 500; // ms
    double delay = 0;  // ms
    Easing easing = Easing::linear;
    std::vector<std::pair<Prop, double>> to; // target values
    std::function<void()> onComplete;
};

class Runtime {
  public:
    static Runtime& get();

    // Replaces the clock; resets timers, transitions and listeners.
    void reset(std::unique_ptr<Clock> clock);
    Clock& clock() { return *m_clock; }
    double getTimer() const { return m_clock->now_ms(); }

    // One-shot (iterations 1), repeating n times, or forever (iterations 0 or -1).
    // The callback gets a "timer" event with fields count and time.
    TimerId perform_with_delay(double delay_ms, std::function<void(const Event&)> fn, int iterations = 1);
    bool cancel_timer(TimerId id);
    bool timer_pending(TimerId id) const;

    TransitionId transition_to(std::weak_ptr<Animatable> target, TransitionParams params);
    bool cancel_transition(TransitionId id);
    void cancel_transitions_of(const Animatable* target);
    std::size_t running_transitions() const;

    // Runtime listeners by event name: "enterFrame", "key", "resize",
    // "orientation", "system", "location", "notification", "unhandledError"
    // and custom names. All listeners of a name run, in the order they were
    // added; the event counts as handled when any of them returns true.
    ListenerId add_listener(const std::string& name, Listener fn);
    void remove_listener(ListenerId id);
    bool dispatch(const Event& event);

    // Runs fn; an exception it throws goes to the unhandledError listeners
    // (fields errorMessage and stackTrace, the latter naming where it was
    // thrown); when none of them handles it, it is written to stderr.
    void run_catching(const std::function<void()>& fn, const char* where = "callback");
    // Hands an error to the unhandledError listeners as run_catching does.
    void report_error(const std::string& message, const std::string& where);

    // I/O services register a poller that runs every loop turn. It returns
    // true while it has work in flight (settle waits for that).
    ListenerId add_poller(std::function<bool()> poll);
    void remove_poller(ListenerId id);
    bool io_in_flight() const { return m_io_busy; }

    // One turn of the loop at the clock's current time: due timers, I/O
    // pollers, and, when a frame is due, enterFrame listeners and transitions.
    void step();
    // Virtual clock only: advances by ms, frame by frame (60 a second), with
    // a step at every timer due in between.
    void advance(double ms);
    // Virtual clock only: advances frame by frame until no transition runs and
    // no I/O is in flight, at most max_ms. Returns true when it settled.
    bool settle(double max_ms = 10000);
    // Time until the next timer or frame is due, for a real loop to sleep on.
    double ms_until_next_work() const;

    void request_exit() { m_exit_requested = true; }
    bool exit_requested() const { return m_exit_requested; }

    static constexpr double frame_ms = 1000.0 / 60.0;

  private:
    Runtime();
    struct Timer;
    struct Transition;
    void run_timers();
    void run_pollers();
    void run_frame(double now);
    void advance_until(double target_ms);
    double next_timer_due() const;
    double frame_time(std::uint64_t index) const {
        return m_frame_base + (static_cast<double>(index) * 1000.0) / 60.0;
    }
    bool listener_exists(ListenerId id) const;

    std::unique_ptr<Clock> m_clock;
    std::uint64_t m_next_id = 1;
    std::map<TimerId, std::shared_ptr<Timer>> m_timers;
    std::map<TransitionId, std::shared_ptr<Transition>> m_transitions;
    std::vector<std::pair<ListenerId, std::pair<std::string, Listener>>> m_listeners;
    std::vector<std::pair<ListenerId, std::function<bool()>>> m_pollers;
    double m_next_frame_ms = 0;
    // Frames fall at exact multiples of 1000/60 ms after m_frame_base, so that
    // sixty of them make exactly one second on the virtual clock.
    double m_frame_base = 0;
    std::uint64_t m_frame_index = 1;
    bool m_reporting = false;
    bool m_io_busy = false;
    bool m_exit_requested = false;
};

} // namespace platform
