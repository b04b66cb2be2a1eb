/*
 * The wait between wrong passcodes, counted in running time and kept in the
 * app's database (see passcode_wait.h).
 */
#include "users/passcode_wait.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/device/files.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace users::passcode_wait {

namespace {

constexpr int k_most_failures = 1000;

// The record as the table holds it: texts, as every stored value.
struct Stored {
    std::string failures;
    std::string remaining;
    bool operator==(const Stored&) const = default;
};

// What one run of the app knows of the wait of one diary. Within a run it
// is what counts; the record only carries it to the next start.
struct Run {
    bool known = false;
    std::string diary;
    // The running time when it was last looked at: a clock that went back
    // belongs to another run.
    double seen_ms = 0;
    int failures = 0;
    // The running time from which a try may be made again.
    double free_at_ms = 0;
    // The record as this run last wrote or read it.
    std::optional<Stored> record;
};

Run& this_run() {
    static Run r;
    return r;
}

double now_ms() {
    return platform::Runtime::get().getTimer();
}

// The failures that bring the longest wait.
int failures_for_longest() {
    int n = k_free_tries;
    while (wait_after(n) < k_longest_wait_seconds)
        ++n;
    return n;
}

bool table_exists() {
    return core::db()
        .scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {k_table})
        .has_value();
}

bool ensure_table() {
    return core::db().exec(std::string("CREATE TABLE IF NOT EXISTS ") + k_table +
                           " (id INTEGER PRIMARY KEY, failures, remaining)");
}

std::optional<Stored> read_record() {
    const auto rows =
        core::db().query(std::string("SELECT failures, remaining FROM ") + k_table + " WHERE id = 1");
    if (rows.empty())
        return std::nullopt;
    const auto text = [&](const char* column) {
        auto it = rows[0].find(column);
        return it == rows[0].end() ? std::string() : it->second;
    };
    return Stored{text("failures"), text("remaining")};
}

struct Count {
    int failures = 0;
    double remaining = 0;
};

// A record as the app writes it: a whole count within its bounds and a
// time still to wait that the count can give. Anything else is damaged.
std::optional<Count> parse(const Stored& s) {
    const auto failures = core::to_number(s.failures);
    const auto remaining = core::to_number(s.remaining);
    if (!failures || !remaining || !std::isfinite(*failures) || !std::isfinite(*remaining))
        return std::nullopt;
    if (*failures < 0 || *failures > k_most_failures || std::floor(*failures) != *failures)
        return std::nullopt;
    const int n = static_cast<int>(*failures);
    if (*remaining < 0 || *remaining > wait_after(n))
        return std::nullopt;
    return Count{n, *remaining};
}

// Stores the count and the time still to wait, in whole seconds rounded
// up: a start never waits less than was left.
void write_record(Run& r) {
    const double left = std::max(0.0, (r.free_at_ms - now_ms()) / 1000);
    const Stored s{core::number_text(static_cast<long long>(r.failures)),
                   core::number_text(static_cast<long long>(std::ceil(left - 1e-9)))};
    if (r.record == s)
        return;
    if (!ensure_table() || !core::db().run(std::string("INSERT OR REPLACE INTO ") + k_table +
                                               " (id, failures, remaining) VALUES (1, ?, ?)",
                                           {s.failures, s.remaining})) {
        core::core_log("passcode wait: the count could not be stored");
        return;
    }
    r.record = s;
}

// The longest wait from now, with the count that gives it.
void longest_wait(Run& r) {
    r.failures = std::max(r.failures, failures_for_longest());
    r.free_at_ms = now_ms() + k_longest_wait_seconds * 1000;
    r.record.reset();
    write_record(r);
}

// The count of an earlier version's file, taken over once. Its time was the
// device's clock; it is read as it was meant, and a damaged file, which
// was only ever written after a wrong try, means the longest wait.
void take_over_file(Run& r) {
    const std::string path = platform::path_for_file(k_file, platform::Folder::Documents);
    if (!platform::file_exists(path))
        return;
    std::string text;
    const bool got = platform::read_file(k_file, platform::Folder::Documents, text).ok;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    auto failures = j.is_object() ? j.find("failures") : j.end();
    auto not_before = j.is_object() ? j.find("notBefore") : j.end();
    if (!got || !j.is_object() || failures == j.end() || !failures->is_number_integer() ||
        not_before == j.end() || !not_before->is_number() || !std::isfinite(not_before->get<double>())) {
        longest_wait(r);
    } else {
        r.failures = std::clamp(failures->get<int>(), 0, k_most_failures);
        const double left =
            std::clamp(not_before->get<double>() - core::now_seconds(), 0.0, wait_after(r.failures));
        r.free_at_ms = now_ms() + left * 1000;
        write_record(r);
    }
    // A file that stays is taken over again with the same count next time.
    if (r.record)
        (void)platform::remove_file(k_file, platform::Folder::Documents);
}

// The wait as this run knows it, for the diary open now.
Run& current() {
    Run& r = this_run();
    const std::string diary = core::database_path();
    const double now = now_ms();
    if (r.known && r.diary == diary && now >= r.seen_ms) {
        r.seen_ms = now;
        // The record must still be what this run wrote. One that went
        // missing, was damaged or was changed while wrong tries count
        // means the longest wait; without wrong tries it is written anew.
        if (r.record || r.failures > 0) {
            const std::optional<Stored> stored = read_record();
            if (stored != r.record) {
                if (r.failures > 0) {
                    longest_wait(r);
                } else {
                    r.record.reset();
                    write_record(r);
                }
            }
        }
        return r;
    }
    // A new start of the app (or another diary): the record tells.
    r = Run{};
    r.known = true;
    r.diary = diary;
    r.seen_ms = now;
    const bool had_table = table_exists();
    const std::optional<Stored> stored = had_table ? read_record() : std::nullopt;
    if (!stored) {
        if (had_table) {
            // The row is written with the table and never removed: a table
            // without it lost it to an edit.
            longest_wait(r);
            return r;
        }
        // The first start with a lock: the file of an earlier version,
        // or no wrong try, goes on record at once.
        take_over_file(r);
        if (!r.record)
            write_record(r);
        return r;
    }
    const std::optional<Count> count = parse(*stored);
    if (!count) {
        if (const auto readable = core::to_number(stored->failures); readable && *readable > 0)
            r.failures = static_cast<int>(std::min<double>(*readable, k_most_failures));
        longest_wait(r);
        return r;
    }
    r.failures = count->failures;
    // The time the app was not running does not count.
    r.free_at_ms = now + count->remaining * 1000;
    r.record = *stored;
    return r;
}

} // namespace

double wait_after(int failures) {
    if (failures < k_free_tries)
        return 0;
    const int doublings = std::min(failures - k_free_tries, 30);
    return std::min(k_longest_wait_seconds, k_first_wait_seconds * std::pow(2.0, doublings));
}

int failures() {
    return current().failures;
}

double remaining() {
    Run& r = current();
    const double left = std::max(0.0, (r.free_at_ms - now_ms()) / 1000);
    // The time still to wait goes on record as it runs down (and 0 once it
    // is over), so that a new start waits only what was left.
    if (r.failures > 0)
        write_record(r);
    return left;
}

double record_wrong() {
    Run& r = current();
    r.failures = std::min(r.failures + 1, k_most_failures);
    const double wait = wait_after(r.failures);
    r.free_at_ms = std::max(r.free_at_ms, now_ms() + wait * 1000);
    write_record(r);
    return wait;
}

void record_unlock() {
    Run& r = current();
    r.failures = 0;
    r.free_at_ms = 0;
    if (r.record)
        write_record(r);
}

void forget_run() {
    this_run() = Run{};
}

} // namespace users::passcode_wait
