/*
 * Stand-ins for the location-data partner SDKs: X-Mode, Unacast, Cuebiq and
 * Placed. Each records the calls the partner managers make (start with a
 * listener, the debug start where the vendor has one, enabling and disabling
 * the collection, the consent text, registering the user) in memory and in
 * "adsdk.log", and keeps whether collection is on. No location leaves the
 * machine. Whether the plug-in loads and how the start answers come from the
 * partner's entry of "sdk-settings.json", as for the ad SDK stand-ins
 * ("xmode", "unacast", "cuebiq", "placed").
 */
#pragma once

#include "platform/sdk/ads_sdk.h"

#include <string>

namespace platform::sdk {

class LocationPartnerSdk : public StandInSdk {
  public:
    LocationPartnerSdk(std::string name, bool has_debug_start)
        : StandInSdk(std::move(name)), m_has_debug_start(has_debug_start) {}

    // The listener hears {"phase": "init"} (isError on a failed start).
    void init(SdkHandler listener, const std::string& key = {});
    bool hasDebugStart() const { return m_has_debug_start; }
    void initWithDebug(SdkHandler listener);
    void enableSDKCollection();
    void disableSDKCollection();
    void userUpdatedConsentGrantingInit(const std::string& consent_text);
    void registerUser();
    void deregisterUser();

    bool started() const { return m_started; }
    bool debug_start() const { return m_debug; }
    // Whether the partner currently collects.
    bool collecting() const { return m_collecting; }
    void reset() override;

  private:
    void start(SdkHandler listener, Json args, const char* op);
    bool m_has_debug_start;
    bool m_started = false;
    bool m_debug = false;
    bool m_collecting = false;
};

// "xmode", "unacast", "cuebiq", "placed".
LocationPartnerSdk& partner_sdk(const std::string& name);
void reset_partner_sdks();

} // namespace platform::sdk
