/*
 * The reminder planner: the plan of the next 90 days from the reminder
 * settings, the latest cycle start and the pregnancy state of today, then
 * handed to the platform's local notifications in one go.
 */
#include "core/planner.h"

#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/partner_reminders.h"
#include "core/prefs.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "platform/device/profile.h"
#include "platform/runtime/clock.h"

#include <cmath>
#include <optional>

namespace core {

namespace {

// The come-back notices: their delays from the planning time and texts.
constexpr double k_whereu_delay = 2592000;   // 30 days
constexpr double k_whereu2_delay = 5184000;  // 60 days
constexpr double k_whereu3_delay = 7776000;  // 90 days
constexpr double k_stopnots_delay = 8208000; // 95 days
// A badge update whose midnight has passed today comes this soon instead.
constexpr double k_late_badge_delay = 5;

enum class Kind { period = 1, ovulation = 2, ring = 3, duedate = 4, pregnancy = 5, pill = 6 };

bool kind_on(const std::string& kinds, Kind kind) {
    return kinds.find(static_cast<char>('0' + static_cast<int>(kind))) != std::string::npos;
}

int read_int(const std::string& text, int fallback) {
    auto n = to_number(text);
    return n ? static_cast<int>(*n) : fallback;
}

// Year, month and day of a day key; false when the key is not one.
bool split_key(const std::string& key, int& year, int& month, int& day) {
    if (key.size() != 10)
        return false;
    auto y = to_number(key.substr(0, 4));
    auto m = to_number(key.substr(5, 2));
    auto d = to_number(key.substr(8, 2));
    if (!y || !m || !d)
        return false;
    year = static_cast<int>(*y);
    month = static_cast<int>(*m);
    day = static_cast<int>(*d);
    return true;
}

// Epoch seconds of a local time of day on the day of a key; nothing for a bad key.
std::optional<double> local_instant(const std::string& key, int hour, int minute) {
    platform::LocalTime t;
    if (!split_key(key, t.year, t.month, t.day))
        return std::nullopt;
    t.hour = hour;
    t.min = minute;
    t.sec = 0;
    t.isdst = -1;
    double due = platform::make_time(t);
    if (!std::isfinite(due) || due == -1)
        return std::nullopt;
    return due;
}

// One run of the planner: the inputs as they stood when it began, the counter
// and the plan so far.
class PlannerRun {
  public:
    PlannerRun() {
        const Prefs& p = prefs();
        // The reminder kinds, the badge kind, the days ahead and the sound are
        // taken from the mirrors as they stand when the planner starts.
        m_kinds = p.actnotification;
        m_badge_kind = platform::is_android() ? 0 : read_int(p.actbadge, 0);
        m_days_ahead = p.NfDays;
        m_ovulation_days_ahead = p.NfOvuDays;
        m_sound = p.notificationSound == "0" ? "silence.mp3" : "alert_45.mp3";
        m_now = now_seconds();
        m_today = day_key_of(m_now);

        m_start = db_getlastperiod("");
        m_pregnant = db_ifpregnant(m_today) != 0;
        m_pregnancy_start = db_getlastpregnancy();

        loadbasicprefs();
        // The alert time and the ring schedule come from the fresh mirrors.
        const Prefs& fresh = prefs();
        m_hour = read_int(fresh.NfHour, 7);
        m_minute = read_int(fresh.NfMinute, 0);
        m_ring_on = fresh.nuvaring == "1";
        m_ring_start = fresh.nuvaringdate;
        m_comeback = db_getvaluepref(0, core::keys::setnot, "0") == "1";
    }

    std::vector<PlannedNotification> run() {
        PartnerReminders& partner = derirManager();
        if (partner.getIsLive() && partner.isLoggedIn())
            plan_partner(partner);
        else
            plan_local();
        if (m_comeback)
            plan_comeback();
        return std::move(m_plan);
    }

  private:
    bool period_known() const { return !m_start.empty() && !m_pregnant; }

    void alert(const std::string& key, const std::string& text) {
        if (m_count >= k_notification_limit)
            return;
        auto due = local_instant(key, m_hour, m_minute);
        if (!due)
            return;
        double delay = *due - m_now;
        if (delay <= 0)
            return;
        add(delay, text, 0, m_sound);
        ++m_count;
    }

    void badge(const std::string& key, int number) {
        if (m_count >= k_notification_limit || number <= 0)
            return;
        auto due = local_instant(key, 0, 0);
        if (!due)
            return;
        double delay = *due - m_now;
        if (delay < 0)
            delay = k_late_badge_delay;
        add(delay, "", number, "");
        ++m_count;
    }

    void add(double delay, std::string alert, int badge, std::string sound) {
        // The template keeps its custom data; alert, badge and sound are set
        // in place, so it holds the values of the last notification planned.
        platform::NotificationOptions& templ = shell_notf_options();
        templ.alert = std::move(alert);
        templ.badge = badge;
        templ.sound = std::move(sound);
        m_plan.push_back({delay, templ});
    }

    void plan_local() {
        for (int i = 0; i < k_planning_days; ++i) {
            const std::string key = add_days(m_today, i);
            if (key.empty())
                return;
            if (period_known()) {
                if (m_badge_kind == 2)
                    badge(key, calc_tillnextpeold(m_start, key));
                else if (m_badge_kind == 3)
                    badge(key, calc_tillnextov(m_start, key));
                else if (m_badge_kind == 4)
                    badge(key, calc_cycleday(m_start, key));
                if (kind_on(m_kinds, Kind::period))
                    period_alert(key);
                if (kind_on(m_kinds, Kind::ovulation))
                    ovulation_alert(key);
            }
            if (kind_on(m_kinds, Kind::pill))
                alert(key, lg("lg_n_takep"));
            ring_alert(key);
            due_date_day(key);
            pregnancy_day(key);
        }
    }

    void period_alert(const std::string& key) {
        int t = calc_tillnextpeold(m_start, key);
        if (t > m_days_ahead)
            return;
        std::string text;
        if (t == 0)
            text = lg("lg_n_pstarttoday");
        else if (t == 1)
            text = lg("lg_n_pstarttom");
        else
            text = lgformat(lg("lg_n_pstartin"), t);
        alert(key, numbersToLang(text));
    }

    void ovulation_alert(const std::string& key) {
        int t = calc_tillnextov(m_start, key);
        if (t > m_ovulation_days_ahead)
            return;
        std::string text;
        if (t == 0) {
            text = lg("lg_n_ostarttoday");
        } else if (t == 1) {
            text = lg("lg_n_ostarttom");
        } else {
            text = lgformat(lg("lg_n_ostartin"), t);
            if (t <= 5)
                text += lg("lg_n_ohighf");
        }
        alert(key, numbersToLang(text));
    }

    void ring_alert(const std::string& key) {
        if (!kind_on(m_kinds, Kind::ring) || !m_ring_on)
            return;
        const std::string what = calc_actdaynuva(m_ring_start, key);
        if (what == "in")
            alert(key, lgformat(lg("lg_nf_nuvain"), ""));
        else if (what == "out")
            alert(key, lgformat(lg("lg_nf_nuvaout"), ""));
    }

    void due_date_day(const std::string& key) {
        const bool alert_on = kind_on(m_kinds, Kind::duedate);
        if (!m_pregnant || !(alert_on || m_badge_kind == 5))
            return;
        const std::string due = pred_duedate(m_pregnancy_start, 1);
        if (due.empty())
            return;
        int d = day_difference(key, due);
        if (alert_on)
            alert(key, numbersToLang(lgformat(lg("lg_n_bdaysleft"), d)));
        if (m_badge_kind == 5)
            badge(key, d);
    }

    void pregnancy_day(const std::string& key) {
        const bool alert_on = kind_on(m_kinds, Kind::pregnancy);
        if (!m_pregnant || !(alert_on || m_badge_kind == 6))
            return;
        auto p = calc_pregday(m_pregnancy_start, key);
        auto w = calc_pregweek(p);
        if (!p || !w)
            return;
        int q = *p - (*w - 1) * 7;
        if (alert_on)
            alert(key, numbersToLang(lgformat(lg("lg_n_actpregday"), *p, *w - 1, q)));
        if (m_badge_kind == 6)
            badge(key, *w);
    }

    void plan_partner(PartnerReminders& partner) {
        if (kind_on(m_kinds, Kind::period) && period_known()) {
            partner.cancelReminder("period");
            partner.setReminder("period", PartnerReminderParams{calc_tillnextpeold(m_start, m_today)});
            ++m_count;
        }
        if (kind_on(m_kinds, Kind::ovulation) && period_known()) {
            partner.cancelReminder("ovulation");
            partner.setReminder("ovulation", PartnerReminderParams{calc_tillnextov(m_start, m_today)});
            ++m_count;
        }
        if (kind_on(m_kinds, Kind::pill)) {
            partner.cancelReminder("pill");
            partner.setReminder("pill", std::nullopt);
            ++m_count;
        }
        for (int i = 0; i < k_planning_days; ++i) {
            const std::string key = add_days(m_today, i);
            if (key.empty())
                return;
            if (period_known() && m_badge_kind == 4)
                badge(key, calc_cycleday(m_start, key));
            ring_alert(key);
            due_date_day(key);
            pregnancy_day(key);
        }
    }

    void plan_comeback() {
        add(k_whereu_delay, lg("lg_n_whereu"), 0, m_sound);
        add(k_whereu2_delay, lg("lg_n_whereu2"), 0, m_sound);
        add(k_whereu3_delay, lg("lg_n_whereu3"), 0, m_sound);
        add(k_stopnots_delay, lg("lg_n_stopnots"), -1, m_sound);
    }

    std::string m_kinds;
    int m_badge_kind = 0;
    int m_days_ahead = 5;
    int m_ovulation_days_ahead = 5;
    std::string m_sound;
    double m_now = 0;
    std::string m_today;
    std::string m_start;
    bool m_pregnant = false;
    std::string m_pregnancy_start;
    int m_hour = 7;
    int m_minute = 0;
    bool m_ring_on = false;
    std::string m_ring_start;
    bool m_comeback = false;

    int m_count = 0;
    std::vector<PlannedNotification> m_plan;
};

} // namespace

std::vector<PlannedNotification> plan_notifications() {
    return PlannerRun().run();
}

void setNotifications() {
    std::vector<PlannedNotification> plan = plan_notifications();
    std::vector<std::pair<double, platform::NotificationOptions>> batch;
    batch.reserve(plan.size());
    for (auto& n : plan)
        batch.emplace_back(n.delay, std::move(n.options));
    // Cancelling and scheduling in one change of the phone's plan: a run
    // that is cut short leaves the previous plan, never half of the new one.
    platform::notifications().replace_all(batch);
}

} // namespace core
