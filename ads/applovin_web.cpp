/*
 * The web-view AppLovin client: device registration, ad addresses, ad views.
 */
#include "ads/applovin_web.h"

#include "ads/banner.h"
#include "ads/digest.h"
#include "ads/globals.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"

namespace ads::applovin {

using nlohmann::json;
using platform::Runtime;

namespace {

// Fetches ads over HTTP and shows them in web views that take themselves down. init_view registers
// the device as long as no registration has succeeded, and make_view places and starts an AdView.
// loadNextAd then leads through buildAdUrl and handleAdResponse to the page, and on_navigation
// sorts clicks from page loads. One ClientState holds the registration flag and the log, while the
// global applovin_removewebview is a switch that closes running views from outside. An AdView must
// belong to a shared_ptr before start or loadNextAd runs, because their callbacks keep weak
// pointers.
struct ClientState {
    bool initialized = false;
    std::vector<std::string> lines;
};

ClientState& state() {
    static ClientState s;
    return s;
}

std::string package_name() {
    return platform::is_ios() ? settings().applovin_ios : settings().applovin_android;
}

void dispatch_ad_event(const char* phase) {
    Runtime::get().dispatch(platform::Event{"adEvent", {{"type", "interstitial"}, {"phase", phase}}});
}

// The search goes on behind the inserted text, so replacing "pelunfree" by "pelunfree_ban" does
// not find its own result again and ends. `from` must not be empty, as an empty text is found
// everywhere and the loop would not stop.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string endpoint() {
    return "https://" + settings().applovin_ad_host + "/ad";
}

std::string dendpoint() {
    return "https://" + settings().applovin_device_host + "/device";
}

void log(const std::string& message) {
    state().lines.push_back("[AppLovinEngine] " + message);
    platform::log_line("applovin", "[AppLovinEngine] " + message);
}

const std::vector<std::string>& log_lines() {
    return state().lines;
}

bool initialized() {
    return state().initialized;
}

bool isValidString(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::string urlEncode(const std::string& text) {
    return ad_url_encode(text);
}

Params getDeviceInfo() {
    Params p;
    // The order of the pairs becomes the order in the address. The idfa pair is sent even when its
    // value is empty, while an empty model, system version or locale is left out.
    const platform::DeviceProfile& d = platform::device();
    // The engine offers no device id of its own here; hudid is left out as
    // for an empty id.
    p.push_back({"idfa", globals().advertisingId.value_or("")});
    if (!d.model.empty())
        p.push_back({"model", d.model});
    if (!d.platformVersion.empty())
        p.push_back({"os", d.platformVersion});
    if (platform::is_android() || platform::is_ios()) {
        const std::string name = platform::is_android() ? "android" : "ios";
        p.push_back({"type", name});
        p.push_back({"platform", name});
    }
    const std::string locale = platform::interface_language();
    if (!locale.empty())
        p.push_back({"locale", locale});
    return p;
}

// The first pair brings the "?", so the address in front must not have a query yet. Size "INTER"
// and format "html" give "?size=INTER&format=html", and no pairs give an empty text. Values are
// encoded, keys are taken as they are.
std::string parametersToUrl(const Params& params) {
    std::string out;
    for (std::size_t i = 0; i < params.size(); ++i)
        out += (i ? "&" : "?") + params[i].first + "=" + urlEncode(params[i].second);
    return out;
}

std::string buildAdUrl(const std::string& size) {
    Params p = getDeviceInfo();
    p.push_back({"plugin_version", std::string("engine_") + version});
    p.push_back({"sdk_key", settings().applovin_sdk_key});
    p.push_back({"size", size});
    p.push_back({"format", "html"});
    const std::string package = package_name();
    // A SHA-1 digest has 40 hex digits; Android sends the first 16 as app_id and iOS sends all of
    // them.
    const std::string digest = hex_digest(Digest::sha1, package);
    if (platform::is_android()) {
        p.push_back({"package_name", package});
        p.push_back({"app_id", digest.substr(0, 16)});
    } else if (platform::is_ios()) {
        p.push_back({"package_name", package});
        p.push_back({"app_id", digest});
    }
    return endpoint() + parametersToUrl(p);
}

void initializeSdk() {
    json device = json::object();
    for (const auto& [k, v] : getDeviceInfo())
        device[k] = v;
    const std::string package = package_name();
    json body = {{"device_info", device},
                 {"app_info",
                  {{"created_at", 0},
                   {"package_name", package},
                   {"app_name", package},
                   {"applovin_sdk_version", version}}}};
    platform::network::RequestParams params;
    params.body = body.dump();
    // The callback captures no view and touches just the static state, so the answer may arrive
    // after the view that caused the registration is gone.
    platform::network::request(
        dendpoint() + "?api_key=" + settings().applovin_sdk_key, "POST",
        [](const platform::Event& e) { initResponseListener(e); }, params);
}

void initResponseListener(const platform::Event& event) {
    if (event.data.value("isError", false)) {
        log("Initialize POST failure...");
        return;
    }
    const std::string body = event.text("response");
    log(body);
    // A plain text search, not a JSON parse. Without "event_id" the flag stays false, and the next
    // init_view registers again.
    if (body.find("event_id") != std::string::npos)
        state().initialized = true;
}

bool safeOpenUrl(const std::string& url, AdView& view) {
    // Store links are turned away before the click is counted, so the ad stays visible and a later
    // click can still open a page.
    if (url.rfind("market://", 0) == 0 || url.find("itunes.apple.com") != std::string::npos ||
        url.find("apps.apple.com") != std::string::npos) {
        log("Ignoring app store link " + url);
        return false;
    }
    if (view.clicked) {
        log("Ignoring duplicate click " + url);
        return false;
    }
    // The click is used up and the view hidden before the address is checked, so a refused scheme
    // costs the click too. The next answer in handleAdResponse resets `clicked` and makes a banner
    // visible again.
    view.clicked = true;
    if (view.view)
        view.view->isVisible = false;
    if (!may_leave_app(url)) {
        log("Not opening " + url);
        return false;
    }
    platform::native::openURL(url);
    return true;
}

// Listeners and timers wait for start(), because weak_from_this() gives an empty pointer while the
// constructor is still running.
AdView::AdView(Size size, double left, double top, double width, double height) : applovin_size(size) {
    view = platform::native::newWebView(left, top, width, height);
}

// The callbacks hold weak pointers and do not keep the view alive, so dropping the last shared_ptr
// ends up here and takes down the page, timers and listeners.
AdView::~AdView() {
    remove();
}

void AdView::drop_key_listener() {
    if (m_key_listener)
        Runtime::get().remove_listener(m_key_listener);
    m_key_listener = 0;
}

void AdView::remove() {
    if (m_removed)
        return;
    // Set before the teardown, so repeated calls return at once and an ad answer still under way
    // is ignored.
    m_removed = true;
    globals().applovin_gotopelun = "1";
    adURL.clear();
    drop_key_listener();
    for (platform::ListenerId* id : {&m_frame_listener, &m_resume_listener})
        if (*id) {
            Runtime::get().remove_listener(*id);
            *id = 0;
        }
    for (platform::TimerId t : m_timers)
        Runtime::get().cancel_timer(t);
    m_timers.clear();
    // The pointer itself is kept, so removed() and not `view` tells whether the page is still
    // there.
    if (view) {
        if (m_nav_listener)
            view->removeUrlRequestListener(m_nav_listener);
        view->removeSelf();
    }
}

void AdView::loadNextAd() {
    if (m_removed)
        return;
    const std::string size = applovin_size == Size::BANNER ? "BANNER" : "INTER";
    log("Loading next ad of size " + size);
    std::string url = buildAdUrl(size);
    // Asks for a close button in the page under the same flag that lets make_view use the full
    // height.
    if (globals().applovin_close)
        url += "&close_button=true";
    // A weak pointer lets the view be destroyed while the request runs; its answer is then
    // dropped.
    std::weak_ptr<AdView> weak = weak_from_this();
    platform::network::request(url, "GET", [weak](const platform::Event& e) {
        if (auto self = weak.lock())
            self->handleAdResponse(e);
    });
}

void AdView::handleAdResponse(const platform::Event& event) {
    if (m_removed)
        return;
    if (event.data.value("isError", false)) {
        log("Unable to receive an ad.");
        return;
    }
    // The answer's body is not used. The web view loads this address itself.
    std::string url = event.text("url");
    if (url.empty()) {
        log("Failed to receive a valid ad URL.");
        return;
    }
    if (applovin_size == Size::BANNER) {
        // A banner drops the configured app id from its address and carries "pelunfree_ban" in
        // place of "pelunfree", wherever that text occurs.
        replace_all(url, "&app_id=" + settings().applovin_app_id, "");
        replace_all(url, "pelunfree", "pelunfree_ban");
        view->alpha = 1;
        view->isVisible = true;
    }
    // Must be set before the request: with the previous address still in place, on_navigation
    // would take the new page for a click.
    adURL = url;
    view->request(url);
    clicked = false;
}

bool AdView::on_navigation(const platform::Event& event) {
    const std::string url = event.text("url");
    // A close link ends an interstitial. A banner ignores it, and in both cases the link goes no
    // further.
    if (url.rfind("applovin:", 0) == 0 && url.find("/adservice/close_ad") != std::string::npos) {
        if (applovin_size == Size::INTER) {
            dispatch_ad_event("closed");
            remove();
        }
        return false;
    }
    // Sent for the ad's own page as well as for a click, so listeners can see "opened" more than
    // once for one ad.
    dispatch_ad_event("opened");
    // An address that differs from the loaded one counts as a click. An interstitial closes after
    // it even when safeOpenUrl refused the address; a banner stays and waits for its next ad.
    if (!adURL.empty() && url != adURL) {
        safeOpenUrl(url, *this);
        if (applovin_size == Size::INTER)
            remove();
        return false;
    }
    return true;
}

void AdView::start() {
    std::weak_ptr<AdView> weak = weak_from_this();
    m_nav_listener = view->addUrlRequestListener([weak](const platform::Event& e) {
        auto self = weak.lock();
        return self ? self->on_navigation(e) : true;
    });
    if (applovin_size == Size::INTER) {
        m_timers.push_back(Runtime::get().perform_with_delay(15000, [weak](const platform::Event&) {
            auto self = weak.lock();
            if (!self)
                return;
            // The back key is given up after 15 s in either case. If the switch is already "1",
            // the removal is left to the frame listener.
            self->drop_key_listener();
            if (globals().applovin_removewebview != "1")
                self->remove();
        }));
        if (!globals().applovin_intfullscreen) {
            m_key_listener = Runtime::get().add_listener("key", [weak](const platform::Event& e) {
                auto self = weak.lock();
                if (!self)
                    return false;
                const std::string key = e.text("keyName");
                // Returning true marks the key as used, so back closes the ad and does nothing
                // else.
                if (key == "back" || (platform::is_simulator() && key == "end" && self->view->isVisible)) {
                    self->remove();
                    return true;
                }
                return false;
            });
        }
    } else {
        m_resume_listener = Runtime::get().add_listener("system", [weak](const platform::Event& e) {
            if (auto self = weak.lock(); self && e.text("type") == "applicationResume")
                self->loadNextAd();
            return false;
        });
    }
    // The switch is polled on each frame, so other code can close the view without holding a
    // pointer to it.
    m_frame_listener = Runtime::get().add_listener("enterFrame", [weak](const platform::Event&) {
        if (auto self = weak.lock(); self && globals().applovin_removewebview == "1")
            self->remove();
        return false;
    });
    // Meant for the banner's refresh: an interstitial is normally gone after 15 s, and remove()
    // has then cancelled this timer too.
    m_timers.push_back(Runtime::get().perform_with_delay(
        60000,
        [weak](const platform::Event&) {
            if (auto self = weak.lock())
                self->loadNextAd();
        },
        0));
}

namespace {

// Named positions are negative numbers in text form and count just on their own axis. With a
// content height of 1024 and an extent of 100, POSITION_BOTTOM gives 924 and POSITION_CENTER 462.
// Other texts are read as a coordinate, or as 0 when they are no number.
double position(const std::string& p, double content, double extent, bool horizontal) {
    if (horizontal) {
        if (p == POSITION_LEFT)
            return 0;
        if (p == POSITION_RIGHT)
            return content - extent;
        if (p == POSITION_CENTER)
            return (content - extent) / 2;
    } else {
        if (p == POSITION_TOP)
            return 0;
        if (p == POSITION_BOTTOM)
            return content - extent;
        if (p == POSITION_CENTER)
            return (content - extent) / 2;
    }
    return text_number(p).value_or(0);
}

} // namespace

std::shared_ptr<AdView> make_view(AdView::Size size, const std::string& x, const std::string& y) {
    const platform::DisplayMetrics& m = platform::Display::metrics();
    double left, top, width, height;
    if (size == AdView::Size::BANNER) {
        height = 100;
        // Measured along the shorter side, so a landscape banner is no wider than a portrait one.
        // A negative screen origin widens it: 768 with an origin of -10 gives 788.
        width = m.contentWidth > m.contentHeight ? m.viewableContentHeight - 2 * m.screenOriginY
                                                 : m.viewableContentWidth - 2 * m.screenOriginX;
        left = position(x, m.contentWidth, width, true);
        top = position(y, m.contentHeight, height, false);
    } else {
        width = m.viewableContentWidth - 2 * m.screenOriginX;
        height = m.viewableContentHeight - 2 * m.screenOriginY;
        left = m.screenOriginX;
        top = m.screenOriginY;
        // Without a close button in the page, the top 90 units stay free of the web view: a height
        // of 1024 becomes 934, starting at 90.
        if (!globals().applovin_close) {
            top = 90;
            height -= 90;
        }
    }
    auto view = std::make_shared<AdView>(size, left, top, width, height);
    // Must precede start(), or a "1" left from an earlier ad would close the new view on its first
    // frame. The switch is shared, so this also calls off a close that older views have not yet
    // seen.
    globals().applovin_removewebview = "0";
    view->start();
    return view;
}

AdViewPtr init_view(const std::string& size, const std::string& x, const std::string& y) {
    if (size != "BANNER" && size != "INTER") {
        log("Invalid Ad Size Passed.");
        return nullptr;
    }
    // The registration is not waited for; the view is made and its ad requested meanwhile.
    if (!state().initialized)
        initializeSdk();
    return make_view(size == "BANNER" ? AdView::Size::BANNER : AdView::Size::INTER, x, y);
}

// The caller has to keep the returned pointer, since nothing here does and dropping it closes the
// banner. The same holds for showInterstitial.
AdViewPtr newAdView(const std::string& x, const std::string& y) {
    AdViewPtr v = init_view("BANNER", x, y);
    if (v)
        v->loadNextAd();
    return v;
}

AdViewPtr showInterstitial() {
    // The position is ignored for this size, as make_view fills the screen.
    AdViewPtr v = init_view("INTER", "0", "0");
    if (v)
        v->loadNextAd();
    return v;
}

void reset() {
    // Open views are not touched, and a registration answer still under way can set the flag
    // again.
    state() = ClientState{};
}

} // namespace ads::applovin
