/*
 * The location-data partner stand-ins: recorded calls and a collection flag.
 */
#include "platform/sdk/partners_sdk.h"

#include <map>
#include <memory>

namespace platform::sdk {

// Drives a partner through a handful of flags and a call record. Both init calls go through start,
// which records the call, installs the listener and then answers it with an event whose isError
// follows the configured outcome of "init". Collection is separate from starting: the enable and
// register calls set one shared flag, the disable and deregister calls clear it, so the last call
// decides.
void LocationPartnerSdk::start(SdkHandler listener, Json args, const char* op) {
    record(op, std::move(args));
    set_handler(std::move(listener));
    Outcome o = outcome("init");
    if (o == Outcome::succeed) {
        m_started = true;
        send_later({{"phase", "init"}, {"isError", false}});
    } else if (o == Outcome::fail) {
        send_later({{"phase", "init"}, {"isError", true}});
    }
}

void LocationPartnerSdk::init(SdkHandler listener, const std::string& key) {
    Json args = Json::object();
    // Only "placed" gets its key into the record; for another partner the key passed in is dropped
    // here.
    if (name() == "placed")
        args["key"] = key;
    start(std::move(listener), args, "init");
}

void LocationPartnerSdk::initWithDebug(SdkHandler listener) {
    m_debug = true;
    start(std::move(listener), Json::object(), "initWithDebug");
}

void LocationPartnerSdk::enableSDKCollection() {
    record("enableSDKCollection");
    m_collecting = true;
}

void LocationPartnerSdk::disableSDKCollection() {
    record("disableSDKCollection");
    m_collecting = false;
}

void LocationPartnerSdk::userUpdatedConsentGrantingInit(const std::string& consent_text) {
    record("userUpdatedConsentGrantingInit", {{"text", consent_text}});
}

void LocationPartnerSdk::registerUser() {
    record("registerUser");
    m_collecting = true;
}

void LocationPartnerSdk::deregisterUser() {
    record("deregisterUser");
    m_collecting = false;
}

void LocationPartnerSdk::reset() {
    StandInSdk::reset();
    m_started = m_debug = m_collecting = false;
}

LocationPartnerSdk& partner_sdk(const std::string& name) {
    static std::map<std::string, std::unique_ptr<LocationPartnerSdk>> sdks;
    auto& slot = sdks[name];
    // An empty slot means first use of this name, and the SDK made here is kept for the rest of
    // the run.
    if (!slot)
        slot = std::make_unique<LocationPartnerSdk>(name, name == "xmode");
    return *slot;
}

void reset_partner_sdks() {
    for (const char* name : {"xmode", "unacast", "cuebiq", "placed"})
        partner_sdk(name).reset();
}

} // namespace platform::sdk
