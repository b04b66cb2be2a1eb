/*
 * The hooks of the community screens (see hooks.h).
 */
#include "community/hooks.h"

namespace community {

CommunityHooks& hooks() {
    static CommunityHooks h;
    return h;
}

void ask_consent(const std::string& kind, std::function<void(bool)> callback, bool manage_ui) {
    if (hooks().termsPopupBackupCommunity_show) {
        hooks().termsPopupBackupCommunity_show(kind, std::move(callback), manage_ui);
        return;
    }
    // Without the consent pop-up no one can agree: the answer is no.
    if (callback)
        callback(false);
}

void tag_engagement(const std::string& feature, const std::string& action) {
    if (hooks().tagEngagement)
        hooks().tagEngagement(feature, action);
}

} // namespace community
