/*
 * The ad configuration record: decoding, defaults, cache and schedules.
 */
#include "ads/adconfig.h"

#include "ads/globals.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"

#include <cmath>

namespace ads {

using nlohmann::json;

namespace {

// The ranges within which the server's numbers are taken. The server
// gives no bounds of its own: these are what a sane value can be, and a
// value outside (a splash of days, a negative delay) takes the field's
// default.
struct Range {
    double low;
    double high;
};
bool within(double v, const Range& r) {
    return std::isfinite(v) && v >= r.low && v <= r.high;
}
constexpr Range k_splash_ms{0, 10000};
constexpr Range k_delay_ms{0, 60000};
constexpr Range k_percent{0, 100};
constexpr Range k_days{-36500, 36500};
constexpr Range k_interval_days{0, 36500};
constexpr Range k_banner_delay_s{0, 3600};
// Minutes between full-screen ads: "0" is none, and below 0 would mean an
// ad on every return to the calendar.
constexpr Range k_interstitial_minutes{0, 36500.0 * 24 * 60};
constexpr const char* k_interstitial_default = "600";
constexpr Range k_any_number{-1e9, 1e9};

// The cached defaults of the fields 1 to 27 (index 0 unused); fields 18 and
// 19 have none and stay absent.
const std::vector<std::optional<std::string>>& cached_defaults() {
    static const std::vector<std::optional<std::string>> d = {
        std::nullopt, "5", "90", "0",  "600",  "5",    "0",  "0",  "0",          "0",
        "0",          "0", "0",  "10", "3000", "3000", "20", "80", std::nullopt, std::nullopt,
        "-1",         "7", "14", "0",  "0",    "15",   "15", "1"};
    return d;
}

// A record split into fields; each field present or absent.
struct Record {
    std::vector<std::optional<std::string>> fields; // index 0 unused

    const std::optional<std::string>& at(std::size_t n) const {
        static const std::optional<std::string> none;
        return n < fields.size() ? fields[n] : none;
    }
    bool has(std::size_t n) const { return at(n).has_value(); }
    std::string text(std::size_t n) const { return at(n).value_or(""); }
    std::optional<double> number(std::size_t n) const { return has(n) ? text_number(*at(n)) : std::nullopt; }
    double number_or(std::size_t n, double fallback) const { return number(n).value_or(fallback); }
    // The number of a field when it lies within its sane range, else the
    // fallback: a server value can never stall or flood the app.
    double number_in(std::size_t n, const Range& range, double fallback) const {
        const std::optional<double> v = number(n);
        return v && within(*v, range) ? *v : fallback;
    }
    // A field kept as text (the cached delays): the text when it is a number
    // within its range, else the fallback.
    std::string text_in(std::size_t n, const Range& range, const char* fallback) const {
        const std::optional<double> v = number(n);
        return v && within(*v, range) ? text(n) : std::string(fallback);
    }
};

Record split(const std::string& text) {
    Record r;
    r.fields.push_back(std::nullopt);
    for (std::string& piece : core::decodeCommunication(text, "*"))
        r.fields.push_back(std::move(piece));
    return r;
}

// The record read at start, with the cached defaults filled in; a field that
// the defaults leave absent (18, 19, 28, 29) stays absent.
Record& start_record() {
    static Record r;
    return r;
}

bool ios() {
    return platform::is_ios();
}

std::optional<double> days_since_install() {
    std::optional<double> days = host().days_since_install();
    if (!days)
        return std::nullopt;
    return std::floor(*days);
}

// Field 19: the splash time, when the field decodes to a non-empty array.
std::optional<double> splash_from(const Record& r) {
    if (!r.has(19))
        return std::nullopt;
    json parsed = json::parse(r.text(19), nullptr, false);
    if (!parsed.is_array() || parsed.empty())
        return std::nullopt;
    const std::size_t index = (ios() || platform::is_simulator()) ? 0 : 1;
    if (index < parsed.size()) {
        if (std::optional<double> v = as_number(parsed[index]); v && within(*v, k_splash_ms))
            return *v;
    }
    return 3000.0;
}

std::optional<double> bidding_from(const Record& r) {
    if (!r.has(29))
        return std::nullopt;
    return r.number_in(29, k_any_number, 1);
}

// Rewrites a text as the text of its numeric value ("05" becomes "5").
std::string normalised(const std::string& text) {
    std::optional<double> v = text_number(text);
    return v ? number_text(*v) : text;
}

bool answer_valid(const Record& r) {
    for (std::size_t n = 1; n <= 5; ++n)
        if (!r.number(n))
            return false;
    return true;
}

} // namespace

namespace netDataManager {

void save(const std::string& text) {
    if (text.empty())
        return;
    // A cache that cannot be written leaves the record in memory only.
    (void)platform::write_file(k_netdata_file, platform::Folder::Documents, json::array({text}).dump());
}

std::string load() {
    std::string contents;
    if (!platform::file_exists(platform::path_for_file(k_netdata_file, platform::Folder::Documents)) ||
        !platform::read_file(k_netdata_file, platform::Folder::Documents, contents))
        return "";
    json parsed = json::parse(contents, nullptr, false);
    if (!parsed.is_array() || parsed.empty() || !parsed[0].is_string())
        return "";
    return parsed[0].get<std::string>();
}

} // namespace netDataManager

std::optional<json> choose_schedule_row(const std::string& field, std::optional<double> days) {
    json rows = json::parse(field, nullptr, false);
    if (rows.is_discarded() || !rows.is_array())
        return std::nullopt;
    if (!days || *days < 0)
        return std::nullopt;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const json& row = rows[i];
        if (!row.is_array() || row.size() < 3)
            continue;
        std::optional<double> limit = as_number(row[0]);
        std::optional<double> hours = as_number(row[1]);
        std::optional<double> enabled = as_number(row[2]);
        if (!limit || !hours || !enabled)
            continue;
        const bool last = i + 1 == rows.size();
        if ((*days < *limit || last) && *enabled > 0) {
            if (*hours < 0.5)
                return json("0");
            return json(*hours * 60);
        }
    }
    return std::nullopt;
}

namespace {

// Fields 18 to 27, read alike from a fresh answer and from the record of
// the start: the interstitial schedule, the splash time, the e-mail and
// location request days, the help button, the banner delay and the
// community count. A field that is missing or out of its range keeps
// what the globals hold, or takes its default.
void apply_fields_18_to_27(const Record& r, AdGlobals& g) {
    if (r.has(18)) {
        if (std::optional<json> chosen = choose_schedule_row(r.text(18), days_since_install())) {
            g.interstitial = *chosen;
            g.interstitial_from_schedule = true;
        }
    }
    if (std::optional<double> splash = splash_from(r))
        g.splashTime = *splash;
    g.emailRequestDays = r.number_in(20, k_days, 0);
    g.emailRequestDaysInterval = r.number_in(21, k_days, 7);
    g.locationRequestInterval = r.number_in(22, k_interval_days, 14);
    g.canShowHelpButton = r.number_in(24, k_any_number, 0);
    g.bannerDelay = r.number_in(ios() ? 25 : 26, k_banner_delay_s, 15);
    if (r.has(27))
        g.currCommCount = r.text(27);
}

} // namespace

void apply_cache_at_start() {
    Record r = split(netDataManager::load());
    const bool count_cached = r.has(27);
    const auto& defaults = cached_defaults();
    if (r.fields.size() < defaults.size())
        r.fields.resize(defaults.size());
    for (std::size_t n = 1; n < defaults.size(); ++n)
        if (!r.fields[n] && defaults[n])
            r.fields[n] = defaults[n];
    start_record() = r;

    AdGlobals& g = globals();
    g.interstitial_from_schedule = false;
    std::optional<json> chosen;
    if (r.has(18))
        chosen = choose_schedule_row(r.text(18), days_since_install());
    if (chosen) {
        g.interstitial = *chosen;
        g.interstitial_from_schedule = true;
    } else {
        g.interstitial = r.text_in(4, k_interstitial_minutes, k_interstitial_default);
    }
    g.splashTime = splash_from(r).value_or(3000);
    // Field 27 holds the count as text; without it the count is the number 1.
    g.currCommCount = count_cached ? json(r.text(27)) : json(1);
    g.interstitial2 = "0";
    if (std::optional<double> b = bidding_from(r))
        g.biddingIOSUnity = *b;

    g.usenetwork = r.text(1);
    g.adinterval = r.text(2);
    g.freeapps = r.text(3);
    g.intadtype = r.text(5);
    g.showcambridgeresearch = r.text(6);
    g.adid_banner = r.text(7);
    g.adid_interstitial = r.text(8);
    g.sendapplovinreport = r.text(9);
    g.themedownupload = r.text(10);
    g.premiumBannerNetwork = r.text(12);
    g.premiumInterstitialNetwork = r.text(13);
    g.interstitial_delay = r.text_in(ios() ? 14 : 15, k_delay_ms, "3000");
    g.bannerDelay = r.text_in(ios() ? 25 : 26, k_banner_delay_s, "15");
    g.premBannerMin = r.number_in(16, k_percent, 20);
    g.premBannerMax = r.number_in(17, k_percent, 80);
    g.emailRequestDays = r.number_in(20, k_days, -1);
    g.emailRequestDaysInterval = r.number_in(21, k_days, 7);
    g.locationRequestInterval = r.number_in(22, k_interval_days, 14);
    g.canShowHelpButton = r.number_in(24, k_any_number, 0);
}

bool apply_answer(const std::string& text) {
    Record r = split(text);
    if (!answer_valid(r))
        return false;
    netDataManager::save(text);

    AdGlobals& g = globals();
    auto or_default = [&](std::size_t n, const char* fallback) { return r.has(n) ? r.text(n) : fallback; };
    g.usenetwork = normalised(r.text(1));
    g.adinterval = normalised(r.text(2));
    g.freeapps = normalised(r.text(3));
    g.interstitial = normalised(r.text_in(4, k_interstitial_minutes, k_interstitial_default));
    g.interstitial_from_schedule = false;
    g.intadtype = normalised(r.text(5));
    g.showcambridgeresearch = or_default(6, "0");
    g.adid_banner = or_default(7, "0");
    g.adid_interstitial = or_default(8, "0");
    g.sendapplovinreport = or_default(9, "0");
    g.themedownupload = or_default(10, "0");
    g.premiumBannerNetwork = or_default(12, "0");
    g.premiumInterstitialNetwork = or_default(13, "10");
    g.interstitial_delay = r.number_in(ios() ? 14 : 15, k_delay_ms, 3000);
    g.premBannerMin = r.number_in(16, k_percent, 20);
    g.premBannerMax = r.number_in(17, k_percent, 80);

    apply_fields_18_to_27(r, g);
    if (!r.has(28)) {
        g.interstitial2 = "0";
    } else if (std::optional<json> chosen = choose_schedule_row(r.text(28), days_since_install())) {
        g.interstitial2 = *chosen;
    }
    if (std::optional<double> b = bidding_from(r))
        g.biddingIOSUnity = *b;

    g.disablebanner = g.usenetwork == "-1" ? "1" : "0";
    static const char* k_known[] = {"0", "1", "2", "3", "4", "5", "6", "7", "9", "-1"};
    bool known = false;
    for (const char* code : k_known)
        known = known || g.usenetwork == code;
    if (!known)
        g.usenetwork = "5";
    return true;
}

void apply_cache_again() {
    const Record& r = start_record();
    AdGlobals& g = globals();
    g.usenetwork = r.text(1);
    g.adinterval = r.text(2);
    g.freeapps = r.text(3);
    g.interstitial = r.text_in(4, k_interstitial_minutes, k_interstitial_default);
    g.interstitial_from_schedule = false;
    g.intadtype = r.text(5);
    g.showcambridgeresearch = r.text(6);
    g.sendapplovinreport = r.text(9);
    g.themedownupload = r.text(10);
    g.interstitial_delay = r.text_in(ios() ? 14 : 15, k_delay_ms, "3000");
    g.premBannerMin = r.number_in(16, k_percent, 20);
    g.premBannerMax = r.number_in(17, k_percent, 80);
    g.interstitial2 = "0";
    apply_fields_18_to_27(r, g);
    if (r.has(28)) {
        if (std::optional<json> chosen = choose_schedule_row(r.text(28), days_since_install()))
            g.interstitial2 = *chosen;
    }
    if (std::optional<double> b = bidding_from(r))
        g.biddingIOSUnity = *b;
    if (!g.interstitial_from_schedule && g.interstitial.is_string())
        g.interstitial = normalised(g.interstitial.get<std::string>());
}

bool interstitial_due() {
    if (settings().isDebug)
        return true;
    const double now = core::now_seconds();
    auto due = [&](const json& interval, const char* key) {
        if (interval.is_string() && interval.get<std::string>() == "0")
            return false;
        std::optional<double> minutes = as_number(interval);
        if (!minutes)
            return false;
        const double last = text_number(core::db_getvaluepref(0, key, "0")).value_or(0);
        return *minutes * 60 < now - last;
    };
    return due(globals().interstitial, core::keys::ri) || due(globals().interstitial2, core::keys::ri2);
}

} // namespace ads
