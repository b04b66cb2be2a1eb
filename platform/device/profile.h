/*
 * Device profiles: what the app reads of the phone it runs on. The headless
 * and desktop backends pick one by name (--device) and it stays fixed for
 * the run.
 *
 * Besides the profile this file answers the device information the app asks
 * for: platform, versions, model, the app's own name and version, the
 * interface language and locale, the status bar, and the advertising
 * identifier with the iOS tracking authorisation. Answers that a real phone
 * takes from its owner (the tracking choice) come from the device settings
 * file (see settings.h).
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct DeviceProfile {
    std::string name;         // "android", "iphone", "iphone8", "ipad"
    std::string platform;     // "android" or "ios" (system.getInfo("platform"))
    std::string platformName; // "Android" or "iPhone OS"
    std::string model;        // "Pixel 5", "iPhone13,2", "iPhone10,4", "iPad7,5"
    std::string architecture; // "arm64-v8a", "iPhone13,2", ...
    int pixelWidth = 1080;
    int pixelHeight = 2160;
    double safeAreaTopPx = 0;           // notch inset in pixels
    std::string environment = "device"; // "device" or "simulator"
    bool hasBackKey = true;             // Android back and menu keys
    std::string orientation = "portrait";
    std::string platformVersion; // "11", "14.4", ...
    int androidApiLevel = 0;     // 0 off Android
    bool hasLocation = true;     // offers location events
    bool hasCamera = true;
    bool hasPhotoLibrary = true;
    bool hasFingerprint = false;   // a fingerprint (Touch ID) service
    bool hasAdvertisingId = false; // an advertising-identifier service
    std::string advertisingId;     // the identifier that service reports once tracking is allowed
};

// Known names; an unknown name gives nullptr.
const DeviceProfile* find_profile(const std::string& name);
std::vector<std::string> profile_names();

// The profile of this run. Defaults to "android".
DeviceProfile& device();
void set_device(const DeviceProfile& profile);

// True in the simulator environment.
bool is_simulator();
bool is_android();
bool is_ios();

// The app's own name and version as the installed package reports them.
std::string app_name();    // "Pelun X"
std::string app_version(); // platform::application_version

// Android API level of the profile, 0 on every other platform.
int android_api_level();

// The device's interface language as a language tag ("de-CH", "zh-Hant-TW"):
// the override set here, else --lang, else $LANG ("de_CH.UTF-8" reads
// "de-CH"); the empty text when none can be read ("C", "POSIX", unset).
std::string interface_language();
void set_interface_language(const std::string& tag); // the empty text clears the override
// The locale's language ("de", lower case) and country ("CH", upper case),
// read from the same tag; the empty text when it has none.
std::string locale_language();
std::string locale_country();

// The status bar, which the app hides at start.
enum class StatusBar { visible, hidden };
void set_status_bar(StatusBar mode);
StatusBar status_bar();

// The advertising-identifier service (iOS only).
struct AdvertisingInfo {
    bool available = false;       // the profile has the service
    bool trackingEnabled = false; // the owner allows tracking
    std::string id;               // the identifier; all zeros while tracking is not allowed
};
AdvertisingInfo advertising_info();

// The iOS tracking authorisation: "notDetermined", "authorized", "denied" or
// "restricted"; the empty text off iOS. It starts as the settings file's
// "trackingStatus" ("notDetermined" when unset).
std::string tracking_status();
// Shows the system's tracking request (only on iOS, and only while the
// status is "notDetermined") and later answers with the new status, the
// settings file's "trackingAnswer" ("denied" when unset); when the status is
// already settled it later answers with that status. False off iOS, and then
// nothing is called.
bool request_tracking_authorization(std::function<void(const std::string& status)> answer);

} // namespace platform
