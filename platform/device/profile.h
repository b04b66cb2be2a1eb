/*
 * Device profiles: what the app reads of the phone it runs on. The headless
 * and desktop backends pick one by name (--device) and it stays fixed for
 * the run.
 */
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DeviceProfile {
    std::string name;          // "android", "iphone", "iphone8", "ipad"
    std::string platform;      // "android" or "ios" (system.getInfo("platform"))
    std::string platformName;  // "Android" or "iPhone OS"
    std::string model;         // "Pixel 5", "iPhone13,2", "iPhone10,4", "iPad7,5"
    std::string architecture;  // "arm64-v8a", "iPhone13,2", ...
    int pixelWidth = 1080;
    int pixelHeight = 2160;
    double safeAreaTopPx = 0;  // notch inset in pixels
    std::string environment = "device"; // "device" or "simulator"
    bool hasBackKey = true;    // Android back and menu keys
    std::string orientation = "portrait";
};

// Known names; an unknown name gives nullptr.
const DeviceProfile* find_profile(const std::string& name);
std::vector<std::string> profile_names();

// The profile of this run. Defaults to "android".
DeviceProfile& device();
void set_device(const DeviceProfile& profile);

} // namespace platform
