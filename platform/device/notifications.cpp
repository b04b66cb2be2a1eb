/*
 * Local notifications kept on disk and delivered on the runtime's clock.
 */
#include "platform/device/notifications.h"

#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Keeps a plan of local notifications in a JSON file and turns the due ones into runtime events.
// Two lists hold the state: planned entries sorted by due time, and delivered entries with the
// newest at the back. One runtime timer waits for the front of the planned list; when it fires,
// due entries move to the delivered list, the file is written, the timer is set again and the
// events go out. Changes to the plan run in the order change, save, arm. A tap turns a delivered
// entry into launch arguments, which are kept in the file until they are taken once.
constexpr std::size_t k_delivered_kept = 64;
// Clock readings and timer due times may differ by rounding; a notification
// counts as due within a millisecond of its time.
constexpr double k_due_slack = 0.001;

Json to_json(const Notification& n) {
    Json j;
    j["id"] = n.id;
    j["due"] = n.due;
    // Left out for an entry still planned, so that reading it back keeps the field's default.
    if (n.delivered > 0)
        j["delivered"] = n.delivered;
    j["alert"] = n.options.alert;
    j["badge"] = n.options.badge;
    j["sound"] = n.options.sound;
    j["custom"] = n.options.custom;
    return j;
}

// One record of the file; false when it is not a notification.
bool from_json(const Json& j, Notification& n) {
    if (!j.is_object())
        return false;
    auto id = j.find("id");
    auto due = j.find("due");
    // Only a non-empty text id and a finite due time are required. The fields below are optional:
    // a badge of "x" just keeps the default, while a due of "soon" refuses the whole record.
    if (id == j.end() || !id->is_string() || id->get<std::string>().empty() || due == j.end() ||
        !due->is_number())
        return false;
    n.id = id->get<std::string>();
    n.due = due->get<double>();
    if (!std::isfinite(n.due))
        return false;
    if (auto d = j.find("delivered"); d != j.end() && d->is_number())
        n.delivered = d->get<double>();
    if (auto a = j.find("alert"); a != j.end() && a->is_string())
        n.options.alert = a->get<std::string>();
    if (auto b = j.find("badge"); b != j.end() && b->is_number_integer())
        n.options.badge = b->get<int>();
    if (auto s = j.find("sound"); s != j.end() && s->is_string())
        n.options.sound = s->get<std::string>();
    if (auto c = j.find("custom"); c != j.end())
        n.options.custom = *c;
    return true;
}

// Reads an id as a decimal number: "12" gives 12, while an empty id or "a7" gives 0 and so sorts
// first among equal due times.
std::uint64_t id_number(const std::string& id) {
    std::uint64_t v = 0;
    for (char c : id) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// Ids are compared as numbers because as text "10" would come before "9". Entries due at the same
// moment thus stay in the order they were planned.
bool due_before(const Notification& a, const Notification& b) {
    if (a.due != b.due)
        return a.due < b.due;
    return id_number(a.id) < id_number(b.id);
}

} // namespace

// The data built here serves twice: as the event sent on delivery ("active") and as the launch
// arguments left by a tap ("inactive").
Event notification_event(const Notification& n, const std::string& application_state) {
    Event e;
    e.name = "notification";
    e.data["type"] = "local";
    e.data["name"] = "notification";
    e.data["id"] = n.id;
    e.data["alert"] = n.options.alert;
    e.data["badge"] = n.options.badge;
    e.data["sound"] = n.options.sound;
    e.data["custom"] = n.options.custom;
    e.data["applicationState"] = application_state;
    return e;
}

LocalNotifications::LocalNotifications(std::string documents_dir)
    : m_path((fs::path(documents_dir) / k_notifications_file).string()) {
    load();
    // Whatever fell due while the app was closed was shown by the phone
    // then; it enters the delivered list without an event.
    double t = now();
    bool moved = false;
    while (!m_scheduled.empty() && m_scheduled.front().due <= t + k_due_slack) {
        Notification n = std::move(m_scheduled.front());
        m_scheduled.erase(m_scheduled.begin());
        n.delivered = n.due;
        // A negative badge leaves the current one alone. Entries pass in due order, so badges 2,
        // -1 and 5 end with 5.
        if (n.options.badge >= 0)
            m_badge = n.options.badge;
        m_delivered.push_back(std::move(n));
        moved = true;
    }
    if (moved) {
        // The oldest entries are at the front and go first: with 70 delivered, the first 6 are
        // dropped.
        if (m_delivered.size() > k_delivered_kept)
            m_delivered.erase(m_delivered.begin(),
                              m_delivered.begin() + static_cast<long>(m_delivered.size() - k_delivered_kept));
        save();
    }
    arm();
}

double LocalNotifications::now() {
    return Runtime::get().clock().epoch_seconds();
}

void LocalNotifications::load() {
    std::error_code ec;
    if (!fs::exists(m_path, ec))
        return;
    std::string text;
    if (!read_file_at(m_path, text))
        return;
    // Parsing runs with exceptions off, so broken text comes back as a discarded value that the
    // next line can test.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        // Keep the damaged file for a look later; the plan starts empty and
        // the app plans its reminders again.
        std::string aside = m_path + ".damaged";
        // The file has to leave this path, because the next save writes to it and would replace
        // the damaged content.
        if (::rename(m_path.c_str(), aside.c_str()) == 0)
            log_line("notifications", "the plan file is damaged; it was moved to \"" + aside + "\"");
        else
            log_line("notifications", "the plan file is damaged and is ignored");
        return;
    }
    std::size_t skipped = 0;
    auto read_list = [&](const char* key, std::vector<Notification>& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array())
            return;
        for (const auto& item : *it) {
            Notification n;
            if (from_json(item, n))
                out.push_back(std::move(n));
            else
                ++skipped;
        }
    };
    read_list("scheduled", m_scheduled);
    read_list("delivered", m_delivered);
    if (skipped)
        log_line("notifications", std::to_string(skipped) + " damaged entries of the plan file were skipped");
    // The delivery loops look only at the front and insert() searches by order, so a file whose
    // entries are out of order must be sorted before use.
    std::stable_sort(m_scheduled.begin(), m_scheduled.end(), due_before);
    if (auto b = j.find("badge"); b != j.end() && b->is_number_integer())
        m_badge = b->get<int>();
    if (auto l = j.find("launch"); l != j.end() && l->is_object())
        m_launch = *l;
    // A negative or fractional counter is ignored. If it is lost and the lists hold ids "3" and
    // "7", the loop below continues at 8.
    if (auto n = j.find("next_id"); n != j.end() && n->is_number_unsigned())
        m_next_id = n->get<std::uint64_t>();
    // Ids stay unique even when the counter in the file was lost.
    for (const auto& list : {&m_scheduled, &m_delivered})
        for (const auto& n : *list)
            m_next_id = std::max(m_next_id, id_number(n.id) + 1);
}

void LocalNotifications::save() {
    Json j;
    j["next_id"] = m_next_id;
    j["badge"] = m_badge;
    j["scheduled"] = Json::array();
    for (const auto& n : m_scheduled)
        j["scheduled"].push_back(to_json(n));
    j["delivered"] = Json::array();
    for (const auto& n : m_delivered)
        j["delivered"].push_back(to_json(n));
    j["launch"] = m_launch;
    // A failed write does not undo the change: the lists in memory stay as they are and
    // notifications still go out in this run.
    m_saved = static_cast<bool>(write_file_at(m_path, j.dump(1) + "\n"));
    if (!m_saved)
        log_line("notifications", "the plan could not be kept; a restart will not know this change");
}

// A remembered timer handle is not enough, since the runtime may no longer have that timer
// pending. Entries would then wait forever, so notifications() checks this on every access.
void LocalNotifications::keep_armed() {
    if (!m_scheduled.empty() && !(m_timer && Runtime::get().timer_pending(m_timer)))
        arm();
}

void LocalNotifications::arm() {
    Runtime& rt = Runtime::get();
    // Cancelling the old timer first keeps it to one at a time, and it always stands for the
    // current front of the list.
    if (m_timer) {
        rt.cancel_timer(m_timer);
        m_timer = 0;
    }
    if (m_scheduled.empty())
        return;
    // An entry 2.5 seconds ahead gives 2500 ms; an overdue one gives 0 instead of a negative
    // delay.
    double delay_ms = std::max(0.0, (m_scheduled.front().due - now()) * 1000.0);
    m_timer = rt.perform_with_delay(delay_ms, m_alive.guard()([this](const Event&) {
        // This timer has fired, so its handle is cleared before deliver_due() arms the next one.
        m_timer = 0;
        deliver_due();
    }));
}

std::string LocalNotifications::add(double due, const NotificationOptions& options) {
    std::string id = insert(due, options);
    save();
    arm();
    return id;
}

// Changes only the list and the counter, leaving save and arm to the caller, so replace_all() can
// insert a whole plan and write the file once.
std::string LocalNotifications::insert(double due, const NotificationOptions& options) {
    Notification n;
    n.id = std::to_string(m_next_id++);
    n.due = due;
    n.options = options;
    // A custom value that is neither an object nor an array, null included, becomes an empty
    // object.
    if (!n.options.custom.is_object() && !n.options.custom.is_array())
        n.options.custom = Json::object();
    auto pos = std::upper_bound(m_scheduled.begin(), m_scheduled.end(), n, due_before);
    // Copied before the move below, which may leave the id in n empty.
    std::string id = n.id;
    m_scheduled.insert(pos, std::move(n));
    return id;
}

std::string LocalNotifications::schedule_in(double seconds, const NotificationOptions& options) {
    // NaN and infinity are refused with an empty id. A negative delay is accepted and means now.
    if (!std::isfinite(seconds)) {
        log_line("notifications", "a notification without a valid time was not planned");
        return {};
    }
    return add(now() + std::max(0.0, seconds), options);
}

std::string LocalNotifications::schedule_at(const LocalTime& when, const NotificationOptions& options) {
    double due = make_time(when);
    // A result of -1 is taken as failure, as with mktime.
    if (!std::isfinite(due) || due == -1) {
        log_line("notifications", "a notification at an impossible local time was not planned");
        return {};
    }
    // A time already past is raised to now, so it is delivered on the next timer turn instead of
    // being refused.
    return add(std::max(due, now()), options);
}

// Looks only at planned entries; an id already delivered gives false and nothing is saved.
bool LocalNotifications::cancel(const std::string& id) {
    auto it = std::find_if(m_scheduled.begin(), m_scheduled.end(),
                           [&](const Notification& n) { return n.id == id; });
    if (it == m_scheduled.end())
        return false;
    m_scheduled.erase(it);
    save();
    arm();
    return true;
}

void LocalNotifications::cancel_all() {
    m_scheduled.clear();
    save();
    arm();
}

// Returns one id per plan entry, in the plan's order, whatever the due times. A plan of 10, NaN
// and 5 seconds gives three results with the middle one empty, so callers can match them by index.
std::vector<std::string>
LocalNotifications::replace_all(const std::vector<std::pair<double, NotificationOptions>>& plan) {
    m_scheduled.clear();
    std::vector<std::string> ids;
    ids.reserve(plan.size());
    // One clock reading serves the whole plan, so the distances between its entries stay exact.
    const double t = now();
    for (const auto& [seconds, options] : plan) {
        if (!std::isfinite(seconds)) {
            log_line("notifications", "a notification without a valid time was not planned");
            ids.emplace_back();
            continue;
        }
        ids.push_back(insert(t + std::max(0.0, seconds), options));
    }
    save();
    arm();
    return ids;
}

void LocalNotifications::deliver_due() {
    double t = now();
    std::vector<Notification> due;
    // If the timer fires too early, nothing is taken here, nothing is saved, and arm() below waits
    // for the rest.
    while (!m_scheduled.empty() && m_scheduled.front().due <= t + k_due_slack) {
        due.push_back(std::move(m_scheduled.front()));
        m_scheduled.erase(m_scheduled.begin());
    }
    for (auto& n : due) {
        n.delivered = t;
        if (n.options.badge >= 0)
            m_badge = n.options.badge;
        // Copied, not moved, because the events below are still built from this entry.
        m_delivered.push_back(n);
    }
    if (m_delivered.size() > k_delivered_kept)
        m_delivered.erase(m_delivered.begin(),
                          m_delivered.begin() + static_cast<long>(m_delivered.size() - k_delivered_kept));
    if (!due.empty())
        save();
    arm();
    // The events go out after the plan is consistent again, so that a
    // listener may plan or cancel notifications itself.
    for (const auto& n : due)
        Runtime::get().dispatch(notification_event(n, "active"));
}

bool LocalNotifications::tap(const std::string& id, int action) {
    auto it = std::find_if(m_delivered.begin(), m_delivered.end(),
                           [&](const Notification& n) { return n.id == id; });
    if (it == m_delivered.end())
        return false;
    // Replaces launch arguments from an earlier tap that were not taken yet.
    m_launch = Json::object();
    m_launch["notification"] = notification_event(*it, "inactive").data;
    if (action >= 1 && is_android()) {
        // The click index needs an object to go into, so a custom array is replaced by an empty
        // one here. Action 2 on Android gives extras with clickIndex 2; action 0 adds no intent.
        Json extras = it->options.custom.is_object() ? it->options.custom : Json::object();
        extras["clickIndex"] = action;
        m_launch["androidIntent"] = {{"extras", extras}};
    }
    // Erased last, since the lines above still read through the iterator. A second tap on the same
    // id then gives false.
    m_delivered.erase(it);
    save();
    return true;
}

Json LocalNotifications::take_launch_arguments() {
    Json args = m_launch;
    if (!m_launch.empty()) {
        // Cleared on disk too, so a restart does not hand out the same tap again.
        m_launch = Json::object();
        save();
    }
    return args;
}

std::string LocalNotifications::describe() const {
    std::ostringstream out;
    auto line = [&](int index, const Notification& n, double when) {
        out << index << ". " << format_time("%Y-%m-%d %H:%M:%S", when) << " \"" << n.options.alert
            << "\" badge " << n.options.badge << " sound \"" << n.options.sound << "\" custom "
            << n.options.custom.dump() << " (id " << n.id << ")\n";
    };
    if (m_scheduled.empty())
        out << "no notifications planned\n";
    else
        out << m_scheduled.size() << " planned:\n";
    int i = 1;
    for (const auto& n : m_scheduled)
        line(i++, n, n.due);
    // Numbering starts again at 1 for this list, and the time shown is that of delivery, not the
    // due time.
    if (!m_delivered.empty()) {
        out << m_delivered.size() << " delivered:\n";
        i = 1;
        for (const auto& n : m_delivered)
            line(i++, n, n.delivered);
    }
    std::string s = out.str();
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

namespace {

std::unique_ptr<LocalNotifications>& instance() {
    // The runtime is made first so that it outlives the service, whose
    // destructor cancels its timer.
    Runtime::get();
    static std::unique_ptr<LocalNotifications> service;
    return service;
}

std::string& instance_folder() {
    static std::string folder;
    return folder;
}

} // namespace

LocalNotifications& notifications() {
    const std::string& docs = folders().documents;
    if (!instance() || instance_folder() != docs) {
        // The old service goes before the new one loads, so two never hold timers at once.
        // References handed out earlier end here, so callers should not keep them across a change
        // of folder.
        instance().reset();
        instance_folder() = docs;
        instance() = std::make_unique<LocalNotifications>(docs);
    }
    instance()->keep_armed();
    return *instance();
}

// Drops only the service in memory; the file stays, and the next notifications() call loads it
// again.
void reset_notifications() {
    instance().reset();
    instance_folder().clear();
}

} // namespace platform
