/*
 * `termsPopupBackupCommunity`: asks for the two further consents, to the
 * backup of the diary on the app's server (kind "backup", "!tm_bu!") and to
 * the community (kind "community", "!tm_com!"). Each is a yes or no without
 * a version; the texts are the server configuration's `backup_t_and_c` and
 * `community_t_and_c`. The panel is that of the consent pop-up without an
 * introduction, and its list never scrolls; a refusal always closes it. The
 * caller hears the answer through its callback.
 *
 * Where the app records consents on the app's server, the consent is kept
 * as given only once the server took the record; the caller goes on with
 * the user's answer at once all the same, and a consent that could not be
 * recorded is asked for again at the next use.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <optional>
#include <string>

namespace users {

class ConsentPanel;

namespace termsPopupBackupCommunity {

// Where the panel stands: x its horizontal centre, w and h its size; an
// unset value keeps the default (the screen's centre, the visible width
// less 50, the visible height less 150).
struct PanelRect {
    std::optional<double> x, w, h;
};

// Shows the pop-up for kind "backup" or "community" unless that consent is
// given already (then it returns at once without calling back) or the
// pop-up is shown (then this call does nothing). The callback hears true
// after an agreement, before the pop-up closes, and false after a refusal,
// once it has closed. manage_ui is false when the pop-up opens over another
// pop-up that keeps the touch blocker, the pop-up flag and the banner.
void show(const std::string& kind, std::function<void(bool)> callback = {},
          std::optional<PanelRect> rect = std::nullopt, bool manage_ui = true);
void hide();
bool isVisible();

// What tests look at.
ConsentPanel* panel();
const std::string& shown_kind();
void reset();

} // namespace termsPopupBackupCommunity

} // namespace users
