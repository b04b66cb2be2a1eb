/*
 * The partner switch list and the start of the location-data partners.
 */
#include "ads/geoservices.h"

#include "ads/globals.h"
#include "ads/location_partners.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/net/http.h"

namespace ads {

using nlohmann::json;

namespace remotePluginManager {

void save(const std::string& text) {
    if (text.empty())
        return;
    // A cache that cannot be written leaves the record in memory only.
    (void)platform::write_file(k_logplug_file, platform::Folder::Documents, text);
}

json load() {
    std::string text;
    if (!platform::file_exists(platform::path_for_file(k_logplug_file, platform::Folder::Documents)) ||
        !platform::read_file(k_logplug_file, platform::Folder::Documents, text))
        return "";
    json parsed = json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

} // namespace remotePluginManager

bool partner_switch_on(const json& value) {
    std::optional<double> n = as_number(value);
    return n && *n > 0;
}

namespace {

void start_partners(const json& record) {
    if (!record.is_object())
        return;
    const std::string& platform = platform::device().platform;
    const char* key = platform == "android" ? "a" : platform == "ios" ? "i" : nullptr;
    if (!key)
        return;
    auto it = record.find(key);
    if (it == record.end() || !it->is_object())
        return;
    auto xm = it->find("xm");
    if (xm != it->end() && partner_switch_on(*xm))
        xmodeManager().init();
    // The switches "ne", "pl", "cu" and "un" are read and start nothing.
}

} // namespace

void initialiseGeoServices(bool hasLocation) {
    if (host().isFromEU())
        return;
    if (!hasLocation && !platform::is_simulator())
        return;
    platform::network::request(server_base() + "/!extras/logPlug.php", "GET", [](const platform::Event& e) {
        json record;
        if (e.data.value("isError", false)) {
            record = remotePluginManager::load();
        } else {
            const std::string body = e.text("response");
            json parsed = json::parse(body, nullptr, false);
            if (parsed.is_object()) {
                remotePluginManager::save(body);
                record = parsed;
            } else {
                record = remotePluginManager::load();
            }
        }
        start_partners(record);
    });
}

} // namespace ads
