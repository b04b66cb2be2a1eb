/*
 * The storage permission checker (see storagepermissionchecker.h).
 */
#include "day/storagepermissionchecker.h"

#include "app/state.h"
#include "l10n/languages.h"
#include "platform/device/permissions.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"

#include <algorithm>
#include <utility>

namespace day::storagePermissionChecker {

using namespace platform;
using l10n::lg;

namespace {

// The step that waits for the user's answer; the module's only state.
std::function<void()>& pending() {
    static std::function<void()> callback;
    return callback;
}

// Runs the pending step once. It is taken out first, so that a step which
// opens another alert of this module keeps the callback it hands over.
void run_pending() {
    std::function<void()> callback = std::move(pending());
    pending() = nullptr;
    if (callback)
        callback();
}

void refusal_alert() {
    native::showAlert(lg("lg_cp_pelun"), lg("lg_storage_fail"), {lg("lg_ok")});
}

// The answer of the system's request.
bool on_request_result(const Event& event) {
    std::vector<std::string> list;
    auto it = event.data.find("grantedAppPermissions");
    if (it != event.data.end() && it->is_array())
        for (const auto& item : *it)
            if (item.is_string())
                list.push_back(item.get<std::string>());
    if (it != event.data.end() && it->is_array() && granted(list))
        run_pending();
    else
        refusal_alert();
    return true;
}

// The user's answer to the explanation alert. Only a pressed button counts:
// an alert that goes away without one leaves everything as it was.
bool on_explanation_answer(const Event& event) {
    if (event.text("action") != "clicked")
        return true;
    const int index = event.data.value("index", 0);
    if (index == 1) {
        if (granted())
            run_pending();
        else if (can_request_permissions())
            request_permission(k_permission, on_request_result);
        else
            run_pending(); // nothing to ask: go on as if it were granted
    } else if (index == 2) {
        refusal_alert();
    }
    return true;
}

void show_explanation(const char* message_key, std::function<void()> callback) {
    pending() = std::move(callback);
    native::showAlert(lg("lg_storage_req"), lg(message_key), {lg("lg_ok"), lg("lg_cancel")},
                      on_explanation_answer);
}

} // namespace

bool granted(const std::optional<std::vector<std::string>>& permissions) {
    const std::vector<std::string> list = permissions ? *permissions : granted_permissions();
    return std::find(list.begin(), list.end(), k_permission) != list.end();
}

bool check() {
    const app::RunState& s = app::state();
    // The simulator reports no API level, so it never asks.
    const int api_level = s.isSimulator ? 0 : android_api_level();
    if (s.whatplatform != "Android" || api_level < 23)
        return true;
    return granted();
}

void showInitialPopup(std::function<void()> callback) {
    show_explanation("lg_storage_bu", std::move(callback));
}

void showPhotoPopup(std::function<void()> callback) {
    show_explanation("lg_storage_ph", std::move(callback));
}

bool has_pending() {
    return static_cast<bool>(pending());
}

void reset() {
    pending() = nullptr;
}

} // namespace day::storagePermissionChecker
