/*
 * Two pop-ups the month calendar shows over itself:
 *
 * `fullscreenInfoAd` lays the information page named by the server
 * configuration over the calendar (once per version of that page, by the
 * calendar's rule), with a dimmed overlay and a close button. The page is
 * an outside address and is never given the documents folder as its base.
 *
 * `locationRequestPopup` asks the user to let the app use the device's
 * location (type 1, "Enable Now") or tells that location is required and
 * offers the system settings (type 2). Every showing stores its time in
 * `!locdt!`; every answer stores 1 in `!locreq!` and goes to both analytics
 * services.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/native/webview.h"

#include <functional>
#include <string>

namespace ads {

namespace fullscreenInfoAd {
// The calendar's rule: the page is due when the server configuration names
// one (`fullscreenInfoURL` not empty), its version is above 0 and the
// version last shown (`!fsInfoVer!`, read as a number) is below it.
bool due(const std::string& url, double version);
// After showing: the shown version is stored in `!fsInfoVer!`.
void mark_shown(double version);
void showAd();
void closeAd();
bool shown();
platform::ShapePtr overlay();
platform::ImagePtr close_button();
} // namespace fullscreenInfoAd

namespace locationRequestPopup {
using Callback = std::function<void(bool)>;
platform::GroupPtr show(int type, Callback callback = {});
void hide();
bool shown();
// The buttons of the pop-up by their labels, for tests and the driver.
platform::ShapePtr button(const std::string& label);
platform::ShapePtr close_button();
} // namespace locationRequestPopup

void reset_popups();

// A web pop-up that refused an address (a close link, a load error) closes
// itself: the next turn, when it is still the open pop-up. The platform's
// pop-up only refuses; closing is the app's part.
void close_web_popup_soon(const platform::native::WebViewPtr& popup);

} // namespace ads
