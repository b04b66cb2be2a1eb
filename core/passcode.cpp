/*
 * The passcode rule and the country check.
 */
#include "core/passcode.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/shell_link.h"
#include "platform/device/profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace core {

namespace {

constexpr double k_lock_after_seconds = 60;
constexpr double k_lock_after_seconds_simulator = 5;

// The member states with the United Kingdom; the outermost regions; the
// overseas countries and territories; the associated territories.
constexpr std::array<std::string_view, 60> k_eu_codes{
    "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
    "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB", //
    "ME", "YT", "RE", "MF", "MQ", "GP", "GF",                                           //
    "PM", "GL", "BL", "SX", "AW", "CW", "WF", "PF", "NC", "TF", "AI", "BM", "IO", "VG",
    "KY", "FK", "MS", "PN", "SH", "GS", "TC", //
    "AX", "JE", "GG", "GI"};

} // namespace

bool shouldShowPasswordScreen(const std::string&) {
    return shouldShowPasswordScreen(shell_suspendTime(), shell_isSimulator());
}

bool shouldShowPasswordScreen(std::optional<double> suspendTime, bool isSimulator) {
    if (db_getvaluepref(0, core::keys::pw, "").empty())
        return false;
    if (!suspendTime)
        return true;
    const double threshold = isSimulator ? k_lock_after_seconds_simulator : k_lock_after_seconds;
    // Whole seconds, as the phone's clock counts them.
    const double away = std::floor(now_seconds()) - std::floor(*suspendTime);
    return away >= threshold;
}

bool isFromEU() {
    std::string code = platform::locale_country();
    if (code.empty())
        code = "00";
    code = code.substr(0, 2);
    if (shell_isDebug())
        return false;
    // The answer of the ad service's own check of the region could only come
    // after this function has returned and no caller would use it, so it is
    // not asked.
    return std::find(k_eu_codes.begin(), k_eu_codes.end(), code) != k_eu_codes.end();
}

bool hasInternet() {
    return true;
}

} // namespace core
