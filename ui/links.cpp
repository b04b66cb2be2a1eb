/*
 * Links handed to the system (see links.h).
 */
#include "ui/links.h"

#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/native/url_target.h"

namespace ui {

// Passes the URL to the system before classifying it, so the alert follows an attempt already
// made; the phone case returns early, which keeps a null text key from reaching lg.
void open_link(const std::string& url) {
    namespace native = platform::native;
    native::openURL(url);
    const char* said = nullptr;
    switch (native::url_target(url)) {
    case native::UrlTarget::desktop_program:
        said = "lg_link_inbrowser";
        break;
    case native::UrlTarget::nothing:
        said = "lg_link_nostore";
        break;
    case native::UrlTarget::phone:
        return;
    }
    native::showAlert("Pelun", l10n::lg(said), {l10n::lg("lg_ok")});
}

} // namespace ui
