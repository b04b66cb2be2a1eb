/*
 * The newsletter and backup-id requests. The address and the backup id come
 * from the user and travel as header values; the HTTP client refuses a
 * request whose header holds a line break, which then ends as a network
 * error, so no input can add headers of its own.
 */
#include "core/newsletter.h"

#include "core/shell_link.h"
#include "core/state.h"
#include "platform/native/native.h"
#include "platform/net/http.h"

namespace core {

namespace {

using platform::native::Indicator;

void send_newsletter_request(const std::string& path, platform::network::RequestParams params,
                             RequestCallback onSuccess, RequestCallback onFailure) {
    platform::native::setActivityIndicator(Indicator::on);
    params.body = "data=null";
    // The account's e-mail goes to the app's server only.
    params.redirects = platform::network::Redirects::none;
    platform::network::request(
        platform::network::server_base_url() + path, "POST",
        [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](const platform::Event& e) {
            if (e.text("phase") != "ended")
                return;
            platform::native::setActivityIndicator(Indicator::off);
            if (e.data.value("isError", false)) {
                core_log("newsletter request failed: " + e.text("errorMessage"));
                platform::native::showAlert(lg("lg_subscribe_title"), lg("lg_pwr_network"), {lg("lg_ok")});
                return;
            }
            if (e.text("response") == "success") {
                if (onSuccess)
                    onSuccess();
            } else if (onFailure) {
                onFailure();
            }
        },
        std::move(params));
}

} // namespace

void uploadSubscriptionEmail(const std::string& email, RequestCallback onSuccess, RequestCallback onFailure) {
    platform::network::RequestParams params;
    params.headers = {{"eMail", email}, {"platform", platform_code()}, {"slang", prefs().actlanguage}};
    send_newsletter_request(k_subscribe_path, std::move(params), std::move(onSuccess), std::move(onFailure));
}

void removeSubscriptionEmail(const std::string& email, RequestCallback onSuccess, RequestCallback onFailure) {
    platform::network::RequestParams params;
    params.headers = {{"eMail", email}};
    send_newsletter_request(k_unsubscribe_path, std::move(params), std::move(onSuccess),
                            std::move(onFailure));
}

void sendAutoBackupID(const std::string& email, const std::string& backupId, RequestCallback done) {
    platform::network::RequestParams params;
    params.headers = {{"Content-Type", "text/plain"}, {"eMail", email}, {"id", backupId}};
    params.body = "data=null";
    params.redirects = platform::network::Redirects::none;
    platform::network::request(
        platform::network::server_base_url() + k_backup_id_path, "POST",
        [done = std::move(done)](const platform::Event& e) {
            if (e.text("phase") != "ended")
                return;
            platform::native::setActivityIndicator(Indicator::off);
            if (e.data.value("isError", false)) {
                core_log("backup id request failed: " + e.text("errorMessage"));
                return;
            }
            if (done)
                done();
        },
        std::move(params));
}

} // namespace core
