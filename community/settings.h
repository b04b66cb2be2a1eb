/*
 * The values of the community area that the maker's accounts give: the
 * community server's address, the two salts that the app shares with that
 * server for the login proof and the chat token, and the product's page on
 * Facebook.
 *
 * They are settings with built-in defaults. The file "build-settings.json"
 * in the resource folder may replace them ({"communityServer": "...",
 * "communitySalt1": "...", "communitySalt2": "...", "facebookPage": "..."}),
 * and the environment variables PELUN_COMMUNITY_URL and PELUN_FACEBOOK_URL
 * replace the two addresses for a run (the tests point them at loopback
 * servers). The salts are never written to the log.
 *
 * The community server receives the account's password, so its address
 * must be an https address; plain http is accepted only for a server on
 * this machine's loopback address.
 */
#pragma once

#include <string>
#include <string_view>

namespace community {

struct CommunitySettings {
    // The community server's base address, without a closing "/".
    std::string server = "https://community.pelun.example";
    // A copy of the community server for trials; nothing in this build uses it.
    std::string staging_server = "https://stage.pelun.example";
    // 39 characters each: letters, digits, spaces and "!".
    std::string salt1 = "Pelun chat 7Qx2 Lm9v Kd4 Rs81 Tz wHa3e!";
    std::string salt2 = "Morning tea 5Jp8 Nc2 Wq7 Ub4 Ye9 Gf6 X!";
    // The product's page on Facebook, a secure address.
    std::string facebookPage = "https://www.facebook.com/pelunx.example";
};

// The settings in force: the defaults, replaced by the settings file and the
// environment the first time they are asked for.
CommunitySettings& settings();
// Reads the file and the environment again (after either changed, in tests).
void reload_settings();

// True when a text can serve as a salt: 39 letters, digits, spaces or "!".
bool valid_salt(std::string_view salt);
// True when an address may carry the account: https, or http to a loopback host.
bool valid_server_address(std::string_view url);

} // namespace community
