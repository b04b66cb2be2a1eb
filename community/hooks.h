/*
 * What the community screens ask of subsystems that are built elsewhere:
 * the consent pop-up for the community and the server backup, the partner
 * reminder service's engagement report and the e-mail sign-up pop-up. The
 * composition root fills them; an empty hook gives the answer of a service
 * that is not there (no consent is given, nothing is reported, nothing is
 * open).
 */
#pragma once

#include <functional>
#include <string>

namespace community {

struct CommunityHooks {
    // `termsPopupBackupCommunity.show(kind, callback, none, manage_ui)` for
    // the kind "community" or "backup": the callback hears whether the user
    // agreed. manage_ui false leaves the touch blocker, the pop-up flag and
    // the banner to the caller.
    std::function<void(const std::string& kind, std::function<void(bool accepted)> callback, bool manage_ui)>
        termsPopupBackupCommunity_show;
    // `derirManager.tagEngagement(feature, action)`.
    std::function<void(const std::string& feature, const std::string& action)> tagEngagement;
    // `emailPopup.hide()`.
    std::function<void()> emailPopup_hide;
};

CommunityHooks& hooks();

// The hooks through their empty answers.
void ask_consent(const std::string& kind, std::function<void(bool)> callback, bool manage_ui);
void tag_engagement(const std::string& feature, const std::string& action);

} // namespace community
