/*
 * The reminder report and the consent record.
 */
#include "core/status.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/device/profile.h"
#include "platform/net/http.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace core {

namespace {

// Sends two small reports and stores nothing itself: an analytics event with the reminder
// switches, and a web request that records an accepted consent. The event is dropped when there is
// no analytics client. The consent record must first pass the platform and advertising checks,
// either of which ends it early as not_sent; after that the event that ends the request decides
// the outcome.
const char* flag(const std::string& kinds, char digit) {
    return kinds.find(digit) != std::string::npos ? "true" : "false";
}

} // namespace

void recordNotifications() {
    AnalyticsClient* ga = services().googleAnalytics;
    if (!ga)
        return;
    // The digits are searched one by one, so their order is free: "16" gives period "true",
    // ovulation "false" and pill "true". The default "0" turns all three off.
    const std::string kinds = db_getvaluepref(prefs().actuserid, core::keys::nf, "0");
    nlohmann::json event{
        {"category", "Notifications"},
        {"action", "notifications"},
        {"label", "isSet"},
        {"value", 0},
        {"reminders",
         {{"period", flag(kinds, '1')}, {"ovulation", flag(kinds, '2')}, {"pill", flag(kinds, '6')}}}};
    ga->logEvent(event);
}

void recordTermsAcceptanceTime(std::optional<double> version, const std::vector<std::string>& texts,
                               std::function<void(ConsentRecording)> done) {
    // The callback is copied into tell, and tell into the request's handler, so it outlives this
    // call. An empty std::function throws when called, hence the test.
    auto tell = [done](ConsentRecording outcome) {
        if (done)
            done(outcome);
    };
    if (!platform::is_ios())
        return tell(ConsentRecording::not_sent);
    const platform::AdvertisingInfo ad = platform::advertising_info();
    if (!ad.available || !ad.trackingEnabled)
        return tell(ConsentRecording::not_sent);

    // Cutting an empty text at 0 is allowed and leaves it empty, which then becomes "00".
    std::string country = platform::locale_country().substr(0, 2);
    if (country.empty())
        country = "00";
    const std::string url = platform::network::server_base_url() + k_terms_accept_path +
                            "?cb=" + number_text(static_cast<long long>(std::floor(now_seconds())));

    platform::network::RequestParams params;
    // The texts travel as a JSON array without indentation, so line breaks inside them are escaped
    // and the header value stays on one line. Bytes that are not UTF-8 are replaced instead of
    // making dump throw.
    params.headers = {
        {"Content-Type", "text/plain"},
        {"id", shell_isSimulator() ? std::string("simadvertisingId") : ad.id},
        {"it", "idfa"},
        {"c", country},
        {"av", shell_appversion()},
        {"tv", version ? number_text(*version) : std::string("0")},
        {"ts", nlohmann::json(texts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)},
        {"pr", "1"},
        {"an", "x"}};
    params.body = "data=null";

    platform::network::request(
        url, "GET",
        [tell](const platform::Event& e) {
            if (e.text("phase") != "ended")
                return;
            if (e.data.value("isError", false)) {
                core_log("termsAccept failed: " + e.text("errorMessage"));
                return tell(ConsentRecording::failed);
            }
            // An answer without a status counts as -1 and so as failed.
            const int status = e.data.value("status", -1);
            core_log("termsAccept answer " + std::to_string(status) + ": " + e.text("response"));
            tell(status >= 200 && status < 300 ? ConsentRecording::recorded : ConsentRecording::failed);
        },
        std::move(params));
}

} // namespace core
