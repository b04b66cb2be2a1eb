/*
 * The hooks of the backup screens and their answers while a hook is empty,
 * and the values the screens hand each other (see screens.h).
 */
#include "backup/screens/screens.h"

#include "core/state.h"

namespace backup::screens {

ScreenHooks& hooks() {
    static ScreenHooks h;
    return h;
}

void ask_backup_consent(std::function<void(bool)> answer, std::optional<ConsentPanel> rect, bool manageUi) {
    if (const auto& show = hooks().termsPopupBackupCommunity_show) {
        show("backup", std::move(answer), rect, manageUi);
        return;
    }
    // Without the consent pop-up the consent cannot be given, so whatever
    // needs it stays off.
    core::core_log("backup consent: no consent pop-up in this build; the consent stays refused");
    if (answer)
        answer(false);
}

bool consent_popup_visible() {
    const auto& visible = hooks().termsPopupBackupCommunity_isVisible;
    return visible && visible();
}

void tag_engagement(const std::string& feature, const std::string& action) {
    if (const auto& tag = hooks().tagEngagement)
        tag(feature, action);
}

std::string community_email() {
    const auto& email = hooks().getUserEmail;
    return email ? email() : std::string();
}

Handover& handover() {
    static Handover h;
    return h;
}

void reset_handover() {
    handover() = Handover{};
}

} // namespace backup::screens
