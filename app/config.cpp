/*
 * The server configuration `plxconfig`: defaults, the cache file, the
 * request to the app's server and the merge of its answer. See config.h for
 * the rules; this file keeps every JSON value at arm's length and turns it
 * into a typed field only after checking its type.
 */
#include "app/config.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/value.h"
#include "platform/device/files.h"
#include "platform/net/http.h"
#include "platform/sdk/crash_reporters.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace app {

namespace {

using nlohmann::json;

// The app's blog site, which holds the list of business partners.
constexpr const char* k_blog_site = "https://blog.pelun.example";

// Shared by the three consent records that default_plxconfig builds, so a change here alters all
// of them.
const char* const k_default_header =
    "By tapping \"I agree\" you consent to the processing of your personal data as described. You can "
    "withdraw this consent at any time with effect for the future, for example by e-mail to the "
    "controller. A withdrawal does not affect the lawfulness of the processing carried out before it.";

// Borrowed, not owned: whoever installs the host keeps it alive, also while a request is under
// way, because the answer handler calls it.
ConfigHost* g_host = nullptr;

// Building this state already runs default_plxconfig, which reads the server's base address. A
// request id of 0 means that none is under way.
struct ConfigState {
    PlxConfig config = default_plxconfig();
    bool requested = false;
    platform::network::RequestId request = 0;
};

// Built on first use rather than at program start, so the base address is not read before
// something asks for the configuration.
ConfigState& state() {
    static ConfigState s;
    return s;
}

void breadcrumb(const std::string& text) {
    config_host().breadcrumb(text);
}

// The host of the app's server, without scheme and without a closing "/".
std::string server_host() {
    std::string base = platform::network::server_base_url();
    if (auto pos = base.find("://"); pos != std::string::npos)
        base = base.substr(pos + 3);
    return base;
}

// A value that takes part in a merge: absent, JSON null and (where the rule
// says so) false count as not given.
const json* find_value(const json& record, const char* key) {
    // On a JSON value that is not an object find gives end(), so such a record simply has no keys.
    // The returned pointer points into the record and lives no longer than it does.
    auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Like the other as_ helpers, it accepts nullptr, so the result of find_value can be passed
// straight in. Nothing is converted: the number 5 is not taken as "5".
std::optional<std::string> as_text(const json* value) {
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

std::optional<double> as_number(const json* value) {
    if (value && value->is_number()) {
        const double d = value->get<double>();
        // Infinity and NaN have no JSON form and would be written to the cache as null.
        if (std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<bool> as_switch(const json* value) {
    if (value && value->is_boolean())
        return value->get<bool>();
    return std::nullopt;
}

// All or nothing: ["a", 1] gives no list at all, while [] is a valid, empty list.
std::optional<std::vector<std::string>> as_texts(const json* value) {
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : *value) {
        if (!item.is_string())
            return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Three colour components from 0 to 255.
std::optional<std::array<double, 3>> as_colour(const json* value) {
    if (!value || !value->is_array() || value->size() != 3)
        return std::nullopt;
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto c = as_number(&(*value)[i]);
        // One bad component refuses the whole colour: [255, 0, 128.5] passes, [256, 0, 0] does
        // not.
        if (!c || *c < 0 || *c > 255)
            return std::nullopt;
        out[i] = *c;
    }
    return out;
}

std::optional<ConsentRecord> as_consent(const json* value) {
    if (!value)
        return std::nullopt;
    return consent_record_from_json(*value);
}

// Writes the keys that consent_record_from_json reads back; change the two together. An absent
// header is left out, so it is still absent after a round trip.
json consent_to_json(const ConsentRecord& record) {
    json list = json::array();
    for (const auto& item : record.list)
        list.push_back({{"text", item.text}, {"urls", item.urls}, {"urlTexts", item.urlTexts}});
    json out{{"version", record.version}, {"mandatory", record.mandatory}, {"list", list}};
    if (record.header)
        out["header"] = *record.header;
    return out;
}

// Takes the value when the check passes, else leaves the field alone.
template <typename T> void take(T& field, std::optional<T> value) {
    if (value)
        field = std::move(*value);
}

// Takes the value when the check passes, else the default.
template <typename T> void take_or(T& field, std::optional<T> value, const T& fallback) {
    field = value ? std::move(*value) : fallback;
}

// Rule for the keys that keep their value unless the answer brings one that
// is not false.
const json* given_not_false(const json& answer, const char* key) {
    const json* v = find_value(answer, key);
    // Only the boolean false counts as not given. An answer with "nutBtTxt": false keeps the
    // present text, while "nutBtTxt": "" replaces it with an empty one.
    if (v && v->is_boolean() && !v->get<bool>())
        return nullptr;
    return v;
}

double stored_consent_version() {
    const std::string text = core::db_getvaluepref(0, core::keys::tm_ver, "0");
    // Text that is no number counts as 0, so any terms version above 0 is then newer than the
    // stored one.
    return core::to_number(text).value_or(0);
}

void save_cache(const PlxConfig& config) {
    // Written compactly on one line. The replace handler substitutes bytes that are not valid
    // UTF-8, where the default handler would throw.
    const std::string text = plxconfig_to_json(config).dump(-1, ' ', false, json::error_handler_t::replace);
    // A cache that cannot be written leaves the record in memory only.
    (void)platform::write_file(k_plxconfig_file, platform::Folder::Documents, text);
}

} // namespace

// A reference to the live record: it shows the defaults before load_plxconfig, then the cached
// values, and changes in place when the answer is merged.
PlxConfig& plxconfig() {
    return state().config;
}

PlxConfig default_plxconfig() {
    // Read at the time of the call, so the links follow the base address in force then. A valid
    // cached or answered t_and_c later replaces the record, links included.
    const std::string host = server_host();
    PlxConfig c;

    // Above the 0 that stands for no stored consent, so these terms count as newer for a user who
    // has accepted none.
    c.t_and_c.version = 1;
    c.t_and_c.mandatory = true;
    c.t_and_c.header = k_default_header;
    c.t_and_c.list = {
        {"I have read the Privacy Policy (including the Transparency Document) according to GDPR - article "
         "13 / 14.",
         {"https://" + host + "/!extras/redirectforpelun.php?rd=21",
          std::string(k_blog_site) + "/privacy-policy/#business-partners"},
         {"Privacy Policy", "Business Partners"}},
        // The terms page is linked over https as well: the user agrees to
        // what it shows, so it must not be open to change on the way.
        {"I have read the Terms of Service.",
         {"https://" + host + "/!extras/redirectforpelun.php?rd=22"},
         {"Terms of Service"}},
        {"I confirm that I am 16 years old or older.", {}, {}},
    };

    // Version and mandatory stay at the record type's own defaults here, as they do for the
    // community record below.
    c.backup_t_and_c.header = k_default_header;
    c.backup_t_and_c.list = {
        {"I consent that Pelun Period & Ovulation processes my personal information. I may withdraw this "
         "consent at any time with effect for the future; this does not affect the lawfulness of the "
         "processing before the withdrawal. Without this consent I cannot back up my data to the server.",
         {},
         {}},
    };

    c.community_t_and_c.header = k_default_header;
    c.community_t_and_c.list = {
        {"I consent that Pelun Period & Ovulation processes my personal information. I may withdraw this "
         "consent at any time with effect for the future; this does not affect the lawfulness of the "
         "processing before the withdrawal.",
         {},
         {}},
        {"I understand that personal information I publish in the community is public. I will not publish "
         "my name, e-mail address, postal address or similar details unless I want them to be public.",
         {},
         {}},
    };
    return c;
}

// The keys are the cache's own and must match plxconfig_from_cache_text. Several differ from the
// server's short names, such as "nutBtTxt" for nutritionButtonText, so cache text and server
// answer are not interchangeable.
json plxconfig_to_json(const PlxConfig& c) {
    return {
        {"nutritionButtonText", c.nutritionButtonText},
        {"nutritionButtonColor", c.nutritionButtonColor},
        {"fullscreenInfoVersion", c.fullscreenInfoVersion},
        {"fullscreenInfoURL", c.fullscreenInfoURL},
        {"t_and_c", consent_to_json(c.t_and_c)},
        {"backup_t_and_c", consent_to_json(c.backup_t_and_c)},
        {"community_t_and_c", consent_to_json(c.community_t_and_c)},
        {"pr_request", c.pr_request},
        {"pr_delete", c.pr_delete},
        {"use_mas", c.use_mas},
        {"mas_def", c.mas_def},
        {"com_order", c.com_order},
        {"com_first", c.com_first},
    };
}

// One field of the wrong type refuses the whole record, so a caller using take keeps its old
// consent rather than a mix of two. {"version": "2"} is refused; {} passes and gives the type's
// defaults with no items.
std::optional<ConsentRecord> consent_record_from_json(const json& value) {
    if (!value.is_object())
        return std::nullopt;
    ConsentRecord record;
    // A field that is there must have its type; a field that is missing
    // takes the neutral value of a consent record.
    if (const json* v = find_value(value, "version")) {
        auto n = as_number(v);
        if (!n)
            return std::nullopt;
        record.version = *n;
    }
    if (const json* v = find_value(value, "mandatory")) {
        auto b = as_switch(v);
        if (!b)
            return std::nullopt;
        record.mandatory = *b;
    }
    if (const json* v = find_value(value, "header")) {
        auto t = as_text(v);
        if (!t)
            return std::nullopt;
        record.header = *t;
    }
    if (const json* v = find_value(value, "list")) {
        if (!v->is_array())
            return std::nullopt;
        for (const auto& entry : *v) {
            if (!entry.is_object())
                return std::nullopt;
            ConsentItem item;
            // The text is the one field an item must have; without it the whole record is refused.
            auto text = as_text(find_value(entry, "text"));
            if (!text)
                return std::nullopt;
            item.text = *text;
            // The same check fills both lists through pointers into the local item, so it must
            // finish before the item is moved into the record.
            for (auto [key, target] :
                 {std::pair{"urls", &item.urls}, std::pair{"urlTexts", &item.urlTexts}}) {
                if (const json* l = find_value(entry, key)) {
                    auto texts = as_texts(l);
                    if (!texts)
                        return std::nullopt;
                    *target = *texts;
                }
            }
            record.list.push_back(std::move(item));
        }
    }
    return record;
}

// Starts from the defaults and overlays the fields that pass their check, so a damaged field costs
// just that field, and a key missing from an older cache keeps its default.
PlxConfig plxconfig_from_cache_text(const std::string& text) {
    PlxConfig c = default_plxconfig();
    // Without exceptions a parse failure yields a discarded value, which is not an object, so
    // broken text ends in the plain defaults.
    const json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object())
        return c;
    take(c.nutritionButtonText, as_text(find_value(value, "nutritionButtonText")));
    take(c.nutritionButtonColor, as_colour(find_value(value, "nutritionButtonColor")));
    take(c.fullscreenInfoVersion, as_number(find_value(value, "fullscreenInfoVersion")));
    take(c.fullscreenInfoURL, as_text(find_value(value, "fullscreenInfoURL")));
    take(c.t_and_c, as_consent(find_value(value, "t_and_c")));
    take(c.backup_t_and_c, as_consent(find_value(value, "backup_t_and_c")));
    take(c.community_t_and_c, as_consent(find_value(value, "community_t_and_c")));
    take(c.pr_request, as_switch(find_value(value, "pr_request")));
    take(c.pr_delete, as_switch(find_value(value, "pr_delete")));
    take(c.use_mas, as_switch(find_value(value, "use_mas")));
    take(c.mas_def, as_number(find_value(value, "mas_def")));
    take(c.com_order, as_texts(find_value(value, "com_order")));
    take(c.com_first, as_text(find_value(value, "com_first")));
    return c;
}

// Keys fall into three groups: those where false means not given, two switches that keep their
// value when missing, and four fields that return to their defaults when missing or of the wrong
// type. The body "[]" therefore still counts as merged and resets those four.
MergeOutcome merge_plxconfig_answer(PlxConfig& c, const std::string& body) {
    const json answer = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object() && !answer.is_array())
        return MergeOutcome::ignored;
    // A list carries no keys: it only brings the last group back to its defaults.
    static const json no_keys = json::object();
    const json& a = answer.is_object() ? answer : no_keys;

    take(c.nutritionButtonText, as_text(given_not_false(a, "nutBtTxt")));
    take(c.nutritionButtonColor, as_colour(given_not_false(a, "nutBtCol")));
    take(c.fullscreenInfoVersion, as_number(given_not_false(a, "fsInfoVer")));
    take(c.fullscreenInfoURL, as_text(given_not_false(a, "fsInfoURL")));
    // A consent record comes whole and replaces the old one.
    take(c.t_and_c, as_consent(given_not_false(a, "t_and_c")));
    take(c.backup_t_and_c, as_consent(given_not_false(a, "bu_t_and_c")));
    take(c.community_t_and_c, as_consent(given_not_false(a, "com_t_and_c")));

    // Read with find_value, not given_not_false, because false is a real answer here: it is how
    // the server turns the switch off.
    take(c.pr_request, as_switch(find_value(a, "pr_req")));
    take(c.pr_delete, as_switch(find_value(a, "pr_del")));

    // A bare PlxConfig is enough, since default_plxconfig changes nothing but the consent records
    // and the four fields below are not among them.
    const PlxConfig defaults;
    take_or(c.use_mas, as_switch(find_value(a, "use_mas")), defaults.use_mas);
    take_or(c.mas_def, as_number(find_value(a, "mas_def")), defaults.mas_def);
    take_or(c.com_order, as_texts(find_value(a, "com_order")), defaults.com_order);
    take_or(c.com_first, as_text(find_value(a, "com_first")), defaults.com_first);
    return MergeOutcome::merged;
}

void handle_plxconfig_answer(const platform::Event& event) {
    auto& s = state();
    // Cleared first, so that a later reset does not try to cancel a request that has already
    // ended.
    s.request = 0;
    breadcrumb("main load PLXC4");
    // A failed request leaves the defaults or cached values in force and the cache file untouched,
    // as does a body that the merge ignores.
    if (event.data.value("isError", false))
        return;
    if (merge_plxconfig_answer(s.config, event.text("response")) != MergeOutcome::merged)
        return;
    // Compared after the merge, so the host finds the new terms in plxconfig() when it shows the
    // popup. With 1 stored, an answer with version 1 shows nothing and version 2 does.
    if (config_host().hasShownPelunScene() && s.config.t_and_c.version > stored_consent_version())
        config_host().showTermsPopup();
    save_cache(s.config);
    // Reached only after a merged answer, so a trail with PLXC4 but no PLXC5 points to a failed or
    // ignored one.
    breadcrumb("main load PLXC5");
}

void set_config_host(ConfigHost* host) {
    g_host = host;
}

ConfigHost& config_host() {
    // Breadcrumbs pass through here too, so a host must be installed before load_plxconfig runs.
    if (!g_host)
        throw std::logic_error("app: no config host installed");
    return *g_host;
}

void load_plxconfig() {
    auto& s = state();
    // One request per run: later calls return at once until reset_plxconfig clears the flag.
    if (s.requested)
        return;
    s.requested = true;

    breadcrumb("main load PLXC");
    // Built again because the state may have been created earlier, by a call to plxconfig(), under
    // another base address.
    s.config = default_plxconfig();
    breadcrumb("main load PLXC2");
    std::string text;
    const bool cached =
        platform::file_exists(platform::path_for_file(k_plxconfig_file, platform::Folder::Documents));
    if (cached && platform::read_file(k_plxconfig_file, platform::Folder::Documents, text)) {
        s.config = plxconfig_from_cache_text(text);
        breadcrumb("main load PLXC3");
    }

    // The defaults or cached values are already usable at this point; the answer is merged over
    // them when it arrives.
    s.request = platform::network::request(platform::network::server_base_url() + k_plxconfig_path, "GET",
                                           [](const platform::Event& e) { handle_plxconfig_answer(e); });
}

void reset_plxconfig() {
    auto& s = state();
    // Cancelled before the state is replaced, so a late answer is not merged into the fresh
    // record.
    if (s.request)
        platform::network::cancel(s.request);
    // Assigned in place, so references from plxconfig() stay valid but now show the defaults. The
    // installed host and the cache file remain, so the next load reads that file again.
    s = ConfigState{};
}

} // namespace app
