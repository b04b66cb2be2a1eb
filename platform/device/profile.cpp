/*
 * The device profiles the backends can run as, and the device information
 * read from them.
 */
#include "platform/device/profile.h"

#include "platform/ascii.h"
#include "platform/backends/launch.h"
#include "platform/device/settings.h"
#include "platform/runtime/runtime.h"
#include "platform/version.h"

#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

// Holds a fixed table of phone profiles and answers the app's questions about the device from a
// changeable copy of one of them. The current profile, the language override and the status bar
// mode each live in a function-local static, set through their setters and read afresh by each
// query. Language and country are both cut from the one tag that interface_language picks. The
// tracking status comes from the device settings and decides whether the advertising identifier is
// shown.
DeviceProfile make_profile(std::string name, std::string platform, std::string platform_name,
                           std::string model, std::string architecture, int w, int h, double safe_top,
                           bool back_key, std::string version, int api_level, bool fingerprint,
                           std::string ad_id) {
    DeviceProfile p;
    p.name = std::move(name);
    p.platform = std::move(platform);
    p.platformName = std::move(platform_name);
    p.model = std::move(model);
    p.architecture = std::move(architecture);
    p.pixelWidth = w;
    p.pixelHeight = h;
    p.safeAreaTopPx = safe_top;
    p.hasBackKey = back_key;
    p.platformVersion = std::move(version);
    p.androidApiLevel = api_level;
    p.hasFingerprint = fingerprint;
    // The service exists exactly when an identifier was given. This must be read before the next
    // line moves the text away.
    p.hasAdvertisingId = !ad_id.empty();
    p.advertisingId = std::move(ad_id);
    return p;
}

// Built on first use and never changed, so the pointers find_profile returns stay valid for the
// rest of the run.
const std::vector<DeviceProfile>& profiles() {
    static const std::vector<DeviceProfile> k_profiles = {
        make_profile("android", "android", "Android", "Pixel 5", "arm64-v8a", 1080, 2160, 0, true, "11", 30,
                     false, ""),
        make_profile("iphone", "ios", "iPhone OS", "iPhone13,2", "iPhone13,2", 1170, 2532, 141, false, "14.4",
                     0, true, "5B1D6E0C-3F2A-4C8B-9E47-21A6D8F0C3B9"),
        make_profile("iphone8", "ios", "iPhone OS", "iPhone10,4", "iPhone10,4", 750, 1334, 0, false, "13.7",
                     0, true, "9E0F4A21-7C3D-4B56-8A19-D2E5F6071B8C"),
        make_profile("ipad", "ios", "iPhone OS", "iPad7,5", "iPad7,5", 1536, 2048, 0, false, "14.4", 0, true,
                     "C47A2B19-05E8-4D3F-B6A1-8F92E0D4C5A7"),
    };
    return k_profiles;
}

std::string& language_override() {
    static std::string tag;
    return tag;
}

StatusBar& status_bar_mode() {
    static StatusBar mode = StatusBar::visible;
    return mode;
}

// "de_CH.UTF-8" -> "de-CH"; "C" and "POSIX" have no language.
std::string tag_from_posix_locale(std::string value) {
    // The modifier and the encoding are cut before the test for "C", so "C.UTF-8" also counts as
    // no language. "de_DE.UTF-8@euro" shrinks to "de_DE.UTF-8", then "de_DE", and ends as "de-DE".
    if (auto at = value.find('@'); at != std::string::npos)
        value.erase(at);
    if (auto dot = value.find('.'); dot != std::string::npos)
        value.erase(dot);
    if (value.empty() || value == "C" || value == "POSIX")
        return {};
    for (char& c : value)
        if (c == '_')
            c = '-';
    return value;
}

// Splits at either separator and keeps empty parts. The last part is always added, so even an
// empty tag gives one empty entry and the first element exists.
std::vector<std::string> subtags(const std::string& tag) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : tag) {
        if (c == '-' || c == '_') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Empty text fails, so an empty subtag never passes as a language or region. The characters are
// read as unsigned because the cctype functions are undefined for negative values other than EOF.
bool all_of(const std::string& s, int (*pred)(int)) {
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!pred(c))
            return false;
    return true;
}

} // namespace

// The match is exact, including case. The pointer leads into the shared table, so callers must not
// delete it.
const DeviceProfile* find_profile(const std::string& name) {
    for (const auto& p : profiles())
        if (p.name == name)
            return &p;
    return nullptr;
}

std::vector<std::string> profile_names() {
    std::vector<std::string> names;
    for (const auto& p : profiles())
        names.push_back(p.name);
    return names;
}

DeviceProfile& device() {
    // Starts as a copy of the table entry, so changes made through the returned reference do not
    // alter the table. The lookup is not checked for null: the table must keep an entry named
    // "android".
    static DeviceProfile current = *find_profile("android");
    return current;
}

// Assigns into the same object, so references already taken from device() stay valid and see the
// new profile.
void set_device(const DeviceProfile& profile) {
    device() = profile;
}

bool is_simulator() {
    return device().environment == "simulator";
}
bool is_android() {
    return device().platform == "android";
}
bool is_ios() {
    return device().platform == "ios";
}

std::string app_name() {
    return "Pelun X";
}
std::string app_version() {
    return application_version;
}

int android_api_level() {
    return is_android() ? device().androidApiLevel : 0;
}

// The first source that is not empty wins. Only $LANG is converted; an override or a launch option
// is returned as written, so it may hold an underscore, which subtags also splits at. With LANG
// set to "C" the result is empty.
std::string interface_language() {
    if (!language_override().empty())
        return language_override();
    if (!launch_options().lang.empty())
        return launch_options().lang;
    if (const char* lang = std::getenv("LANG"); lang && *lang)
        return tag_from_posix_locale(lang);
    return {};
}

void set_interface_language(const std::string& tag) {
    language_override() = tag;
}

std::string locale_language() {
    auto parts = subtags(interface_language());
    // A first part that is empty or holds anything but letters gives no language; "DE-ch" gives
    // "de".
    if (parts.empty() || !all_of(parts[0], [](int c) { return std::isalpha(c); }))
        return {};
    return ascii_lower(parts[0]);
}

std::string locale_country() {
    auto parts = subtags(interface_language());
    // The region is the first later subtag of two letters or three digits
    // ("zh-Hant-TW" gives "TW", "es-419" gives "419").
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // The search skips the first part, or the language "de" in "de-ch" would be taken for the
        // region. There "ch" matches and is returned as "CH". In "zh-Hant-TW" the four-letter
        // "Hant" fits neither test and is passed over.
        const std::string& p = parts[i];
        if (p.size() == 2 && all_of(p, [](int c) { return std::isalpha(c); })) {
            std::string region = p;
            for (char& c : region)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return region;
        }
        if (p.size() == 3 && all_of(p, [](int c) { return std::isdigit(c); }))
            return p;
    }
    return {};
}

void set_status_bar(StatusBar mode) {
    status_bar_mode() = mode;
}
StatusBar status_bar() {
    return status_bar_mode();
}

std::string tracking_status() {
    if (!is_ios())
        return {};
    Json stored = device_setting("trackingStatus");
    if (stored.is_string()) {
        std::string s = stored.get<std::string>();
        // Any other stored text is treated as if no choice had been made, so a request can still
        // settle it.
        if (s == "authorized" || s == "denied" || s == "restricted" || s == "notDetermined")
            return s;
    }
    return "notDetermined";
}

AdvertisingInfo advertising_info() {
    AdvertisingInfo info;
    const DeviceProfile& dev = device();
    // Off iOS the result keeps its defaults, with an empty identifier. On the "iphone" profile
    // with tracking denied the service is available but reports the identifier made of zeros.
    info.available = is_ios() && dev.hasAdvertisingId;
    if (!info.available)
        return info;
    info.trackingEnabled = tracking_status() == "authorized";
    info.id = info.trackingEnabled ? dev.advertisingId : "00000000-0000-0000-0000-000000000000";
    return info;
}

bool request_tracking_authorization(std::function<void(const std::string& status)> answer) {
    if (!is_ios())
        return false;
    Runtime::get().perform_with_delay(0, [answer = std::move(answer)](const Event&) {
        // The status is read when the timer fires, not when the request is made. If two requests
        // are queued, the first stores the owner's answer and the second reports that stored
        // status without asking again.
        std::string status = tracking_status();
        if (status == "notDetermined") {
            Json given = device_setting("trackingAnswer");
            // Refusal is the starting point, and "notDetermined" is not accepted as an answer, so
            // a request always ends in a settled status. It is stored before the callback runs, so
            // advertising_info called from there already follows the new choice.
            status = "denied";
            if (given.is_string()) {
                std::string s = given.get<std::string>();
                if (s == "authorized" || s == "denied" || s == "restricted")
                    status = s;
            }
            // The answer holds for this run; the stand-in's file only keeps it for the next.
            (void)store_device_setting("trackingStatus", status);
        }
        if (answer)
            answer(status);
    });
    return true;
}

} // namespace platform
