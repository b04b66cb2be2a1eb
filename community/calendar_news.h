/*
 * The news of the app's server for the calendar's info bar, and the rules
 * by which a news link of the server is followed.
 *
 * The calendar asks for the news while it is built, at most once an hour of
 * the app's run and never while the first start is pending. The answer is a
 * record of fields separated by "*": id, text, link and sid. A news id is
 * taken once (stored in "!libn!"); a pop-up news ("popup:" link) is shown
 * once per sid as a native alert; any other news goes to the detail bar.
 * When no news is shown the survey invitation may be offered instead.
 *
 * The calendar keeps the news of its build in a NewsTarget that it owns.
 * The answer holds only a weak reference to it: an answer that arrives
 * after the calendar was left or rebuilt still stores the keys, but shows
 * nothing and touches no view.
 *
 * Links come from the server, so only a few kinds are followed: "pelun:"
 * with the name of a registered scene, web pages (http and https) and the
 * app-store schemes. Anything else is ignored with a log line.
 */
#pragma once

#include "platform/net/http.h"
#include "platform/runtime/event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace community::news {

inline constexpr const char* k_news_path = "/!extras/pelunx_infobartext.php";

// ---- Links ------------------------------------------------------------------

enum class LinkKind {
    scene,   // "pelun:" and a registered scene name; target is the name
    browser, // "browser:" and a web page or store link; target is that address
    page,    // a web page for the link page; target is the link
    store,   // an app-store link; target is the link
    ignored, // anything else
};

struct LinkTarget {
    LinkKind kind = LinkKind::ignored;
    std::string target;
};

// True for a link that begins with "market://", "itms://" or "itms-apps://".
bool is_store_link(std::string_view link);
// True for an http or https address (the scheme in any case).
bool is_web_page(std::string_view link);
// How a tapped news link is followed; an ignored link is logged here.
LinkTarget classify_news_link(const std::string& link);

// Follows a tapped news link of the info bar (the work of the tap's 1 ms
// step): a scene link removes the calendar (leave) and opens that scene; a
// "browser:" link goes to the system browser and the calendar stays; a web
// page or store link is handed to the news link page `pelun-infobarlink`
// in the change's params. An ignored link changes nothing. Returns the
// kind that was followed.
LinkKind follow_news_link(const std::string& link, const std::function<void()>& leave);

// ---- The news request -------------------------------------------------------

// The news fields of one calendar build and the calendar's way to show them.
struct NewsTarget {
    std::string infobarnews_text;
    std::string infobarnews_link;
    std::string infobarnews_sid;
    // `showDetailBar` with "news" or "MAS".
    std::function<void(const std::string& mode)> showDetailBar;
};

// True when a request is due now: none in this run, or the last one more
// than an hour ago, and the first start is over ("!fs!" "0").
bool infobar_news_due(double now);
// The address of the request at that time for that installation id.
std::string infobar_news_url(double now, const std::string& uid);
// Sends the request when it is due and notes its time. Returns true when
// it was sent.
bool request_infobar_news(std::weak_ptr<NewsTarget> target);

// The file in the temporary folder that an image news is fetched into.
inline constexpr const char* k_news_image_file = "infobaradimage.png";
// Fetches the picture of an image news into that file. on_arrival gets the
// file's full path, or nothing on a network error ("Network error - download
// failed" goes to the log); it is not called at all when the target is gone
// by then: the bar that wanted the picture belongs to a removed view.
void fetch_news_image(const std::string& address, std::weak_ptr<NewsTarget> target,
                      std::function<void(std::optional<std::string> path)> on_arrival);

// The answer handler `networkListenerInfoBarNews`. With a target that is
// gone the keys are stored and nothing is shown.
void networkListenerInfoBarNews(const platform::Event& event, const std::weak_ptr<NewsTarget>& target);

} // namespace community::news
