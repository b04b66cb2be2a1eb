/*
 * The newsletter and backup-id requests to the app's server: register an
 * e-mail address for the newsletter, remove it, and report the backup id
 * that the automatic backup uses for an address. The screens decide when to
 * send them and keep the subscription state themselves.
 */
#pragma once

#include <functional>
#include <string>

namespace core {

inline constexpr const char* k_subscribe_path = "/!uploaduserdata/upload_subscription.php";
inline constexpr const char* k_unsubscribe_path = "/!uploaduserdata/remove_subscription.php";
inline constexpr const char* k_backup_id_path = "/!uploaduserdata/sendAutoBackupID.php";

using RequestCallback = std::function<void()>;

// Registers the address. The activity indicator shows while the request
// runs; an answer that is exactly "success" calls onSuccess, any other
// answer onFailure (each only when given). A network error shows the alert
// `lg_subscribe_title` / `lg_pwr_network` / `lg_ok` and calls neither.
void uploadSubscriptionEmail(const std::string& email, RequestCallback onSuccess = {},
                             RequestCallback onFailure = {});
// Removes the address, in the same way.
void removeSubscriptionEmail(const std::string& email, RequestCallback onSuccess = {},
                             RequestCallback onFailure = {});
// Reports the pair of address and backup id. Any complete answer switches
// the activity indicator off and calls done; a network error only switches
// the indicator off.
void sendAutoBackupID(const std::string& email, const std::string& backupId, RequestCallback done);

} // namespace core
