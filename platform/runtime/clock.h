/*
 * Clocks. The desktop app runs on the real clock; the headless app runs on a
 * virtual clock that moves only when the driver script says so, which makes
 * every run repeatable. Local dates and times come from the C library and so
 * follow the time zone in TZ, daylight saving time included.
 */
#pragma once

#include <chrono>
#include <string>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since the app started (the engine's getTimer).
    virtual double now_ms() const = 0;
    // Seconds since the epoch, with fractions.
    virtual double epoch_seconds() const = 0;
    // True for a clock that only moves when advanced.
    virtual bool is_virtual() const = 0;
};

class RealClock final : public Clock {
  public:
    RealClock();
    double now_ms() const override;
    double epoch_seconds() const override;
    bool is_virtual() const override { return false; }

  private:
    std::chrono::steady_clock::time_point m_start;
};

class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(double start_epoch_seconds);
    double now_ms() const override { return m_elapsed_ms; }
    double epoch_seconds() const override { return m_start_epoch + m_elapsed_ms / 1000.0; }
    bool is_virtual() const override { return true; }
    void advance(double ms) { m_elapsed_ms += ms; }
    // Sets the elapsed time directly; the runtime steps to exact due times with it.
    void advance_to(double elapsed_ms) {
        if (elapsed_ms > m_elapsed_ms)
            m_elapsed_ms = elapsed_ms;
    }

  private:
    double m_start_epoch;
    double m_elapsed_ms = 0;
};

// The fields of a local date and time, as the engine's os.date("*t") gives them.
struct LocalTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int min = 0;
    int sec = 0;
    int wday = 5;   // 1 = Sunday
    int yday = 1;   // 1..366
    int isdst = -1; // 1, 0, or -1 for "let the C library decide"
};

LocalTime local_time(double epoch_seconds);
// Normalises out-of-range fields (day 32, month 13, hour 25) like mktime does.
double make_time(const LocalTime& t);
// strftime over the local time of the given instant.
std::string format_time(const std::string& format, double epoch_seconds);
// Parses "YYYY-MM-DD HH:MM" (or "YYYY-MM-DD") as a local time; false when malformed.
bool parse_local_datetime(const std::string& text, double& epoch_seconds);

} // namespace platform
