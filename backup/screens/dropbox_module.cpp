/*
 * The Dropbox client (see dropbox_module.h): its settings, the OAuth 1.0
 * authorisation, the transfers of backups and photos, and the restore
 * dialogue of a downloaded backup.
 */
#include "backup/screens/dropbox_module.h"

#include "app/director.h"
#include "app/logger.h"
#include "app/state.h"
#include "backup/backup.h"
#include "core/backup_transport.h"
#include "core/base64.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/survey.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/device/credentials.h"
#include "platform/device/files.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <openssl/rand.h>

#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// exchange_code writes these two entries under the same names spelled out as literals, so a change
// of name has to be made there as well.
constexpr const char* k_token_key = "access_token";
constexpr const char* k_secret_key = "access_token_secret";
constexpr const char* k_imported_file = "imported.xml";
constexpr const char* k_backup_file = "pelunbackup_email.pel";
constexpr const char* k_photo_folder = "Images";

bool loopback_host(const std::string& rest) {
    return rest.rfind("127.0.0.1", 0) == 0 || rest.rfind("localhost", 0) == 0 || rest.rfind("[::1]", 0) == 0;
}

// https, or plain http on the loopback address (the tests' stand-in).
bool fit_address(const std::string& url) {
    // The scheme alone is 8 characters long, so at least one more character must follow it.
    if (url.rfind("https://", 0) == 0)
        return url.size() > 8;
    if (url.rfind("http://", 0) == 0)
        return loopback_host(url.substr(7));
    return false;
}

void take_address(std::string& into, const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return;
    std::string url = it->get<std::string>();
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (fit_address(url))
        into = url;
    else
        app::console(std::string("Dropbox settings: ") + key +
                     " is no secure address; the built-in one stays");
}

// Starts from the built-in settings and replaces only what the file holds with the right type, so
// a missing file, broken JSON or a single wrong entry never stops the client from getting
// settings.
DropboxSettings read_settings() {
    DropboxSettings s;
    std::string text;
    if (!platform::file_exists(platform::path_for_file(core::k_build_settings_file, Folder::Resource)) ||
        !platform::read_file(core::k_build_settings_file, Folder::Resource, text))
        return s;
    // With exceptions switched off, a text that is no JSON gives a discarded value, which is no
    // object and so ends in the built-in settings.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object())
        return s;
    if (auto it = j.find("canUseDropbox"); it != j.end() && it->is_boolean())
        s.canUseDropbox = it->get<bool>();
    if (auto it = j.find("dropbox"); it != j.end() && it->is_object()) {
        const nlohmann::json& d = *it;
        if (auto k = d.find("consumerKey"); k != d.end() && k->is_string())
            s.consumerKey = k->get<std::string>();
        if (auto k = d.find("consumerSecret"); k != d.end() && k->is_string())
            s.consumerSecret = k->get<std::string>();
        take_address(s.apiHost, d, "apiHost");
        take_address(s.contentHost, d, "contentHost");
        take_address(s.webHost, d, "webHost");
        if (auto k = d.find("probeUrl"); k != d.end() && k->is_string() && fit_address(k->get<std::string>()))
            s.probeUrl = k->get<std::string>();
    }
    // The app secret signs every request: it never reaches a log file.
    app::add_log_secret(s.consumerSecret);
    return s;
}

// An empty slot means that the settings have not been read yet; dropbox_settings fills it at the
// first use.
std::optional<DropboxSettings>& settings_slot() {
    static std::optional<DropboxSettings> slot;
    return slot;
}

std::unique_ptr<DropboxModule>& module_slot() {
    static std::unique_ptr<DropboxModule> slot;
    return slot;
}

// An entry that is missing and one that is empty both read as "". Where the difference matters, as
// in connected, the store is asked directly.
std::string stored(const char* key) {
    return platform::credentials().get(key).value_or("");
}

// The value after "name=" up to the next "&" or the end; "" when absent.
std::string answer_value(const std::string& text, const std::string& name) {
    // The name counts only at the start or right after "&", so a longer name that ends in the same
    // letters is passed over. In "mystate=1&state=2" the search for "state" first hits position 2,
    // sees the "y" before it and goes on to position 10, which gives "2". The value is returned as
    // it stands, without percent-decoding.
    const std::string marker = name + "=";
    std::size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '&')
            break;
        at += marker.size();
    }
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + marker.size();
    const std::size_t end = text.find('&', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void indicator(native::Indicator on) {
    native::setActivityIndicator(on);
}

// The network-error alert of every transfer: the user reads in her
// language to check her connection and her Dropbox login; the status and
// the network's own text go to the log only.
void network_alert(const Event& e) {
    const double status = e.number("status", -1);
    core::core_log(
        "Dropbox transfer failed: " +
        (status >= 0 ? "status " + std::to_string(static_cast<int>(status)) + ", " : std::string()) +
        e.text("response"));
    native::showAlert(lg("lg_autobackup"), core::lgformat(lg("lg_autobackup2"), "Dropbox"), {lg("lg_ok")});
}

// A missing or non-boolean entry counts as no error. An answer with a bad HTTP status may still
// come without this mark, which is why several callers test for status 200 as well.
bool is_error(const Event& e) {
    auto it = e.data.find("isError");
    return it != e.data.end() && it->is_boolean() && it->get<bool>();
}

// A listener can be called while a transfer is still running. Those calls carry another phase and
// are passed over; an event without a phase counts as the end.
bool ended(const Event& e) {
    const std::string phase = e.text("phase");
    return phase.empty() || phase == "ended";
}

// The scene change waits a little so that the handler which asked for it can finish first. The
// password is looked up only when the delay is over, so an entry that came with a restored diary
// decides whether the password screen is shown.
void leave_after_restore_question() {
    Runtime::get().perform_with_delay(50, [](const Event&) {
        core::store().anychangebeforeautobackup = 1;
        app::director().changeScene(core::db_getvaluepref(0, core::keys::pw, "").empty()
                                        ? core::scenes::pelun
                                        : core::scenes::getpassword);
    });
}

} // namespace

DropboxSettings& dropbox_settings() {
    auto& slot = settings_slot();
    if (!slot)
        slot = read_settings();
    return *slot;
}

// When settings were already read, the new ones are assigned into the same object, so a reference
// from dropbox_settings stays valid and shows the new values.
void reload_dropbox_settings() {
    settings_slot() = read_settings();
}

DropboxGlobals& dropbox_globals() {
    static DropboxGlobals g;
    return g;
}

void reset_dropbox_globals() {
    dropbox_globals() = DropboxGlobals{};
}

// Percent-encodes byte by byte, so a UTF-8 letter of two bytes becomes two groups: the bytes C3 A4
// turn into "%C3%A4", and a blank into "%20". keep_slash is for paths, where "/" separates
// folders; a query value needs its slashes encoded. The bytes are read as unsigned because isalnum
// and the shift would go wrong with negative values.
std::string dropbox_escape(const std::string& text, bool keep_slash) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keep_slash && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Under the PLAINTEXT method the signature is no hash but the app secret, "&" and the token
// secret, which the callers join. The token part is left out when there is no token yet, as in the
// request for the request token.
std::string oauth_header(const std::string& version, const std::string& key, const std::string& token,
                         const std::string& signature) {
    std::string h = "OAuth oauth_version=\"" + version + "\", oauth_signature_method=\"PLAINTEXT\", " +
                    "oauth_consumer_key=\"" + key + "\", ";
    if (!token.empty())
        h += "oauth_token=\"" + token + "\", ";
    h += "oauth_signature=\"" + signature + "\"";
    return h;
}

// The name uses local time, and tm counts months from 0 and years from 1900, hence the additions.
// Two-digit parts keep the names in time order when they are sorted as text. searchFileList finds
// these files by the "pelunbackup_" at the start.
std::string dropbox_backup_name(double t) {
    const std::time_t secs = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "pelunbackup_%d-%02d-%02d_%02d-%02d-%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

bool acceptable_photo_name(const std::string& name) {
    if (name == remote_file_name(k_wallpaper_photo))
        return true;
    // dphoto-YYYY-MM-DD.jpg
    if (name.size() != 21 || name.rfind("dphoto-", 0) != 0 || name.substr(17) != ".jpg")
        return false;
    // The length of 21 is 7 for "dphoto-", 10 for the date and 4 for ".jpg". Positions 4 and 7 of
    // the date must be dashes and the other eight digits, so no slash can occur in the name and
    // the stoi calls below cannot throw.
    const std::string date = name.substr(7, 10);
    for (std::size_t i = 0; i < date.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? date[i] != '-' : !std::isdigit(static_cast<unsigned char>(date[i])))
            return false;
    }
    // Month and day are tested each by itself, not against a calendar: day 31 passes in every
    // month.
    const int month = std::stoi(date.substr(5, 2));
    const int day = std::stoi(date.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Gives 16 letters or digits, one for each random byte: a byte of 200 leaves 14 when divided by 62
// and picks "O". If the random source fails the text is empty, and exchange_code then refuses
// whatever return comes.
std::string random_state_text() {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    std::string out;
    for (unsigned char b : bytes)
        out += alphabet[b % 62];
    return out;
}

// Cuts everything up to the last slash: "/images/a.jpg" gives "a.jpg". A name without a slash
// comes back whole, and a path that ends in one gives "".
std::string remote_file_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts the modification time out of the answer as raw text, from the first "fied\":" to the last
// ", \"client". Blank and quotation marks around the time stay in the result. That does no harm as
// long as the value is only compared with another one cut out the same way, as dropbox_autorestore
// does with what putFile2 stored.
std::optional<std::string> modified_text(const std::string& answer) {
    const std::string start_marker = "fied\":";
    const std::string end_marker = ", \"client";
    const std::size_t start = answer.find(start_marker);
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t from = start + start_marker.size();
    const std::size_t end = answer.rfind(end_marker);
    if (end == std::string::npos || end < from)
        return std::nullopt;
    return answer.substr(from, end - from);
}

// ---- The client ------------------------------------------------------------

struct DropboxModule::Impl {
    // The module is the lasting owner of this state. Network and page callbacks hold it weakly and
    // stop when it is gone, so an answer that comes after unload_dropbox changes nothing.
    std::string app_key, app_secret, root;
    std::string token, token_secret;
    std::string request_token, request_secret;
    // The signature of the requests, made by connect from the values it read.
    std::string signed_header;
    // These describe the download in hand. getFile sets automatic and clears leave before the
    // request; the answer's handler sets format, and leave where needed, before the restore step
    // reads them, perhaps much later when the user answers the alert.
    bool automatic = false;
    enum class Format { xml, legacy } format = Format::xml;
    bool leave = false;
    std::string state;
};

void exchange_code(const std::shared_ptr<DropboxModule::Impl>& impl, const DropboxPaths& paths,
                   const std::string& url);

DropboxModule::DropboxModule(DropboxPaths paths)
    : m_impl(std::make_shared<Impl>()), m_paths(std::move(paths)) {}

// An authorisation page still open stays harmless: its listener holds the
// client's state only weakly.
DropboxModule::~DropboxModule() = default;

std::string DropboxModule::authorize_state() const {
    return m_impl->state;
}

// Asks whether both entries exist, not whether they hold text, because a bearer token is stored
// with an empty secret. It reads the credential store and needs no loaded client.
bool DropboxModule::connected() {
    return platform::credentials().get(k_token_key).has_value() &&
           platform::credentials().get(k_secret_key).has_value();
}

// Reads the stored token and builds the signature that signed_params sends, so it has to run
// before those requests. With a stored token it ends there and nothing goes over the network.
// Without one it starts the authorisation, which goes on in callbacks: request token, web page,
// then access token. The caller learns of success only through connectdone.
void DropboxModule::connect(const std::string& appKey, const std::string& appSecret,
                            const std::string& root) {
    Impl& s = *m_impl;
    s.app_key = appKey;
    s.app_secret = appSecret;
    app::add_log_secret(appSecret);
    // An unknown root is only logged. The value set earlier stays and the connecting goes on.
    if (root == "dropbox" || root == "sandbox")
        s.root = root;
    else
        app::console("Invalid 'root' value: must be 'dropbox' or 'sandbox'.");
    s.token = stored(k_token_key);
    s.token_secret = stored(k_secret_key);
    app::add_log_secret(s.token);
    app::add_log_secret(s.token_secret);
    const bool start_authorisation = s.token.empty();
    s.signed_header =
        oauth_header(m_paths.oauth_version, s.app_key, s.token, s.app_secret + "&" + s.token_secret);
    if (!start_authorisation)
        return;

    // Request token, then the authorisation page, then the access token.
    std::weak_ptr<Impl> weak = m_impl;
    network::RequestParams params;
    // No token exists at this point, so the header carries none and the signature ends in a bare
    // "&".
    params.headers = {
        {"Content-Type", "text/plain"},
        {"Authorization", oauth_header(m_paths.oauth_version, s.app_key, "", s.app_secret + "&")}};
    // Redirects are not followed, so the signed header goes to the configured host and nowhere
    // else.
    params.redirects = network::Redirects::none;
    params.body = "";
    // The callbacks keep their own copy of the paths, because the module they came from may be
    // gone when an answer arrives.
    const DropboxPaths paths = m_paths;
    network::request(
        dropbox_settings().apiHost + paths.request_token, "POST",
        [weak, paths](const Event& e) {
            auto impl = weak.lock();
            if (!impl || !ended(e))
                return;
            const std::string answer = is_error(e) ? std::string() : e.text("response");
            impl->request_token = answer_value(answer, "oauth_token");
            impl->request_secret = answer_value(answer, "oauth_token_secret");
            app::add_log_secret(impl->request_secret);
            // Each authorisation gets its own state text, made before the page address that may
            // carry it. exchange_code compares the return with it.
            impl->state = random_state_text();
            native::WebPopupOptions options;
            // Sees the addresses the page goes to. It answers true for those it leaves to the page
            // and false for those it takes over, which are the return of a code grant and the
            // return of an OAuth 1.0 authorisation.
            options.urlRequest = [weak, paths](const Event& nav) {
                const std::string url = nav.text("url");
                if (nav.data.contains("errorCode"))
                    return true;
                const std::string callback = dropbox_settings().apiHost + "/";
                // The address must be the callback itself or the callback with a query. Testing
                // only for the host at the start would also catch the service's other pages under
                // it.
                if (paths.code_grant && (url == callback || url.rfind(callback + "?", 0) == 0)) {
                    if (auto impl = weak.lock())
                        exchange_code(impl, paths, url);
                    return false;
                }
                // The authorisation page's own address holds both "oauth_token" and
                // "oauth_callback", so the second test lets it load. An address with the token but
                // without the word "callback" is taken as the return after the user's consent.
                if (url.find("oauth_token") == std::string::npos || url.find("callback") != std::string::npos)
                    return true;
                auto impl = weak.lock();
                if (!impl)
                    return false;
                // The page is closed a moment later and not from inside its own listener.
                Runtime::get().perform_with_delay(1, [](const Event&) { native::cancelWebPopup(); });
                // The access token, signed with the request token's secret.
                network::RequestParams p;
                p.headers = {
                    {"Content-Type", "text/plain"},
                    {"Authorization", oauth_header(paths.oauth_version, impl->app_key, impl->request_token,
                                                   impl->app_secret + "&" + impl->request_secret)}};
                p.redirects = network::Redirects::none;
                p.body = "";
                network::request(
                    dropbox_settings().apiHost + paths.access_token, "POST",
                    [weak](const Event& a) {
                        auto impl = weak.lock();
                        if (!impl || !ended(a) || is_error(a))
                            return;
                        const std::string answer = a.text("response");
                        const std::string token = answer_value(answer, "oauth_token");
                        const std::string secret = answer_value(answer, "oauth_token_secret");
                        // An answer without both values is no access: the
                        // callers keep waiting, nothing half is stored.
                        if (token.empty() || secret.empty())
                            return;
                        app::add_log_secret(token);
                        app::add_log_secret(secret);
                        impl->token = token;
                        impl->token_secret = secret;
                        // connectdone is set only when both values are stored, since connected
                        // needs both. The signature made earlier still lacks the new token, so
                        // connect has to run again before a request that uses signed_params.
                        auto store = platform::credentials();
                        if (!store.set(k_token_key, token) || !store.set(k_secret_key, secret))
                            return;
                        dropbox_globals().connectdone = true;
                    },
                    p);
                return false;
            };
            const std::string page = paths.authorize_url(impl->request_token, impl->state);
            // The page leaves the screen's title bar free: its back button is
            // the way out of an authorisation the user does not finish. It
            // also leaves the ad banner's band free, so that a banner which
            // loads after the page never covers its links.
            const double top = ui::kit().movenavbarfromtop + 45;
            // The page gets the height that is left between the two bands. With a content height
            // of 960, a top of 95 and a banner of 100 it is 765 high.
            native::showWebPopup(0, top, Display::metrics().contentWidth,
                                 Display::metrics().contentHeight - top - app::state().bannerHeight, page,
                                 options);
        },
        params);
}

namespace {

// The value of a query parameter of an address, percent-decoded; "" when absent.
std::string query_parameter(const std::string& url, const std::string& name) {
    const std::size_t q = url.find('?');
    if (q == std::string::npos)
        return {};
    const std::string raw = answer_value(url.substr(q + 1), name);
    std::string out;
    // Each "%" with two hex digits becomes one byte and each "+" a blank, so "a%2Fb+c" reads "a/b
    // c". An encoded plus, "%2B", stays a plus, because decoded characters are not looked at
    // again. A "%" without two hex digits after it, as in "50%", is kept as it is.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
            out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += raw[i] == '+' ? ' ' : raw[i];
        }
    }
    return out;
}

} // namespace

// The return of a code-grant page: the state must be the one sent with this
// authorisation, or a forged return could link the app to another account;
// then the code is exchanged for the access token (RFC 6749, 4.1.3).
void exchange_code(const std::shared_ptr<DropboxModule::Impl>& impl, const DropboxPaths& paths,
                   const std::string& url) {
    // The page is closed before the return is tested, so it goes away for a refused return too.
    Runtime::get().perform_with_delay(1, [](const Event&) { native::cancelWebPopup(); });
    const std::string code = query_parameter(url, "code");
    const std::string state = query_parameter(url, "state");
    // The test for an empty state is needed beside the comparison: if no state could be made, or
    // it has been used up, a return without a state would otherwise match it.
    if (code.empty() || impl->state.empty() || state != impl->state) {
        app::console("Dropbox: the authorisation's return is refused (no code, or another state)");
        return;
    }
    // The state serves once. A second return with the same address finds it empty and is refused
    // before another exchange is sent.
    impl->state.clear();
    network::RequestParams p;
    p.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                 {"Authorization", "Basic " + core::base64_encode(impl->app_key + ":" + impl->app_secret)}};
    // RFC 6749 wants the redirect address to be the same as the one in the authorisation request,
    // so a variant's authorize_url has to send the API host with a "/" as well.
    p.body = "grant_type=authorization_code&code=" + dropbox_escape(code, false) +
             "&redirect_uri=" + dropbox_escape(dropbox_settings().apiHost + "/", false);
    p.redirects = network::Redirects::none;
    std::weak_ptr<DropboxModule::Impl> weak = impl;
    network::request(
        dropbox_settings().apiHost + paths.access_token, "POST",
        [weak](const Event& a) {
            auto impl = weak.lock();
            if (!impl || !ended(a) || is_error(a) || a.number("status") != 200)
                return;
            // A body that is no JSON gives a discarded value instead of an exception. An answer
            // without a token as text ends here, and connectdone stays unset.
            const nlohmann::json j = nlohmann::json::parse(a.text("response"), nullptr, false);
            if (!j.is_object() || !j.contains("access_token") || !j["access_token"].is_string())
                return;
            const std::string token = j["access_token"].get<std::string>();
            if (token.empty())
                return;
            app::add_log_secret(token);
            impl->token = token;
            impl->token_secret.clear();
            auto store = platform::credentials();
            // A bearer token has no secret: its entry is kept empty, so
            // that the connection counts as made.
            if (!store.set("access_token", token) || !store.set("access_token_secret", ""))
                return;
            dropbox_globals().connectdone = true;
        },
        p);
}

namespace {

// A path of the app folder without its leading "/": the request paths end
// in a "/" already.
std::string relative_path(const std::string& path) {
    // All leading slashes go, so "//a/b" becomes "a/b" and "/" becomes "".
    std::size_t start = 0;
    while (start < path.size() && path[start] == '/')
        ++start;
    return path.substr(start);
}

// Uses the signature that connect built last. Before the first connect it is empty, so connect
// comes first.
network::RequestParams signed_params(const DropboxModule::Impl& s) {
    network::RequestParams p;
    p.headers = {{"Authorization", s.signed_header}};
    p.redirects = network::Redirects::none;
    return p;
}

} // namespace

// Writes the paths found to the list file, one on each line, and reports through searchlistdone: 1
// when the list is written, 2 when the search or the writing failed. The kind "images" searches
// the day photos; every other value searches the backups.
void DropboxModule::searchFileList(const std::string& kind) {
    const bool photos = kind == "images";
    const std::string url = dropbox_settings().apiHost + (photos ? m_paths.search_photos : m_paths.search) +
                            "?query=" + (photos ? "dphoto-" : "pelunbackup_");
    network::request(
        url, "GET",
        [](const Event& e) {
            if (!ended(e))
                return;
            if (is_error(e)) {
                dropbox_globals().searchlistdone = 2;
                network_alert(e);
                return;
            }
            std::string text;
            const nlohmann::json j = nlohmann::json::parse(e.text("response"), nullptr, false);
            // An answer that is no JSON array leaves the text empty, which is written as a list
            // without entries and counts as a finished search.
            if (j.is_array())
                for (const auto& entry : j) {
                    if (!entry.is_object())
                        continue;
                    auto path = entry.find("path");
                    if (path == entry.end() || !path->is_string())
                        continue;
                    const std::string p = path->get<std::string>();
                    // A line break inside a name would split it into two entries.
                    if (p.find_first_of("\r\n") != std::string::npos)
                        continue;
                    // Each path is put in front of the earlier ones, so the list runs backwards:
                    // an answer with a, b, c is written as c, b, a.
                    text = p + "\n" + text;
                }
            if (const FileResult written = platform::write_file(k_filelist_file, Folder::Documents, text);
                !written) {
                // The list could not be kept: the screen leaves as after a failed search.
                core::tell_not_saved(written, "lg_notread_backup");
                dropbox_globals().searchlistdone = 2;
                return;
            }
            // Set only after the file is written, so a caller that waits for 1 finds the complete
            // list.
            dropbox_globals().searchlistdone = 1;
        },
        signed_params(*m_impl));
}

// Downloads a backup to the incoming file, then installs it at once or after a question. The end
// is reported by adding 1 to getfile_ended, after a failure or a refusal as well as after a
// restore; autorestore_download waits for that change. Nothing is counted when the client is
// unloaded before the end.
void DropboxModule::getFile(const std::string& name, bool show_indicator) {
    Impl& s = *m_impl;
    if (show_indicator)
        indicator(native::Indicator::on);
    // The name alone decides this: the automatic backup is restored without a question, any other
    // file only after the user confirms.
    s.automatic = name == k_autobackup_name;
    s.leave = false;
    // A failed download must not leave an earlier file to be taken for it.
    if (const FileResult removed = platform::remove_file(k_imported_file, Folder::Documents); !removed) {
        indicator(native::Indicator::off);
        core::tell_not_saved(removed, "lg_notread_backup");
        dropbox_globals().getfile_ended += 1;
        return;
    }
    network::RequestParams p = signed_params(s);
    p.response_file = network::FileRef{k_imported_file, Folder::Documents};
    std::weak_ptr<Impl> weak = m_impl;
    network::request(
        dropbox_settings().contentHost + m_paths.download + dropbox_escape(relative_path(name), true), "GET",
        [weak](const Event& e) {
            auto impl = weak.lock();
            if (!impl || !ended(e))
                return;
            if (is_error(e)) {
                core::globals().autoloadnetworkerror = 1;
                indicator(native::Indicator::off);
                network_alert(e);
                dropbox_globals().getfile_ended += 1;
                return;
            }
            // Runs at once for an automatic restore and otherwise from the alert, so the client is
            // looked up again here: it may have been unloaded while the question was open. An
            // answer of false installs nothing but still ends the download.
            auto restore = [weak](bool confirmed) {
                auto impl = weak.lock();
                if (!impl)
                    return;
                if (confirmed) {
                    bool installed = false;
                    if (impl->format == Impl::Format::xml) {
                        // The checked install can fail and says so. In that case the steps that
                        // follow a restore are left out, and backupinstalled stays as it was.
                        installed = core::install_checked_backup(
                            impl->automatic ? core::RestoreOrigin::automatic : core::RestoreOrigin::asked);
                    } else {
                        // This call gives no result, so a legacy backup counts as installed as
                        // soon as it returns.
                        backup::wzbackup().create_newdb_fromandroid();
                        installed = true;
                        core::tell_cut_texts();
                    }
                    if (installed) {
                        // Set before getfile_ended goes up in the same call, so the frame watcher
                        // never sees the download ended with this mark still to come.
                        dropbox_globals().backupinstalled = true;
                        core::remove_backupfiles();
                        core::savelastbackup();
                        core::savelastnotification();
                        core::saveanychange("1");
                        core::backup_host().setlocallanguage();
                    }
                }
                // Applies to a legacy backup the user was asked about and to a file that could not
                // be read. Both leave the screen whatever the answer was, so cancelling the legacy
                // question also removes the files and the loading picture.
                if (impl->leave) {
                    indicator(native::Indicator::off);
                    core::remove_backupfiles();
                    auto& img = core::backup_globals().loadbackupimg;
                    if (img) {
                        img->removeSelf();
                        img.reset();
                    }
                    leave_after_restore_question();
                }
                indicator(native::Indicator::off);
                dropbox_globals().getfile_ended += 1;
            };
            auto ask = [restore](const std::string& title, const std::string& text,
                                 std::vector<std::string> buttons, int confirm_index) {
                // Buttons are counted from 1, so with cancel and confirm the confirming index is
                // 2. An index of 0 means that no button confirms, as in the alert with a single
                // one. An alert closed without a click skips the restore step, and therefore also
                // its leaving of the screen, but still ends the download.
                native::showAlert(title, text, buttons, [restore, confirm_index](const Event& a) {
                    if (a.text("action") == "clicked") {
                        restore(confirm_index > 0 && a.number("index") == confirm_index);
                    } else {
                        indicator(native::Indicator::off);
                        dropbox_globals().getfile_ended += 1;
                    }
                    return true;
                });
            };
            // The current format is tried first and the legacy one only when that fails. A file
            // that is neither brings up an alert even in an automatic restore.
            if (backup::wzbackup().check_imported() == 1) {
                impl->format = Impl::Format::xml;
                if (impl->automatic)
                    restore(true);
                else
                    ask(lg("lg_bawi_alert1"), lg("lg_bawi_alert2"), {lg("lg_cancel"), lg("lg_confirm")}, 2);
            } else if (backup::wzbackup().check_androidpelun() == 1) {
                impl->format = Impl::Format::legacy;
                if (impl->automatic) {
                    restore(true);
                } else {
                    impl->leave = true;
                    ask(lg("lg_bawi_alert3"),
                        lg("lg_bawi_alert4") + ": " + backup::state().androidusername + "\n" +
                            lg("lg_bawi_alert5"),
                        {lg("lg_cancel"), lg("lg_confirm")}, 2);
                }
            } else {
                impl->leave = true;
                ask(lg("lg_bawi_alert1"), lg("lg_bawi_alert6"), {lg("lg_ok")}, 0);
            }
        },
        p);
}

void DropboxModule::getPhoto(const std::string& path) {
    const std::string name = remote_file_name(path);
    // Only a day photo's own name (or the wallpaper's) is written: any other
    // remote name could climb out of the photo folder or replace another file.
    if (!acceptable_photo_name(name)) {
        app::console("Dropbox: a remote photo with an unexpected name is skipped");
        return;
    }
    // The download goes to a name of its own and is renamed only when it is complete, so a broken
    // transfer leaves an earlier photo untouched.
    const std::string incoming = std::string(k_photo_folder) + "/" + name + ".download";
    // A folder that cannot be made refuses the download's file, which counts as a refused photo.
    (void)platform::make_folder(k_photo_folder, Folder::Documents);
    network::RequestParams p = signed_params(*m_impl);
    p.response_file = network::FileRef{incoming, Folder::Documents};
    network::request(
        dropbox_settings().contentHost + m_paths.download + dropbox_escape(relative_path(path), true), "GET",
        [incoming, name](const Event& e) {
            if (!ended(e))
                return;
            if (is_error(e)) {
                core::globals().autoloadnetworkerror = 1;
                network_alert(e);
                return;
            }
            // An error answer of the service is no photo: it never replaces one.
            const bool kept =
                e.number("status") == 200 &&
                platform::rename_file(incoming, std::string(k_photo_folder) + "/" + name, Folder::Documents);
            if (!kept) {
                // A partial download that stays is written over by the next one.
                (void)platform::remove_file(incoming, Folder::Documents);
                dropbox_globals().photo_download_refused += 1;
            }
            // Counts refused photos too, since their transfer has ended as well;
            // photo_download_refused tells how many of them were not kept. A network error returns
            // earlier and is not counted here.
            dropbox_globals().photosuploaded += 1;
        },
        p);
}

// Writes the backup file anew and uploads it. The flag "1" uses the fixed automatic name, so each
// automatic upload goes to the same remote path; any other flag gives a name with the current
// time.
void DropboxModule::putFile2(const std::string& autoFlag) {
    Impl& s = *m_impl;
    // Built from the token held now and not taken from connect's stored signature, so a token
    // received after connect is already used.
    const std::string header =
        oauth_header(m_paths.oauth_version, s.app_key, s.token, s.app_secret + "&" + s.token_secret);
    // Stops when the file cannot be written, so an older backup is not sent as the new one. When
    // no backup module is registered, the file that is already there is sent.
    if (core::BackupFileModule* module = core::backup_file_module())
        if (const FileResult written = module->create_dbxml(""); !written) {
            core::tell_not_saved(written, "lg_notwritten_backup");
            return;
        }
    const std::string remote =
        autoFlag == "1" ? std::string(k_autobackup_name) : dropbox_backup_name(core::now_seconds());
    indicator(native::Indicator::on);
    // The size is needed for the Content-Length header, and a missing file ends the upload before
    // a request is made.
    const auto size = platform::file_size(k_backup_file, Folder::Documents);
    if (!size) {
        indicator(native::Indicator::off);
        native::showAlert(lg("lg_autobackup"), core::lgformat(lg("lg_autobackup2"), "Dropbox"),
                          {lg("lg_ok")});
        return;
    }
    network::RequestParams p;
    p.headers = {
        {"Content-Type", "text/plain"}, {"Content-Length", std::to_string(*size)}, {"Authorization", header}};
    p.body_file = network::FileRef{k_backup_file, Folder::Documents};
    p.redirects = network::Redirects::none;
    network::request(
        dropbox_settings().contentHost + m_paths.upload + dropbox_escape(remote, true), "POST",
        [](const Event& e) {
            if (!ended(e))
                return;
            indicator(native::Indicator::off);
            if (is_error(e)) {
                network_alert(e);
                return;
            }
            // The service's modification time is kept so that dropbox_autorestore can later tell
            // whether the remote file is still the one sent from here. An answer without it leaves
            // both entries as they were.
            if (auto text = modified_text(e.text("response"))) {
                if (!core::db_insertpref(0, core::keys::lauld, *text))
                    core::tell_not_saved();
                if (!core::db_insertpref(0, core::keys::abs, "2"))
                    core::tell_not_saved();
            }
            if (e.number("status") == 200)
                core::savelastbackup();
        },
        p);
}

// Uploads one file of the photo folder and reports through photouploaddone: 1 for success, 2 for a
// missing file, a network error or any status but 200. Only a success adds to photosuploaded, a
// counter that getPhoto uses as well.
void DropboxModule::putphoto(const std::string& name) {
    Impl& s = *m_impl;
    const std::string header =
        oauth_header(m_paths.oauth_version, s.app_key, s.token, s.app_secret + "&" + s.token_secret);
    const std::string file = std::string(k_photo_folder) + "/" + name;
    const auto size = platform::file_size(file, Folder::Documents);
    if (!size) {
        dropbox_globals().photouploaddone = 2;
        return;
    }
    network::RequestParams p;
    p.headers = {
        {"Content-Type", "image/jpeg"}, {"Content-Length", std::to_string(*size)}, {"Authorization", header}};
    p.body_file = network::FileRef{file, Folder::Documents};
    p.redirects = network::Redirects::none;
    network::request(
        dropbox_settings().contentHost + m_paths.upload_photo + dropbox_escape(name, true), "POST",
        [](const Event& e) {
            if (!ended(e))
                return;
            DropboxGlobals& g = dropbox_globals();
            if (is_error(e)) {
                indicator(native::Indicator::off);
                g.photouploaddone = 2;
                network_alert(e);
                return;
            }
            if (e.number("status") == 200) {
                g.photouploaddone = 1;
                g.photosuploaded += 1;
            } else {
                g.photouploaddone = 2;
            }
        },
        p);
}

void DropboxModule::deleteFile(const std::string& path) {
    network::RequestParams p = signed_params(*m_impl);
    p.body = "";
    // The path is a query value here, so its slashes are encoded too: "/a b" is sent as
    // "%2Fa%20b".
    network::request(
        dropbox_settings().apiHost + m_paths.delete_file +
            "?root=sandbox&path=" + dropbox_escape(path, false),
        "POST",
        [](const Event& e) {
            if (!ended(e))
                return;
            // The outcome shares this variable with the downloads: 1 stands for a network error, 2
            // for a request that ended without one.
            core::globals().autoloadnetworkerror = is_error(e) ? 1 : 2;
        },
        p);
}

// The answer is left in the globals: either metadl_error is set, or metadltrue holds the
// modification time. A caller clears both first and waits for one of them. An answer without a
// time gives "notime", so that the waiting ends in that case too.
void DropboxModule::getMeta(const std::string& name) {
    network::request(
        dropbox_settings().apiHost + m_paths.metadata + dropbox_escape(name, true), "GET",
        [](const Event& e) {
            if (!ended(e))
                return;
            DropboxGlobals& g = dropbox_globals();
            if (is_error(e)) {
                core::globals().autoloadnetworkerror = 1;
                g.metadl_error = true;
                g.metadltrue.reset();
                indicator(native::Indicator::off);
                network_alert(e);
                return;
            }
            g.metadl_error = false;
            g.metadltrue = modified_text(e.text("response")).value_or("notime");
        },
        signed_params(*m_impl));
}

platform::FileResult DropboxModule::deleteToken() {
    auto store = platform::credentials();
    // Both are tried: a secret without its token is of no use either.
    const platform::FileResult token = store.remove(k_token_key);
    const platform::FileResult secret = store.remove(k_secret_key);
    // The first failure is the one reported: the token's if it failed, otherwise the secret's
    // result, good or bad. A loaded client keeps its copy of the token until the next connect.
    return token ? secret : token;
}

// ---- The variants ----------------------------------------------------------

DropboxPaths dropbox_v1_paths() {
    // The paths for metadata and files end in "/" because a name is added straight after them; the
    // search and delete paths do not, because a query follows.
    DropboxPaths p;
    p.oauth_version = "1.0";
    p.request_token = "/1/oauth/request_token";
    p.authorize = "/1/oauth/authorize";
    p.access_token = "/1/oauth/access_token";
    p.metadata = "/1/metadata/sandbox/";
    p.search = "/1/search/sandbox";
    p.search_photos = "/1/search/sandbox/images";
    p.download = "/1/files/sandbox/";
    p.upload = "/1/files_put/sandbox/";
    p.upload_photo = "/1/files_put/sandbox/images/";
    p.delete_file = "/1/fileops/delete";
    // The settings are read when the address is needed, so a reload counts for the next
    // authorisation. The state argument is not used: this variant recognises the return by its
    // oauth_token.
    p.authorize_url = [](const std::string& request_token, const std::string&) {
        const DropboxSettings& s = dropbox_settings();
        return s.webHost + "/1/oauth/authorize?oauth_token=" + dropbox_escape(request_token, false) +
               "&oauth_callback=" + dropbox_escape(s.apiHost + "/", false);
    };
    return p;
}

// ---- The automatic backup and restore ---------------------------------------

namespace {

// Needs a loaded client, since dropbox() is not tested here; the public functions below test it
// before they begin. As they also require a stored token, connect normally just refreshes the
// signature.
void connect_client() {
    const DropboxSettings& s = dropbox_settings();
    dropbox()->connect(s.consumerKey, s.consumerSecret, "dropbox");
}

// Each way out of the automatic restore comes through here, whether a backup was installed,
// nothing newer was found or something failed. The loading picture may not exist, so it is tested
// first.
void end_autorestore() {
    indicator(native::Indicator::off);
    auto& img = core::backup_globals().loadbackupimg;
    if (img) {
        img->removeSelf();
        img.reset();
    }
    leave_after_restore_question();
}

// Runs check on every frame until it answers true.
void watch(std::function<bool()> check) {
    // The listener has to remove itself, but its id is known only after add_listener returns, so
    // both share it through the pointer. Zero means not yet added or already removed, and check is
    // not run then.
    auto id = std::make_shared<ListenerId>(0);
    *id = Runtime::get().add_listener("enterFrame", [id, check](const Event&) {
        if (*id != 0 && check()) {
            Runtime::get().remove_listener(*id);
            *id = 0;
        }
        return false;
    });
}

void autorestore_download(const std::string& mode, const std::string& modified) {
    DropboxGlobals& g = dropbox_globals();
    g.backupinstalled = false;
    // Taken before getFile is called, because getFile can end within the call when the old
    // incoming file cannot be removed. A count read afterwards would already include that end, and
    // the watcher would wait for another.
    const int ended_before = g.getfile_ended;
    connect_client();
    dropbox()->getFile(k_autobackup_name, true);
    watch([mode, modified, ended_before] {
        DropboxGlobals& g = dropbox_globals();
        // Waits until a backup is installed, the download has ended or a network error is marked.
        // Only the first of these leads to the entries below; all three end the restore.
        if (!g.backupinstalled && g.getfile_ended == ended_before &&
            core::globals().autoloadnetworkerror != 1)
            return false;
        if (g.backupinstalled) {
            g.backupinstalled = false;
            if (mode == "setsync") {
                if (!core::db_insertpref(0, core::keys::aub_d, "1"))
                    core::tell_not_saved();
                if (!core::db_insertpref(0, core::keys::aus, "1"))
                    core::tell_not_saved();
            }
            // Stored after the restore, so the entry goes into the restored data and is not
            // replaced by it. The next start then finds the remote file unchanged.
            if (!modified.empty())
                if (!core::db_insertpref(0, core::keys::lauld, modified))
                    core::tell_not_saved();
        }
        end_autorestore();
        return true;
    });
}

} // namespace

void dropbox_autoupload() {
    if (!dropbox() || !DropboxModule::connected())
        return;
    // The remembered time is cleared before the upload and set again by its answer. If the upload
    // fails the entry stays empty, and the next automatic restore loads the remote backup without
    // comparing times.
    if (!core::db_insertpref(0, core::keys::lauld, ""))
        core::tell_not_saved();
    connect_client();
    dropbox()->putFile2("1");
}

// Restores the automatic backup if the remote one differs from what this device sent or loaded
// last. Without a remembered time it downloads at once; otherwise it asks for the file's metadata
// first and compares on a later frame.
void dropbox_autorestore(const std::string& mode) {
    if (!dropbox() || !DropboxModule::connected()) {
        native::showAlert(lg("lg_autobackup"), core::lgformat(lg("lg_autobackup2"), "Dropbox"),
                          {lg("lg_ok")});
        end_autorestore();
        return;
    }
    core::globals().autoloadnetworkerror = 0;
    const std::string last = core::db_getvaluepref(0, core::keys::lauld, "");
    if (last.empty()) {
        autorestore_download(mode, "");
        return;
    }
    DropboxGlobals& g = dropbox_globals();
    // An answer left from an earlier query is cleared before asking, or the watcher would take it
    // for the new one on the next frame.
    g.metadltrue.reset();
    g.metadl_error = false;
    connect_client();
    dropbox()->getMeta(k_autobackup_name);
    watch([mode, last] {
        DropboxGlobals& g = dropbox_globals();
        if (g.metadl_error) {
            end_autorestore();
            return true;
        }
        if (!g.metadltrue)
            return false;
        // Any difference counts, not only a later time, since the two are compared as text.
        // "notime" differs from a stored time too, so the backup is loaded, but it is passed on as
        // "" and never stored as a time.
        const std::string now = *g.metadltrue;
        // Nothing newer than what this device sent or loaded last.
        if (now == last)
            end_autorestore();
        else
            autorestore_download(mode, now == "notime" ? "" : now);
        return true;
    });
}

// ---- The loaded client -----------------------------------------------------

DropboxModule* dropbox() {
    return module_slot().get();
}

void load_dropbox(std::optional<DropboxPaths> paths) {
    // Replaces a client that is already loaded; the old one's restore and authorisation callbacks
    // then find their state gone and stop. Without given paths the version 1 paths are used.
    module_slot() = std::make_unique<DropboxModule>(paths ? std::move(*paths) : dropbox_v1_paths());
}

// Pointers from dropbox() are invalid after this, and the next call gives null until a client is
// loaded again.
void unload_dropbox() {
    module_slot().reset();
}

} // namespace backup::screens
