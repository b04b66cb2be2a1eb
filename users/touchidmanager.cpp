/*
 * The fingerprint service module.
 */
#include "users/touchidmanager.h"

#include "app/state.h"
#include "platform/ascii.h"
#include "platform/device/fingerprint.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace users::touchIDManager {

namespace {

// Whether the service was taken; unset until the module is first used.
std::optional<bool>& taken() {
    static std::optional<bool> service;
    return service;
}

// Decides once and keeps the answer until reset(). An unset value means not yet asked, which
// differs from a stored false. The conditions run from left to right, so the platform is asked for
// the service only when all the build checks have passed.
bool has_service() {
    if (!taken()) {
        const app::RunState& s = app::state();
        taken() = platform::is_ios() && !s.isSimulator && !s.isXcode && !s.isDesktop && !s.isHTML5 &&
                  platform::has_fingerprint_service();
    }
    return *taken();
}

} // namespace

// Splits the identifier into its leading letters and its first number, then compares that number
// with the family's lowest model. "iPhone9,3" becomes "iphone" and 9.3, which reaches 6.1, so the
// answer is true; "iPhone5,2" gives 5.2 and false.
bool model_has_sensor(const std::string& identifier) {
    std::string id = identifier;
    // The comma becomes a point so that both parts can be read as one decimal number.
    for (auto& c : id)
        if (c == ',')
            c = '.';
    std::size_t i = 0;
    while (i < id.size() && std::isalpha(static_cast<unsigned char>(id[i])))
        ++i;
    const std::string family = platform::ascii_lower(id.substr(0, i));
    // The first number in the text: digits with an optional point and more digits.
    std::size_t start = id.find_first_of("0123456789");
    // Text without leading letters, or without a digit, names no known model.
    if (family.empty() || start == std::string::npos)
        return false;
    std::size_t end = start;
    while (end < id.size() && std::isdigit(static_cast<unsigned char>(id[end])))
        ++end;
    // The point is taken in only when a digit follows: "iPad6," yields 6.
    if (end + 1 < id.size() && id[end] == '.' && std::isdigit(static_cast<unsigned char>(id[end + 1]))) {
        ++end;
        while (end < id.size() && std::isdigit(static_cast<unsigned char>(id[end])))
            ++end;
    }
    const double number = std::strtod(id.substr(start, end - start).c_str(), nullptr);
    if (family == "ipad")
        return number >= 4.7;
    if (family == "iphone")
        return number >= 6.1;
    // Any other family is refused, whatever its number.
    return false;
}

bool supportsTouchLogin() {
    const bool simulator = app::state().isSimulator;
    if (!has_service() && !simulator)
        return false;
    // In the simulator the model is not looked at; off iOS the simulator alone gets a yes.
    if (platform::is_ios())
        return simulator || model_has_sensor(platform::device().architecture);
    return simulator;
}

void touchLogin(Callback callback) {
    // Wraps the callback so that an empty one is harmless. The later lambdas hold copies of this
    // wrapper, because they can run after touchLogin() has returned.
    auto answer = [callback = std::move(callback)](bool success, const std::string& response) {
        if (callback)
            callback(success, response);
    };
    // Must come before the service test: has_service() is false in the simulator and would give
    // the "not supported" answer instead.
    if (app::state().isSimulator) {
        platform::Runtime::get().perform_with_delay(
            1000, [answer](const platform::Event&) { answer(false, "enter password"); });
        return;
    }
    if (!has_service()) {
        answer(false, "Touch ID is not supported");
        return;
    }
    // Known texts are passed on as they are, and anything else becomes "Unknown response", so
    // callers meet a fixed set of answers.
    const bool shown = platform::fingerprint_prompt(k_reason, [answer](const std::optional<std::string>& r) {
        if (!r)
            answer(false, "No response");
        else if (*r == "success")
            answer(true, "success");
        else if (*r == "failed" || *r == "Does not support touch id" || *r == "enter password")
            answer(false, *r);
        else
            answer(false, "Unknown response");
    });
    // A service that would not show its prompt still owes its one answer.
    if (!shown)
        answer(false, "Touch ID is not supported");
}

void reset() {
    taken().reset();
}

} // namespace users::touchIDManager
