/*
 * Web views and the web pop-up. There is no HTML engine here: a page is
 * fetched (a file, or http and https through the HTTP client) and shown as
 * its title, its text and its links, one tappable line each. A tapped link
 * is a navigation, like one that the page starts itself.
 *
 * Every navigation sends a "urlRequest" event to the listeners, with url
 * and type ("link" for a tapped or injected link, "history" for back,
 * "other" for a request from code). A listener that returns false refuses
 * it: the page stays as it is. When a page cannot be loaded, a second
 * "urlRequest" event for the same url carries errorCode and errorMessage.
 * The events come from the loop, never from inside the call that caused
 * them, so a listener added right after request() still hears them.
 *
 * Pages loaded from a folder may link to other files of that folder only;
 * a link that climbs out of it fails with an error event.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::native {

// Error codes of the urlRequest event, after the phone's URL loading errors:
// an address that is no URL, a missing file, a link the view may not follow
// (one that leaves the page's folder, or a web page's link into the app's
// files), no network, and an answer with an HTTP error status. -999 is a
// load that was cancelled.
inline constexpr int k_web_error_cancelled = -999;
inline constexpr int k_web_error_bad_url = -1000;
inline constexpr int k_web_error_file_missing = -1100;
inline constexpr int k_web_error_not_allowed = -1102;
inline constexpr int k_web_error_network = -1009;
inline constexpr int k_web_error_http = -1011;

class WebView : public Group {
  public:
    struct Passkey {
        explicit Passkey() = default;
    };
    WebView(Passkey, double width, double height);
    ~WebView() override;

    // Loads a URL (http, https or file).
    void request(const std::string& url);
    // Loads a file of a folder; its relative links stay inside that folder.
    void request(const std::string& file, Folder base);
    // Back to the page before; false when there is none.
    bool back();
    bool canGoBack() const { return m_history.size() > 1; }
    // Stops a load that is under way.
    void stop();
    void reload();

    // A navigation into this view, as a tapped link is (the driver's
    // `navigate` uses it). Relative URLs are taken against the page shown.
    void navigate(const std::string& url);

    ListenerId addUrlRequestListener(Listener fn);
    void removeUrlRequestListener(ListenerId id);

    // What the view shows.
    const std::string& url() const { return m_url; }
    const std::string& title() const { return m_title; }
    const std::string& pageText() const { return m_text; }
    struct Link {
        std::string text;
        std::string url; // as resolved against the page
    };
    const std::vector<Link>& links() const { return m_links; }
    bool loading() const { return m_loading; }
    double viewWidth() const { return m_w; }
    double viewHeight() const { return m_h; }
    void resize(double width, double height);

    // Internal: a load finished (body is the page) or failed.
    void loaded(std::uint64_t load, const std::string& url, const std::string& body);
    void failed(std::uint64_t load, const std::string& url, int code, const std::string& message);

  protected:
    void on_removed() override;

  private:
    enum class Kind { link, history, other };
    void start(const std::string& url, Kind kind);
    bool ask(const std::string& url, Kind kind);
    void load(const std::string& url, Kind kind);
    void draw();
    std::string resolve(const std::string& href) const;

    double m_w, m_h;
    std::string m_url;
    std::string m_title, m_text;
    std::vector<Link> m_links;
    std::vector<std::string> m_history;
    std::optional<std::string> m_base_folder; // a folder that file links must stay in
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    std::uint64_t m_load = 0;    // the load under way; older answers are dropped
    std::uint64_t m_request = 0; // the HTTP request of that load, 0 when none
    void cancel_request();
    bool m_loading = false;
    std::vector<std::uint64_t> m_timers;
    GroupPtr m_page;
};

using WebViewPtr = std::shared_ptr<WebView>;

// native.newWebView: made at (left, top) with the given size, in the overlay.
WebViewPtr newWebView(double left, double top, double width, double height);

// The web pop-up: one at a time. Showing one replaces the one before.
struct WebPopupOptions {
    std::optional<Folder> baseUrl; // url names a file of this folder
    Listener urlRequest;           // may refuse navigations; none allows all
};
WebViewPtr showWebPopup(double left, double top, double width, double height, const std::string& url,
                        const WebPopupOptions& options = {});
// Closes the web pop-up; false when none was open.
bool cancelWebPopup();
WebViewPtr webPopup();

// The web view that the driver's `navigate` reaches: the pop-up when one is
// open, else the newest web view that still exists.
WebViewPtr frontWebView();

// Pulls title, text and links out of an HTML page (also used by tests).
struct PageContent {
    std::string title;
    std::string text;
    std::vector<WebView::Link> links; // href as written
};
PageContent parse_page(const std::string& html);

// Resolves a link against the URL of the page it is on.
std::string resolve_url(const std::string& base, const std::string& href);

} // namespace platform::native
