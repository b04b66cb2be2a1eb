/*
 * The settings of the community area (see settings.h).
 */
#include "community/settings.h"

#include "app/logger.h"
#include "app/state.h"
#include "core/survey.h"
#include "platform/device/files.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

namespace community {

namespace {

std::string without_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// The host of an address, without user, port or path.
std::string_view host_of(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    // An IPv6 host has colons of its own and is cut at its bracket instead, brackets kept. Without
    // a closing bracket, npos + 1 wraps to 0 and the host comes out empty.
    if (!rest.empty() && rest.front() == '[')
        return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

// A refused address leaves `into` as it was; the log names the setting but not the value.
void take_address(std::string& into, const std::string& value, const char* what) {
    std::string url = without_trailing_slashes(value);
    if (valid_server_address(url))
        into = url;
    else
        app::console(std::string("community settings: the ") + what +
                     " is no secure address; the built-in address stays");
}

// A missing key is normal and passes silently; a value of the wrong type or form is logged by its
// key alone, so no salt text gets out.
void take_salt(std::string& into, const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end())
        return;
    if (it->is_string() && valid_salt(it->get<std::string>()))
        into = it->get<std::string>();
    else
        app::console(std::string("community settings: ") + key +
                     " is not 39 letters, digits, spaces or \"!\"; the built-in salt stays");
}

CommunitySettings read_settings() {
    CommunitySettings s;
    std::string text;
    // Most builds have no settings file; only one that is there is read.
    if (platform::file_exists(
            platform::path_for_file(core::k_build_settings_file, platform::Folder::Resource)) &&
        platform::read_file(core::k_build_settings_file, platform::Folder::Resource, text)) {
        // With exceptions off, broken JSON yields a discarded value that is no object, so the
        // defaults stay.
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_object()) {
            if (auto it = j.find("communityServer"); it != j.end() && it->is_string())
                take_address(s.server, it->get<std::string>(), "community server");
            if (auto it = j.find("facebookPage"); it != j.end() && it->is_string())
                take_address(s.facebookPage, it->get<std::string>(), "Facebook page");
            take_salt(s.salt1, j, "communitySalt1");
            take_salt(s.salt2, j, "communitySalt2");
        }
    }
    // Runs after the file so that the environment wins; an empty variable counts as unset.
    if (const char* url = std::getenv("PELUN_COMMUNITY_URL"); url && *url)
        take_address(s.server, url, "community server");
    if (const char* url = std::getenv("PELUN_FACEBOOK_URL"); url && *url)
        take_address(s.facebookPage, url, "Facebook page");
    // Whatever else the app writes, these values never reach a log file.
    app::add_log_secret(s.salt1);
    app::add_log_secret(s.salt2);
    return s;
}

std::optional<CommunitySettings>& slot() {
    static std::optional<CommunitySettings> s;
    return s;
}

} // namespace

CommunitySettings& settings() {
    if (!slot())
        slot() = read_settings();
    return *slot();
}

// Assigns into the filled slot, so references from `settings()` stay valid but see the new values.
void reload_settings() {
    slot() = read_settings();
}

bool valid_salt(std::string_view salt) {
    if (salt.size() != 39)
        return false;
    for (char c : salt) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '!';
        if (!ok)
            return false;
    }
    return true;
}

bool valid_server_address(std::string_view url) {
    const std::string_view host = host_of(url);
    if (host.empty())
        return false;
    if (url.rfind("https://", 0) == 0)
        return true;
    if (url.rfind("http://", 0) == 0)
        return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
    return false;
}

} // namespace community
