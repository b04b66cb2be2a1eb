/*
 * Status reports: the analytics event that tells which reminders are on, and
 * the record of a consent acceptance sent to the app's server.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* k_terms_accept_path = "/!uploaduserdata/termsAccept_v2.php";

// Sends the event "Notifications" / "notifications" / "isSet" with the
// reminder flags of the active user's "!nf!" (period "1", ovulation "2",
// pill "6"), when the analytics client exists.
void recordNotifications();

// Sends the record of an accepted consent (its version, when it has one, and
// the accepted texts) to the app's server. Only on iOS with the
// advertising-id service present and tracking allowed; elsewhere nothing
// happens. When the request fails with a network error, a given version is
// stored as the accepted consent version "!tm_ver!"; the consents of the
// server backup and the community carry no version and store nothing.
void recordTermsAcceptanceTime(std::optional<double> version, const std::vector<std::string>& texts);

} // namespace core
