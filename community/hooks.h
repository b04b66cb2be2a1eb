/*
 * What the community screens ask of subsystems that are built elsewhere:
 * the consent pop-up for the community and the server backup, the partner
 * reminder service's engagement report, the e-mail sign-up pop-up and the
 * older first-start flow's restore. The composition root implements the
 * host and installs it at start; tests install a stub.
 */
#pragma once

#include <functional>
#include <string>

namespace community {

class CommunityHost {
  public:
    virtual ~CommunityHost() = default;
    // `termsPopupBackupCommunity.show(kind, callback, none, manage_ui)` for
    // the kind "community" or "backup": the callback hears whether the user
    // agreed. manage_ui false leaves the touch blocker, the pop-up flag and
    // the banner to the caller.
    virtual void termsPopupBackupCommunity_show(const std::string& kind,
                                                std::function<void(bool accepted)> callback,
                                                bool manage_ui) = 0;
    // `derirManager.tagEngagement(feature, action)`.
    virtual void tagEngagement(const std::string& feature, const std::string& action) = 0;
    // `emailPopup.hide()`.
    virtual void emailPopup_hide() = 0;
    // The restore that the older first-start flow starts: a silent download
    // of the newest backup that installs a found backup without asking
    // (`downloadfilepelun("forceload")` with `withoutalertswz` 1).
    virtual void silent_forceload_restore() = 0;
};

void set_host(CommunityHost* host);
// The installed host; throws std::logic_error("community: no host installed") when none is.
CommunityHost& host();

} // namespace community
