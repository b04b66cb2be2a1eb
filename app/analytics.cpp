/*
 * The analytics clients: the Measurement Protocol client, the Firebase and
 * Amplitude managers over their SDKs, and the activity pings to the app's
 * server. See analytics.h.
 */
#include "app/analytics.h"

#include "app/state.h"
#include "core/keys.h"

#include <cstdlib>

#include "core/db.h"
#include "core/jsonstore.h"
#include "core/value.h"
#include "platform/device/profile.h"
#include "platform/net/http.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/analytics.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace app {

namespace {

using nlohmann::json;

// Fills the buffer from the system's secure random source: getrandom, else
// /dev/urandom, else the standard library's random device (which reads the
// same sources).
void secure_random_bytes(unsigned char* out, std::size_t n) {
    // This counts the bytes filled so far across the three sources, so each later source fills
    // only what the earlier ones left.
    std::size_t got = 0;
    while (got < n) {
        // getrandom may deliver fewer bytes than asked, which is why it runs in a loop. A call
        // interrupted by a signal is repeated; another error, or no bytes at all, leaves the rest
        // to the next source.
        const ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        break;
    }
    if (got < n) {
        // The smart pointer closes the file on leaving the block, and does not call fclose when
        // the open failed and the pointer is null.
        std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen("/dev/urandom", "rb"), &std::fclose);
        if (f)
            got += std::fread(out + got, 1, n - got, f.get());
    }
    if (got < n) {
        std::random_device rd;
        for (; got < n; ++got)
            out[got] = static_cast<unsigned char>(rd());
    }
}

// The text form of a hit value: texts as they are, numbers in the app's
// decimal form.
std::string value_text(const json& v) {
    if (v.is_string())
        return v.get<std::string>();
    // Integers must be tested before numbers in general, because is_number is true for them too
    // and they would then pass through a double.
    if (v.is_number_integer())
        return core::number_text(v.get<long long>());
    if (v.is_number())
        return core::number_text(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    // Objects, arrays and null are written as compact JSON. Bytes that are not valid UTF-8 are
    // replaced, where the default handler would throw.
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A field counts as present unless it is missing or null (0 and the empty
// text are present).
const json* field(const json& record, const char* key) {
    // A record that is not an object counts as having no fields, so an event logged with null
    // still gets the defaults. The returned pointer refers into the record and is valid only as
    // long as that record is unchanged.
    if (!record.is_object())
        return nullptr;
    auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A name keeps its first place in the list and takes its last value, so the order of the calls in
// build_hit decides which source wins.
void put(HitParams& params, const std::string& name, std::string value) {
    for (auto& [n, v] : params) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    params.emplace_back(name, std::move(value));
}

bool is_simulator() {
    return platform::is_simulator();
}

// The builds on which the vendors' plugins do not exist: an x86_64 build
// outside the simulator, and desktop and web platforms.
bool plugins_unavailable() {
    const auto& dev = platform::device();
    const bool xcode = dev.architecture == "x86_64" && !platform::is_simulator();
    const bool desktop = dev.platform == "macos" || dev.platform == "win32";
    const bool html5 = dev.platform == "html5";
    return xcode || desktop || html5;
}

// The dates and intervals in this file are measured with the runtime's clock, not with a direct
// system call.
double now_epoch() {
    return platform::Runtime::get().clock().epoch_seconds();
}

// The two clients held by pointer need arguments to be built and are null until their create or
// load function runs. The other two exist from the start but send nothing to their SDK before
// init.
struct ClientState {
    std::unique_ptr<GoogleAnalytics> google;
    FirebaseAnalyticsManager firebase;
    AmplitudeManager amplitude;
    std::unique_ptr<PlxAnalyticsManager> plx;
};

ClientState& clients() {
    static ClientState s;
    return s;
}

} // namespace

// ---- Measurement Protocol client -----------------------------------------------------

std::string make_client_id() {
    static constexpr char k_alphabet[] = "ABCDEF123456789";
    // sizeof counts the closing zero of the text as well, hence the minus one.
    static constexpr unsigned k_count = sizeof k_alphabet - 1; // 15
    // The text starts as 36 dashes, so the four separator places need only be skipped and the
    // other 32 are drawn.
    std::string id(36, '-');
    std::size_t pos = 0;
    std::array<unsigned char, 64> pool{};
    // Starting at the pool's end makes the first pass fill it. The 64 bytes usually suffice for 32
    // characters, and the pool is filled again if too many are rejected.
    std::size_t used = pool.size();
    while (pos < id.size()) {
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            ++pos;
            continue;
        }
        if (used == pool.size()) {
            secure_random_bytes(pool.data(), pool.size());
            used = 0;
        }
        const unsigned byte = pool[used++];
        // 240 is the largest multiple of 15 below 256; larger bytes are
        // drawn again so that every character is equally likely.
        if (byte >= 240)
            continue;
        // For example, byte 47 gives 47 % 15 = 2 and so "C", and byte 239, the largest accepted,
        // gives 14 and so "9".
        id[pos++] = k_alphabet[byte % k_count];
    }
    return id;
}

// The file holds a JSON array with the id as its first element. Parsing is set not to throw, so an
// empty or damaged file fails the checks below and is replaced by one with a new id. Changing this
// form would give existing installations new ids.
std::string load_or_make_client_id() {
    const json list = json::parse(core::jsonHandler::loadFile(k_ga_client_file), nullptr, false);
    if (list.is_array() && !list.empty() && list[0].is_string() && !list[0].get<std::string>().empty())
        return list[0].get<std::string>();
    const std::string cid = make_client_id();
    core::jsonHandler::saveData(json::array({cid}), k_ga_client_file);
    return cid;
}

// Letters, digits and the underscore pass through; every other byte is encoded, even "-" and ".".
// A space becomes "%20", and a two-byte UTF-8 "é" becomes "%c3%a9".
std::string percent_encode(std::string_view text) {
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // The byte must be unsigned: a negative char would give an index outside the table of hex
    // digits.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += k_hex[c >> 4];
            out += k_hex[c & 15];
        }
    }
    return out;
}

// Only the values are encoded, so the names must already be fit for a URL. The pairs keep the
// order of the list, as in "v=1&t=event".
std::string build_query(const HitParams& params) {
    std::string q;
    for (const auto& [name, value] : params) {
        if (!q.empty())
            q += '&';
        q += name + "=" + percent_encode(value);
    }
    return q;
}

GoogleAnalytics::GoogleAnalytics(Settings settings, std::string cid)
    : m_settings(std::move(settings)), m_cid(std::move(cid)) {
    // Screen size and language are read once here and repeated in each hit, so a later change of
    // language shows only after the client is created again.
    const auto& dev = platform::device();
    m_sr = std::to_string(dev.pixelWidth) + "x" + std::to_string(dev.pixelHeight);
    m_ul = platform::interface_language();
}

// The hit is a list filled through put, so a later entry of the same name replaces the earlier
// one. The method sends nothing and leaves the cache buster to logEvent.
HitParams GoogleAnalytics::build_hit(const json& p) const {
    HitParams h;
    put(h, "v", core::number_text(m_settings.v));
    put(h, "tid", m_settings.tid);
    put(h, "cid", m_cid);
    put(h, "aid", m_settings.aid);
    if (!m_uid.empty())
        put(h, "uid", m_uid);

    const json* hit_type = field(p, "hitType");
    // The hit type and the action have defaults, while a missing category is left out of the hit
    // altogether.
    put(h, "t", hit_type ? value_text(*hit_type) : "event");
    if (const json* v = field(p, "category"))
        put(h, "ec", value_text(*v));
    const json* action = field(p, "action");
    put(h, "ea", action ? value_text(*action) : "action");

    put(h, "sr", m_sr);
    put(h, "ul", m_ul);
    put(h, "an", m_settings.appname);
    put(h, "av", m_settings.version);

    // The left name is the caller's field and the right one the protocol's parameter. Because
    // field accepts 0, a value of 0 is sent as "ev=0" and not dropped.
    for (auto [from, to] : {std::pair{"label", "el"}, std::pair{"value", "ev"}, std::pair{"screen", "cd"},
                            std::pair{"sc", "sc"}, std::pair{"exd", "exd"}}) {
        if (const json* v = field(p, from))
            put(h, to, value_text(*v));
    }

    if (platform::is_android())
        put(h, "cd1", "Android");
    else if (platform::is_ios())
        put(h, "cd1", "iOS");

    if (const json* reminders = field(p, "reminders")) {
        for (auto [from, to] :
             {std::pair{"period", "cd2"}, std::pair{"ovulation", "cd3"}, std::pair{"pill", "cd4"}}) {
            if (const json* v = field(*reminders, from))
                put(h, to, value_text(*v));
        }
    }

    // Only the presence of the field counts: whatever it holds, "true" is sent. As this runs after
    // the platform and the reminders, a customDimension2 replaces the period value already stored
    // as cd2.
    for (int n = 1; n <= 16; ++n) {
        if (field(p, ("customDimension" + std::to_string(n)).c_str()))
            put(h, "cd" + std::to_string(n), "true");
    }

    // The callback may be unset, and its answer may be a number or a text. If neither yields a
    // finite number, cd17 is left out.
    if (first_start_time) {
        const json fst = first_start_time();
        std::optional<double> start;
        if (fst.is_number())
            start = fst.get<double>();
        else if (fst.is_string())
            start = core::to_number(fst.get<std::string>());
        if (start && std::isfinite(*start)) {
            // This counts full periods of 86400 seconds, not calendar days. A start at 1700000000
            // and a present of 1700200000 give 200000 / 86400 = 2.31 and so 2. A start in the
            // future gives a negative count.
            const double days = std::floor((std::floor(now_epoch()) - *start) / 86400);
            put(h, "cd17", core::number_text(days));
        }
    }
    return h;
}

void GoogleAnalytics::logEvent(const json& p) {
    HitParams hit = build_hit(p);
    // In the simulator the finished hit is printed and nothing is sent. The printed form lacks the
    // cache buster, which is added below.
    if (is_simulator()) {
        json record = json::object();
        for (const auto& [name, value] : hit)
            record[name] = value;
        console_print({"Google Analytics: " + record.dump(-1, ' ', false, json::error_handler_t::replace)});
        return;
    }
    // The cache buster; it needs no secure source.
    static std::mt19937 generator{std::random_device{}()};
    put(hit, "z", std::to_string(std::uniform_int_distribution<int>(1000, 100000)(generator)));

    platform::network::RequestParams params;
    params.timeout = k_ga_timeout_seconds;
    platform::network::NetworkListener listener;
    // The presence of "skiplistener" alone decides, so even the value false sends the request
    // without a listener.
    if (!field(p, "skiplistener"))
        listener = [](const platform::Event&) {}; // the answer is never used
    platform::network::request(collect_url + "?" + build_query(hit), "GET", std::move(listener),
                               std::move(params));
}

GoogleAnalytics& create_googleAnalytics(const std::string& tid, double v, const std::string& domain,
                                        const std::string& appname, const std::string& version,
                                        const std::string& aid) {
    auto& s = clients();
    // A second call destroys the earlier client, so references and pointers obtained before it
    // must not be used any more.
    s.google = std::make_unique<GoogleAnalytics>(
        GoogleAnalytics::Settings{tid, v, domain, appname, version, aid}, load_or_make_client_id());
    // The collect endpoint is a setting: test runs point it at a local server.
    if (const char* url = std::getenv("PELUN_ANALYTICS_URL"); url && *url)
        s.google->collect_url = url;
    // The services record holds a plain pointer and does not own the client. It is set anew with
    // each creation so that it never points to the replaced one.
    core::services().googleAnalytics = s.google.get();
    return *s.google;
}

GoogleAnalytics* googleAnalytics() {
    // The result is null before create_googleAnalytics has run and again after
    // reset_analytics_clients.
    return clients().google.get();
}

// ---- Firebase -------------------------------------------------------------------------

std::string analytics_platform_name() {
    const std::string& name = platform::device().platform;
    return name.empty() ? "unknown" : name;
}

void FirebaseAnalyticsManager::init() {
    // The manager registers itself before the check, so callers reach an object even where the
    // plugin is absent; its logEvent then does nothing.
    core::services().firebaseAnalyticsManager = this;
    if (plugins_unavailable())
        return;
    platform::sdk::firebase_analytics().init();
    m_initialised = true;
}

void FirebaseAnalyticsManager::logEvent(const std::string& name, const json& params) {
    if (plugins_unavailable() || !m_initialised || name.empty())
        return;
    // The record is a copy, so the caller's data stays as it was. Parameters that are not an
    // object are replaced by an empty one, and a "platform" field from the caller is overwritten.
    json record = params.is_object() ? params : json::object();
    record["platform"] = analytics_platform_name();
    if (is_simulator()) {
        console_print({name, record});
        return;
    }
    platform::sdk::firebase_analytics().logEvent(name, record);
}

FirebaseAnalyticsManager& firebaseAnalyticsManager() {
    return clients().firebase;
}

// ---- Amplitude ------------------------------------------------------------------------

void AmplitudeManager::init(BuildKind build) {
    core::services().amplitudeManager = this;
    // The manager is registered even when switched off. m_init_ran blocks a second run whatever
    // the outcome of the first, while m_started below tells that the SDK was really started.
    if (m_enabled == Switch::off || m_init_ran)
        return;
    m_init_ran = true;
    if (plugins_unavailable()) {
        console_print({"unable to require amplitude"});
        return;
    }
    // The simulator uses the debug key even in a release build, which keeps its events apart from
    // those under the other key.
    const bool debug_key = build == BuildKind::debug || is_simulator();
    platform::sdk::amplitude().init(debug_key ? k_amplitude_debug_key : k_amplitude_key, [](const json&) {});
    m_started = true;
}

void AmplitudeManager::logEvent(const std::string& name, const json& params) {
    // The SDK gets the parameters as JSON text, with null written as "{}".
    const std::string text =
        (params.is_null() ? json::object() : params).dump(-1, ' ', false, json::error_handler_t::replace);
    if (is_simulator()) {
        console_print({name, text});
        return;
    }
    // The simulator has returned above, so this check concerns devices only: events logged before
    // init has started the SDK are dropped and not kept for later.
    if (m_started)
        platform::sdk::amplitude().logEvent(name, text);
}

AmplitudeManager& amplitudeManager() {
    return clients().amplitude;
}

// ---- Fabric ---------------------------------------------------------------------------

FabricManager::FabricManager() : m_usable(platform::is_ios() && !is_simulator() && !plugins_unavailable()) {}

void FabricManager::init(BuildKind build, const std::string& appversion) {
    // Whether the SDK can be used is settled once in the constructor. A second init is ignored, so
    // the version of the first call stays.
    if (!m_usable || m_init_ran)
        return;
    m_init_ran = true;
    auto& fabric = platform::sdk::fabric();
    fabric.init(build == BuildKind::debug ? platform::sdk::DebugMode::on : platform::sdk::DebugMode::off);
    fabric.setStringValue("version", appversion);
}

void FabricManager::addLog(const std::string& text) {
    if (m_usable)
        platform::sdk::fabric().addLog(text);
}

FabricManager& fabricManager() {
    static FabricManager manager;
    return manager;
}

// ---- GameAnalytics ----------------------------------------------------------------------

GameAnalyticsManager::GameAnalyticsManager(const std::string& appversion) {
    // The simulator is tested first because it may also report itself as Android or iOS and would
    // then take the real keys.
    if (is_simulator()) {
        m_key = k_gameanalytics_placeholder_key;
        m_secret = k_gameanalytics_placeholder_secret;
    } else if (platform::is_android()) {
        m_key = k_gameanalytics_android_key;
        m_secret = k_gameanalytics_android_secret;
    } else if (platform::is_ios()) {
        m_key = k_gameanalytics_ios_key;
        m_secret = k_gameanalytics_ios_secret;
    }
    // An empty key marks a platform without support. The methods below then print their call to
    // the console in place of calling the SDK.
    m_supported = !m_key.empty();
    // The build is configured in the constructor, so it is always set before init can start the
    // SDK.
    if (m_supported)
        platform::sdk::game_analytics().configureBuild(appversion);
    else
        log_call("configureBuild Non supported platform");
}

void GameAnalyticsManager::log_call(const std::string& what) {
    console_print({"---gameanalytics---"});
    console_print({what});
    console_print({"------------------"});
}

void GameAnalyticsManager::init() {
    if (m_supported)
        platform::sdk::game_analytics().initialize(m_key, m_secret);
    else
        log_call("initialize");
    // This is also set on an unsupported platform, so that the later calls pass their first check
    // and are printed.
    m_initialised = true;
}

// A call before init is ignored and not remembered, so the switch has to be set again afterwards.
// The same holds for disable.
void GameAnalyticsManager::enable() {
    if (!m_initialised)
        return;
    if (m_supported)
        platform::sdk::game_analytics().setEnabledEventSubmission(platform::sdk::Submission::enabled);
    else
        log_call("setEnabledEventSubmission true");
}

void GameAnalyticsManager::disable() {
    if (!m_initialised)
        return;
    if (m_supported)
        platform::sdk::game_analytics().setEnabledEventSubmission(platform::sdk::Submission::disabled);
    else
        log_call("setEnabledEventSubmission false");
}

void GameAnalyticsManager::logEvent(const std::optional<DesignEvent>& record) {
    // An absent record is a valid input and simply logs nothing.
    if (!m_initialised || !record)
        return;
    if (m_supported)
        platform::sdk::game_analytics().addDesignEvent(record->event, record->value);
    else
        log_call("addDesignEvent " + record->event + " " + core::number_text(record->value));
}

GameAnalyticsManager& gameanalyticsManager() {
    // The manager is built at the first call and takes the version from the app state at that
    // moment. The state must be filled before then, as a later change does not reach it.
    static GameAnalyticsManager manager(state().appversion);
    return manager;
}

// ---- Activity pings -------------------------------------------------------------------

PlxAnalyticsManager::PlxAnalyticsManager(std::function<bool()> isFromEU) {
    std::string country = platform::locale_country();
    if (country.empty())
        country = "00";
    country = country.substr(0, 2);
    if (country == "US")
        m_locale = "us";
    else if (country == "GB")
        m_locale = "gb";
    else if (country == "DE")
        m_locale = "de";
    else
        m_locale = isFromEU && isFromEU() ? "eu" : "other";
}

void PlxAnalyticsManager::send(const char* path, std::vector<std::pair<std::string, std::string>> headers) {
    // In the simulator the schedule moves on, but nothing is sent.
    if (is_simulator())
        return;
    platform::network::RequestParams params;
    params.headers = std::move(headers);
    params.body = "data=null";
    // The answer is only printed, with -1 standing for a missing status. Nothing is sent again on
    // failure, and the callers have already stored the date.
    platform::network::request(
        platform::network::server_base_url() + path, "POST",
        [](const platform::Event& e) {
            console_print({"activity ping", e.data.value("status", -1), e.text("response")});
        },
        std::move(params));
}

void PlxAnalyticsManager::recordMAU() {
    // The month is that of the device's local time, so the turn of the month follows the user's
    // clock.
    const platform::LocalTime today = platform::local_time(now_epoch());
    char month[3];
    std::snprintf(month, sizeof month, "%02d", today.month);

    // The stored text has the form "2024-03", and the default "0" means that no ping was ever
    // recorded.
    const std::string stored = core::db_getvaluepref(0, core::keys::recmau, "0");
    bool due = stored == "0";
    if (!due) {
        const auto year = core::to_number(stored.substr(0, 4));
        // The month starts after the dash at position 5. The length is checked first because
        // substr throws when the start lies beyond the end of the text.
        const auto mon = core::to_number(stored.size() > 5 ? stored.substr(5) : std::string());
        // A stored value that reads as no month at all counts as never.
        if (!year || !mon)
            due = true;
        else
            due = today.year > *year || (today.year == *year && today.month > *mon);
    }
    if (!due)
        return;
    // Stored before the request: a failed ping waits for the next month.
    core::bookkeeping(core::db_insertpref(0, core::keys::recmau, std::to_string(today.year) + "-" + month));
    // The year is compared before the month, so "2024-12" is followed by a ping in January 2025
    // although 1 is less than 12. A clock set back to an earlier month sends nothing.
    send(k_mau_path,
         {{"Content-Type", "text/plain"}, {"locale", m_locale}, {"plat", analytics_platform_name()}});
}

void PlxAnalyticsManager::recordLocationPermission(std::optional<LocationPermissionInfo> info) {
    const long long now = static_cast<long long>(std::floor(now_epoch()));
    const std::string stored = core::db_getvaluepref(0, core::keys::recdau, "0");
    bool due = stored == "0";
    if (!due) {
        const auto last = core::to_number(stored);
        // A full 86400 seconds must have passed, whatever the calendar day. After a ping at
        // 1700000000 a call at 1700080000 is too early, and one at 1700086400 is due. A stored
        // text that is not a number counts as never.
        due = !last || static_cast<double>(now) - *last >= 86400;
    }
    if (!due)
        return;
    // The time is stored before the request, so a failed ping is not repeated until the next one
    // is due.
    core::bookkeeping(core::db_insertpref(0, core::keys::recdau, now));
    // Missing information is reported as no permission, that is, as "0".
    const bool permission = info && info->hasPermission;
    send(k_dau_path, {{"Content-Type", "text/plain"},
                      {"locale", m_locale},
                      {"locperm", permission ? "1" : "0"},
                      {"plat", analytics_platform_name()}});
}

PlxAnalyticsManager& load_plxAnalyticsManager(std::function<bool()> isFromEU) {
    auto& s = clients();
    // A repeated call replaces the earlier manager and determines the locale afresh; references to
    // the old one end here.
    s.plx = std::make_unique<PlxAnalyticsManager>(std::move(isFromEU));
    return *s.plx;
}

PlxAnalyticsManager* plxAnalyticsManager() {
    // The result is null until load_plxAnalyticsManager has run, so callers must check it.
    return clients().plx.get();
}

// The Google and ping clients are destroyed, while the Firebase and Amplitude managers are reset
// in place and keep their addresses. The Fabric and GameAnalytics managers live in statics of
// their own and keep their state.
void reset_analytics_clients() {
    auto& s = clients();
    s.google.reset();
    s.plx.reset();
    s.firebase = FirebaseAnalyticsManager{};
    s.amplitude = AmplitudeManager{};
    // The whole services record returns to its defaults, which also clears the plain pointer to
    // the Google client destroyed above.
    core::services() = core::Services{};
}

} // namespace app
