/*
 * The wait between wrong passcodes, kept in "passcode-wait.json".
 */
#include "users/passcode_wait.h"

#include "core/state.h"
#include "platform/device/files.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace users::passcode_wait {

namespace {

struct Count {
    int failures = 0;
    double not_before = 0;
};

// A missing or damaged file counts as no wrong try: the lock itself never
// depends on the file, only the wait does.
Count load() {
    if (!platform::file_exists(platform::path_for_file(k_file, platform::Folder::Documents)))
        return {};
    std::string text;
    if (!platform::read_file(k_file, platform::Folder::Documents, text).ok)
        return {};
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object())
        return {};
    Count c;
    if (auto it = j.find("failures"); it != j.end() && it->is_number_integer())
        c.failures = std::max(0, it->get<int>());
    if (auto it = j.find("notBefore"); it != j.end() && it->is_number() && std::isfinite(it->get<double>()))
        c.not_before = it->get<double>();
    return c;
}

void save(const Count& c) {
    const nlohmann::json j{{"failures", c.failures}, {"notBefore", c.not_before}};
    if (!platform::write_file(k_file, platform::Folder::Documents, j.dump()).ok)
        core::core_log("passcode wait: the count could not be stored");
}

} // namespace

double wait_after(int failures) {
    if (failures < k_free_tries)
        return 0;
    const int doublings = std::min(failures - k_free_tries, 30);
    return std::min(k_longest_wait_seconds, k_first_wait_seconds * std::pow(2.0, doublings));
}

int failures() {
    return load().failures;
}

double remaining(double now) {
    const Count c = load();
    const double left = c.not_before - now;
    if (!(left > 0))
        return 0;
    return std::min(left, wait_after(c.failures));
}

double record_wrong(double now) {
    Count c = load();
    c.failures = std::min(c.failures + 1, 1000);
    const double wait = wait_after(c.failures);
    c.not_before = now + wait;
    save(c);
    return wait;
}

void record_unlock() {
    const Count c = load();
    if (c.failures == 0 && c.not_before == 0)
        return;
    save(Count{});
}

} // namespace users::passcode_wait
