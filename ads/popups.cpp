/*
 * The information page and the location-permission pop-up.
 */
#include "ads/popups.h"

#include "ads/banner.h"
#include "ads/globals.h"
#include "ads/location_partners.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/state.h"
#include "core/theme.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/render/unicode.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace ads {

using platform::Display;
using platform::Event;
using platform::Runtime;

namespace {

// Shows two pop-ups over the calendar, a web page with a dimmed surround and a question about the
// device's location, each with its state in one static record. The page is opened by showAd and
// taken down by closeAd, which a touch, the back key, a second showAd or reset_popups can call.
// The location pop-up is built by show; its buttons, close area and back key all end in answer,
// which hides it, records the reply and then runs the callback or opens the settings. Both set
// popupIsOpen while up and clear it a little after closing.
bool modern_theme() {
    return core::prefs().acttheme == "50";
}

std::string close_image() {
    return modern_theme() ? "graphics/theme50/closebtn.png" : "graphics/theme0/close_button_small.png";
}

// The flag stays true for 250 ms after a close, so whatever reads it in that time still finds a
// pop-up open. The location pop-up's callback runs inside this interval.
void clear_popup_flag_later() {
    Runtime::get().perform_with_delay(250, [](const Event&) { globals().popupIsOpen = false; });
}

bool back_key_mode() {
    return app::state().androidbackbutton == 1;
}

// ---- Information page ----

struct InfoPage {
    platform::native::WebViewPtr view; // the embedded way only
    platform::ShapePtr overlay;
    platform::ImagePtr close;
    // 0 stands for no key listener; it is set in back-key mode and has to be removed before the
    // record is cleared, or the listener would outlive the page.
    platform::ListenerId keys = 0;
    bool shown = false;
};

InfoPage& info() {
    static InfoPage p;
    return p;
}

} // namespace

namespace fullscreenInfoAd {

// The test is written as a negation so that a version that is not a number also ends as not due. A
// stored text that gives no number counts as 0. With "2" stored, version 3 is due, while version 2
// is not, since the comparison is strict.
bool due(const std::string& url, double version) {
    if (url.empty() || !(version > 0))
        return false;
    const std::optional<double> stored = text_number(core::db_getvaluepref(0, core::keys::fsInfoVer, "0"));
    return stored.value_or(0) < version;
}

// showAd does not store the version itself. The caller has to call this as well, or due() goes on
// answering true for the same page.
void mark_shown(double version) {
    core::bookkeeping(core::db_insertpref(0, core::keys::fsInfoVer, number_text(version)));
}

bool shown() {
    return info().shown;
}
platform::ShapePtr overlay() {
    return info().overlay;
}
platform::ImagePtr close_button() {
    return info().close;
}

// Takes the page down and may be called at any time: with nothing shown it leaves after the
// listener check, without touching the banner or the flag. Both ways of showing the page are
// covered, the embedded view by removeSelf and the web pop-up by cancelWebPopup.
void closeAd() {
    InfoPage& p = info();
    if (p.keys)
        Runtime::get().remove_listener(p.keys);
    p.keys = 0;
    if (!p.shown && !p.overlay)
        return;
    clear_popup_flag_later();
    if (p.view)
        p.view->removeSelf();
    platform::native::cancelWebPopup();
    reloadBanner();
    if (p.close)
        p.close->removeSelf();
    if (p.overlay)
        p.overlay->removeSelf();
    // The objects are removed from the display first; the fresh record then drops the last handles
    // kept here and sets `shown` back to false.
    p = InfoPage{};
}

// Builds the page from back to front: overlay, web page, close button. A page still up is closed
// first, so there is one set of objects and one key listener at a time.
void showAd() {
    InfoPage& p = info();
    if (p.shown)
        closeAd();
    // This has to follow closeAd, which calls reloadBanner; in the other order the banner would be
    // asked for again under the new page.
    hideAds();
    globals().popupIsOpen = true;
    p.shown = true;
    if (back_key_mode()) {
        // Both phases of the back and menu keys are claimed, but the page closes on "up", so one
        // press closes it once. Other keys are passed on with false.
        p.keys = Runtime::get().add_listener("key", [](const Event& e) {
            const std::string key = e.text("keyName");
            if (key != "back" && key != "menu")
                return false;
            if (e.text("phase") == "up")
                closeAd();
            return true;
        });
    }
    const platform::DisplayMetrics& m = Display::metrics();
    const double notch = app::state().iphoneXFix ? m.safeAreaInsetTop : 0;
    // The overlay starts higher by the inset and is taller by the same amount, so its lower edge
    // stays in place. With an inset of 44 and an origin of 0 it runs from -44 down to the full
    // visible height.
    p.overlay = Display::newRect(nullptr, m.screenOriginX, m.screenOriginY - notch, m.viewableContentWidth,
                                 m.viewableContentHeight + notch);
    p.overlay->setFillColor(0, 0, 0, 128);
    p.overlay->name = "info page overlay";
    p.overlay->addTouchListener([](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::ended)
            closeAd();
        return true;
    });
    // Taps are events apart from touches; without this listener they would not be claimed by the
    // overlay.
    p.overlay->addTapListener([](const platform::TapEvent&) { return true; });
    const double top = app::state().iphoneXFix ? 135 : 90;
    const double left = 10, width = m.contentWidth - 20;
    // The page ends 20 units above the visible bottom. With an origin of 0, a visible height of
    // 480 and top 90 the height is 370, and the lower edge lies at 460.
    const double height = m.screenOriginY + m.viewableContentHeight - 20 - top;
    // "engine:close" and load errors end the page; the overlay and the
    // close button stay until the user touches one of them.
    auto allowed = [](const Event& e) {
        // A load error is told by the presence of the field, whatever its value, and is tested
        // before the address.
        if (e.data.contains("errorCode"))
            return false;
        // rfind with position 0 compares the beginning of the address alone, so an address that
        // has "engine:close" further along is still allowed.
        return e.text("url").rfind("engine:close", 0) != 0;
    };
    const std::string url = host().fullscreenInfoURL();
    if (settings().fullscreenInfoEmbedded) {
        p.view = platform::native::newWebView(left, top, width, height);
        p.view->name = "info page view";
        p.view->addUrlRequestListener([allowed](const Event& e) {
            if (allowed(e))
                return true;
            // The view closes itself, as the pop-up does, out of its own event.
            Runtime::get().perform_with_delay(0, [](const Event&) {
                // The view is looked up again because closeAd may have run before this turn and
                // emptied the record. Resetting the handle afterwards keeps closeAd from removing
                // the view a second time.
                if (info().view) {
                    info().view->removeSelf();
                    info().view.reset();
                }
            });
            return false;
        });
        p.view->request(url);
    } else {
        // The request handler must be passed in before showWebPopup returns the pop-up it needs,
        // so both share this holder, which is filled afterwards. A request refused before then
        // finds it empty, and close_web_popup_soon does nothing. The pointer is weak so that the
        // handler does not keep its own pop-up alive.
        auto popup = std::make_shared<std::weak_ptr<platform::native::WebView>>();
        platform::native::WebPopupOptions options;
        options.urlRequest = [allowed, popup](const Event& e) {
            if (allowed(e))
                return true;
            close_web_popup_soon(popup->lock());
            return false;
        };
        *popup = platform::native::showWebPopup(left, top, width, height, url, options);
    }
    p.close = Display::newImageRect(nullptr, close_image(), platform::Folder::Resource, 50, 50);
    // The position is the image's centre. The 50 unit button therefore stands directly above the
    // page, flush with its right edge: with a content width of 320 it covers 260 to 310 across,
    // and 40 to 90 down when top is 90.
    p.close->x = left + width - 25;
    p.close->y = top - 25;
    p.close->name = "info page close";
    p.close->addTouchListener([](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::ended)
            closeAd();
        return true;
    });
}

} // namespace fullscreenInfoAd

// ---- Location pop-up ----

namespace {

// State of the location pop-up. `group` decides whether it is up; hide() clears the display
// objects but leaves `type` and `callback` until the next show or reset_popups.
struct LocationPopup {
    platform::GroupPtr group;
    locationRequestPopup::Callback callback;
    int type = 1;
    platform::ListenerId keys = 0;
    // Keyed by the label as translated, before it is put in capitals for display.
    std::map<std::string, platform::ShapePtr> buttons;
    // The invisible touch area over the close image, not the image itself.
    platform::ShapePtr close;
};

LocationPopup& loc() {
    static LocationPopup p;
    return p;
}

// Button labels in capitals, by the Unicode rules, so that every language's
// letters change, not only the Latin ones.
std::string upper(const std::string& s) {
    return platform::upper_case(s);
}

// The stored 1 tells that the user has answered, not what the answer was; accepted or refused goes
// to the analytics as the action. Either service may be absent and is then skipped.
void record(const char* action) {
    core::bookkeeping(core::db_insertpref(0, core::keys::locreq, 1));
    if (core::services().googleAnalytics)
        core::services().googleAnalytics->logEvent(
            {{"category", "Location"}, {"label", "request"}, {"action", action}, {"value", 0}});
    if (core::services().firebaseAnalyticsManager)
        core::services().firebaseAnalyticsManager->logEvent("location_request",
                                                            {{"action", action}, {"id", 0}});
}

// The single end of the pop-up for a yes and a no. A no calls the callback with false for both
// types. A yes calls it with true for type 1, while type 2 opens the settings and does not call
// it; on the simulator a yes ends after the records.
void answer(bool yes) {
    LocationPopup& p = loc();
    const int type = p.type;
    // Type and callback are copied before anything else runs. The callback may call show() again,
    // which replaces the stored function, and the copy keeps the one that is running alive.
    locationRequestPopup::Callback callback = p.callback;
    // The pop-up goes down before the callback, so a callback that calls show() gets a new pop-up
    // instead of the old one raised again.
    locationRequestPopup::hide();
    if (yes) {
        record("accepted");
        host().tagEngagement("location", "success");
        if (platform::is_simulator())
            return;
        if (type == 1) {
            if (callback)
                callback(true);
        } else if (platform::is_ios()) {
            platform::native::openURL("app-settings:");
        } else {
            host().openSettings();
        }
    } else {
        record("refused");
        if (callback)
            callback(false);
    }
}

// Theme colours use the 0 to 255 scale; one without an alpha value is taken as opaque.
platform::Rgba rgba(const core::Colour& c) {
    return {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b),
            static_cast<double>(c.a.value_or(255))};
}

// The text is placed by its upper left corner, but the y of the finished object is its centre.
// Code that needs an edge therefore takes y plus or minus half the height, which is known once the
// text has been laid out.
platform::TextPtr text(platform::Group* g, const std::string& s, double left, double top, double width,
                       double size, const platform::Rgba& colour,
                       platform::TextAlign align = platform::TextAlign::left,
                       const char* font = "Helvetica") {
    platform::TextOptions o;
    o.text = s;
    o.left = left;
    o.top = top;
    o.width = width;
    o.fontSize = size;
    o.align = align;
    o.font = font;
    auto t = Display::newText(g, o);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    return t;
}

// Lays an invisible touch area and a centred label over the same rectangle and files the area
// under its label. Lookups through button() need that plain label, such as "Enable Now", not the
// capitals on the screen.
platform::ShapePtr add_button(platform::Group* g, const std::string& label, double left, double top, double w,
                              double h, double size, const platform::Rgba& colour, bool yes) {
    auto area = Display::newRect(g, left, top, w, h);
    area->alpha = 0;
    // With alpha 0 the area would otherwise take no touches.
    area->isHitTestable = true;
    area->name = "location button " + label;
    area->addTouchListener([yes](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::ended)
            Runtime::get().perform_with_delay(0, [yes](const Event&) { answer(yes); });
        return true;
    });
    auto t = text(g, upper(label), left, top, w, size, colour, platform::TextAlign::center, "Helvetica-Bold");
    t->y = top + h / 2; // centred on the touch area
    t->name = "location button label";
    loc().buttons[label] = area;
    return area;
}

} // namespace

namespace locationRequestPopup {

bool shown() {
    return loc().group != nullptr;
}

// Gives null for an unknown label, and for every label once hide() has emptied the map.
platform::ShapePtr button(const std::string& label) {
    auto it = loc().buttons.find(label);
    return it == loc().buttons.end() ? nullptr : it->second;
}

platform::ShapePtr close_button() {
    return loc().close;
}

// Takes the pop-up down without an answer: nothing is recorded and the callback does not run.
// answer() adds both.
void hide() {
    LocationPopup& p = loc();
    if (p.keys)
        Runtime::get().remove_listener(p.keys);
    p.keys = 0;
    clear_popup_flag_later();
    ui::touchBlocker::hide();
    if (p.group)
        p.group->removeSelf();
    p.group.reset();
    p.buttons.clear();
    p.close.reset();
}

// Shows the pop-up, or raises the one already up. In that case the new callback replaces the old
// and will get the answer, but the type, texts and stored time stay those of the first call.
platform::GroupPtr show(int type, Callback callback) {
    LocationPopup& p = loc();
    p.callback = std::move(callback);
    // The blocker is raised before the group is built or brought forward, so that the pop-up comes
    // to lie above it and keeps its touches.
    ui::touchBlocker::show();
    ui::touchBlocker::toFront();
    if (p.group) {
        // The raised blocker would otherwise cover the pop-up that is up and
        // leave it without a way to answer.
        p.group->toFront();
        return p.group;
    }
    // Values other than 2 count as type 1, so later code has two cases to tell apart.
    p.type = type == 2 ? 2 : 1;
    globals().popupIsOpen = true;
    if (back_key_mode()) {
        p.keys = Runtime::get().add_listener("key", [](const Event& e) {
            const std::string key = e.text("keyName");
            if (key != "back" && key != "menu")
                return false;
            if (e.text("phase") == "up")
                answer(false);
            return true;
        });
    }
    host().tagEngagement("location", "attempt");
    core::bookkeeping(
        core::db_insertpref(0, core::keys::locdt, number_text(std::floor(core::now_seconds()))));

    const core::ThemeColours& theme = core::theme();
    const bool modern = modern_theme();
    const std::string th = core::prefs().acttheme;
    const platform::Rgba page = rgba(theme.listpageback);
    const platform::Rgba accent =
        modern ? rgba(theme.colourCyan.value_or(core::palette::colourCyan)) : rgba(theme.listtextcolor);
    const double W = ui::visible_width();
    // Both sides follow the visible width, so the panel keeps its proportions on tall screens. A
    // width of 320 gives 288 by 304; centred in 320 by 480 its corner is at 16, 88.
    const double pw = 0.9 * W, ph = 0.95 * W;
    const platform::DisplayMetrics& m = Display::metrics();
    const double left = (m.contentWidth - pw) / 2, top = (m.contentHeight - ph) / 2;
    p.group = Display::newGroup();
    p.group->name = "location pop-up";
    auto panel = Display::newRect(p.group.get(), left, top, pw, ph);
    panel->fill = platform::Paint::solid(page);
    const double border = modern ? 0 : 4;
    if (!modern) {
        panel->stroke = (th == "16" || th == "18" || th == "19") ? platform::Rgba{128, 128, 128, 255}
                                                                 : rgba(theme.listtextcolor);
        panel->strokeWidth = border;
    }
    // Touches and taps between the buttons end at the panel and do not reach what lies under it.
    panel->addTouchListener([](const platform::TouchEvent&) { return true; });
    panel->addTapListener([](const platform::TapEvent&) { return true; });
    const double header_h = ph * (p.type == 1 ? 0.6 : 0.55);
    auto header =
        Display::newRect(p.group.get(), left + border, top + border, pw - 2 * border, header_h - border);
    header->fill = platform::Paint::solid(accent);
    auto close = Display::newImageRect(p.group.get(), close_image(), platform::Folder::Resource, 50, 50);
    close->x = left + pw - border - 35;
    close->y = top + border + 35;
    // This rectangle is given by its corner and the image by its centre, yet they coincide: 60
    // from the inner edge less half of 50 gives 35 across, and 10 plus 25 gives 35 down.
    auto close_area = Display::newRect(p.group.get(), left + pw - border - 60, top + border + 10, 50, 50);
    close_area->alpha = 0;
    close_area->isHitTestable = true;
    close_area->name = "location close";
    close_area->addTouchListener([](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::ended)
            Runtime::get().perform_with_delay(0, [](const Event&) { answer(false); });
        return true;
    });
    p.close = close_area;
    const bool type1 = p.type == 1;
    auto icon = Display::newImageRect(p.group.get(),
                                      type1 ? "graphics/theme0/location_dialog_icon_normal.png"
                                            : "graphics/theme0/location_dialog_icon_warning.png",
                                      platform::Folder::Resource, (type1 ? 192 : 252) * 0.3, 276 * 0.3);
    // From here the icon's x and y mean its upper left corner. The title's left edge and the
    // notice's top are worked out from that, by adding the full width and height.
    icon->anchorX = icon->anchorY = 0;
    icon->x = left + border + 20;
    icon->y = top + border + 20;
    const bool ios = platform::is_ios();
    const std::string title = type1
                                  ? lg("lg_allowLocationTitle1", "Allow Pelun X to Respond to Your Location")
                                  : lg("lg_allowLocationTitle2", "Location is Required");
    std::string desc;
    if (type1)
        desc = ios ? lg("lg_allowLocationDesc1_iOS",
                        "Pelun X requires location and motion data to show you important "
                        "information about your cycle at the right time and place.")
                   : lg("lg_allowLocationDesc1",
                        "Pelun X requires location to show you important information about "
                        "your cycle at the right time and place");
    else
        desc = ios ? lg("lg_allowLocationDesc2_iOS", "Pelun X uses location and motion data to show you "
                                                     "important information about your cycle. "
                                                     "Please enable location by going to Pelun X > "
                                                     "Permissions > Location from your phone\xe2\x80\x99s "
                                                     "Settings screen.")
                   : lg("lg_allowLocationDesc2", "Pelun X uses location to show you important information "
                                                 "about your cycle. Please enable "
                                                 "location by going to Pelun X > Permissions > Location from "
                                                 "your phone\xe2\x80\x99s Settings "
                                                 "screen");
    const platform::Rgba desc_colour = modern ? rgba(theme.listcattext) : rgba(theme.listtextcolor);
    const double bh = ph / 8;
    const double panel_bottom = top + ph, header_bottom = top + header_h;
    // The title takes the space between icon and close area. For the 288 panel at 16 in the modern
    // theme the type 1 icon ends at 93.6, the title starts at 103.6 and is 130.4 wide, ending 10
    // units short of the close area.
    const double title_left = icon->x + icon->width() + 10;

    // The texts take 24 / unStretchScale. On a phone taller than 4:3 that
    // size no longer fits the panel, whose proportions follow the width:
    // the notice would run out of the header and the description into the
    // buttons. There the size steps down until the texts fit.
    auto texts = Display::newGroup(p.group.get());
    double desc_bottom = 0;
    double size = 24 / ui::unstretch_scale();
    // Every round builds all the texts and then measures them, since heights are known only after
    // layout. From 24 the sizes run 22.08, 20.31 and so on; the tenth, 11.33, is below 12 and is
    // kept even if it does not fit. The loop leaves before the next step, so `size` is still the
    // size on screen and the buttons use it too.
    for (;; size *= 0.92) {
        // Removes the texts of the round before; the empty group made ahead of the loop gives the
        // first round something to remove.
        texts->removeSelf();
        texts = Display::newGroup(p.group.get());
        auto t = text(texts.get(), title, title_left, top + border + 30, left + pw - 70 - title_left,
                      size * 1.2, page, platform::TextAlign::center, "Helvetica-Bold");
        t->name = "location title";
        // The notice starts under whichever reaches lower, the icon or the title, so a title of
        // many lines pushes it down.
        const double notice_top = std::max(icon->y + icon->height(), t->y + t->height() / 2) + 15;
        auto notice = text(texts.get(), lg("lg_location_legal", k_location_legal_text), left + pw * 0.05,
                           notice_top, pw * 0.9, size, page);
        notice->name = "location notice";
        // The partners link has no colour of its own; in the flat look the
        // page colour of the header's other texts can hardly be read on the
        // cyan, so it takes the description's dark text there.
        auto partners =
            text(texts.get(), lg("lg_trusted_partners", "TRUSTED PARTNERS"), left + pw * 0.05, 0, pw * 0.9,
                 size, modern ? desc_colour : page, platform::TextAlign::right, "Helvetica-Bold");
        partners->name = "location partners";
        // The height depends on the size and the translation, so the link is created at 0 and then
        // moved until its lower edge is 12 above the header's end.
        partners->y = header_bottom - 12 - partners->height() / 2;
        partners->addTouchListener([](const platform::TouchEvent& e) {
            if (e.phase == platform::TouchPhase::ended)
                platform::native::openURL(settings().maker_site + "/info/privacy-policy/#business-partners");
            return true;
        });
        auto d = text(texts.get(), desc, left + pw * 0.05, header_bottom + 15, pw * 0.9, size, desc_colour);
        desc_bottom = d->y + d->height() / 2;
        // Two gaps are tested: 8 units between the notice and the partners link, and room for one
        // button height between the description and the panel's lower edge.
        const bool fits = notice->y + notice->height() / 2 + 8 <= partners->y - partners->height() / 2 &&
                          desc_bottom + bh <= panel_bottom;
        if (fits || size < 12)
            break;
    }
    // The buttons sit half-way between the description and the panel's bottom.
    const double by = (desc_bottom + panel_bottom) / 2 - bh / 2;
    if (type1) {
        // Type 1 has no refusing button; a no comes from the close area or the back key.
        add_button(p.group.get(), lg("lg_derir_enable_now", "Enable Now"), left + pw / 2, by, pw / 2, bh,
                   size, accent, true);
    } else {
        const bool settings_page = ios || host().canOpenSettings();
        if (settings_page) {
            // Two buttons of 0.45 of the width leave a gap of a tenth between them, so a touch in
            // the middle hits neither.
            add_button(p.group.get(), lg("lg_gotosettings", "Go to Settings"), left + pw * 0.55, by,
                       pw * 0.45, bh, size, accent, true);
            add_button(p.group.get(), lg("lg_later", "Later"), left, by, pw * 0.45, bh, size, accent, false);
        } else {
            add_button(p.group.get(), lg("lg_ok", "OK"), left + pw * 0.55, by, pw * 0.45, bh, size, accent,
                       true);
        }
    }
    return p.group;
}

} // namespace locationRequestPopup

// A null or already destroyed pop-up is ignored. The comparison with the current pop-up protects
// another one that was opened before the delayed call ran.
void close_web_popup_soon(const platform::native::WebViewPtr& popup) {
    std::weak_ptr<platform::native::WebView> weak = popup;
    Runtime::get().perform_with_delay(0, [weak](const Event&) {
        auto view = weak.lock();
        if (view && platform::native::webPopup() == view)
            platform::native::cancelWebPopup();
    });
}

void reset_popups() {
    fullscreenInfoAd::closeAd();
    // hide() would otherwise lower the touch blocker and start the flag's timer although no
    // location pop-up is up.
    if (locationRequestPopup::shown())
        locationRequestPopup::hide();
    // Drops what hide() leaves behind, the callback with all it captured and the type.
    loc() = LocationPopup{};
    info() = InfoPage{};
}

} // namespace ads
