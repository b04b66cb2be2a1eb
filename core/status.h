/*
 * Status reports: the analytics event that tells which reminders are on, and
 * the record of a consent acceptance sent to the app's server.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* k_terms_accept_path = "/!uploaduserdata/termsAccept_v2.php";

// Sends the event "Notifications" / "notifications" / "isSet" with the
// reminder flags of the active user's "!nf!" (period "1", ovulation "2",
// pill "6"), when the analytics client exists.
void recordNotifications();

// What became of the record of an accepted consent.
enum class ConsentRecording {
    not_sent, // this device records no consent on the server
    recorded, // the server took the record
    failed,   // no answer, or the server refused it
};

// Sends the record of an accepted consent (its version, when it has one, and
// the accepted texts) to the app's server. Only on iOS with the
// advertising-id service present and tracking allowed; elsewhere nothing is
// sent and done hears not_sent at once. Otherwise done hears, when the
// request has ended, recorded for an answer with a 2xx status and failed for
// a network error or any other status. Nothing is stored here: whoever asked
// for the consent keeps it as given only when it was recorded or needs no
// record, so that a consent the server never took is not taken as given.
void recordTermsAcceptanceTime(std::optional<double> version, const std::vector<std::string>& texts,
                               std::function<void(ConsentRecording)> done = {});

} // namespace core
