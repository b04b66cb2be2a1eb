/*
 * The info-bar news and the news link rules (see calendar_news.h).
 */
#include "community/calendar_news.h"
#include "community/calendar_newslink.h"
#include "core/keys.h"

#include "app/director.h"
#include "app/startup.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/survey.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"

#include <algorithm>
#include <cctype>

namespace community::news {

using namespace platform;

namespace {

// Turns server answers into info-bar news, and tapped links into scene changes or browser calls.
// request_infobar_news checks the time limit, builds the address and hands the answer to
// networkListenerInfoBarNews, which fills the caller's NewsTarget and has it show the bar. A later
// tap goes through follow_news_link, which acts on the kind that classify_news_link finds. The
// request time lives in the globals and the seen ids in the preferences. The target is held
// weakly, so both answer handlers check that it still exists before they use it.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

void log_ignored(const std::string& what, const std::string& link) {
    core::core_log("news link ignored (" + what + "): " + link);
}

// Encodes a query value; the values here are digits, ids and versions, but
// an installation id from an old database could hold anything.
std::string query_value(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: a negative char is out of range for isalnum and would give a
    // negative index into hex. A space, 0x20, gives c >> 4 = 2 and c & 15 = 0, hence "%20".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

bool is_store_link(std::string_view link) {
    return link.starts_with("market://") || link.starts_with("itms://") || link.starts_with("itms-apps://");
}

bool is_web_page(std::string_view link) {
    return (starts_with_nocase(link, "http://") && link.size() > 7) ||
           (starts_with_nocase(link, "https://") && link.size() > 8);
}

// Once "pelun:" or "browser:" has matched, a failed check behind it ends the search: "browser:"
// before plain text is ignored and not tried as another kind.
LinkTarget classify_news_link(const std::string& link) {
    if (link.starts_with("pelun:")) {
        const std::string name = link.substr(6);
        if (!name.empty() && app::has_module(name))
            return {LinkKind::scene, name};
        log_ignored("no such scene", link);
        return {};
    }
    if (link.starts_with("browser:")) {
        const std::string address = link.substr(8);
        if (is_web_page(address) || is_store_link(address))
            return {LinkKind::browser, address};
        log_ignored("not a web page", link);
        return {};
    }
    if (is_store_link(link))
        return {LinkKind::store, link};
    if (is_web_page(link))
        return {LinkKind::page, link};
    log_ignored("unknown kind", link);
    return {};
}

LinkKind follow_news_link(const std::string& link, const std::function<void()>& leave) {
    const LinkTarget target = classify_news_link(link);
    switch (target.kind) {
    // leave runs before the change is asked for, so the old view is already gone by then. An empty
    // leave is skipped.
    case LinkKind::scene:
        if (leave)
            leave();
        app::director().changeScene(target.target);
        break;
    case LinkKind::browser:
        native::openURL(target.target);
        break;
    // The whole link is handed on, because the link page classifies it again and decides there
    // between page and store.
    case LinkKind::page:
    case LinkKind::store:
        if (leave)
            leave();
        app::director().changeScene(open_news_link_page(link));
        break;
    case LinkKind::ignored:
        break;
    }
    return target.kind;
}

bool infobar_news_due(double now) {
    const double last = core::globals().lastinfobarnewsrequest;
    // A last time of 0 means no request yet. With last = 1000, a call at 4600 is still too early
    // and one at 4601 is due.
    const bool hour_over = last == 0 || last + 3600 < now;
    // A missing key reads as "1", so a new database counts as a first start still pending.
    return hour_over && core::db_getvaluepref(0, core::keys::fs, "1") == "0";
}

std::string infobar_news_url(double now, const std::string& uid) {
    const app::RunState& s = app::state();
    const std::string platform_code = s.whatplatform == "Android" || s.isSimulator ? "0" : "1";
    return network::server_base_url() + k_news_path + "?al=" + query_value(core::prefs().actlanguage) +
           "&wp=" + platform_code + "&uid=" + query_value(uid) +
           "&t=" + core::number_text(static_cast<long long>(now)) + "&av=" + query_value(s.appversion) +
           "&pv=0";
}

bool request_infobar_news(std::weak_ptr<NewsTarget> target) {
    const double now = core::now_seconds();
    if (!infobar_news_due(now))
        return false;
    std::string uid = core::db_getvaluepref(0, core::keys::rnd_id, "");
    if (uid.empty())
        uid = core::make_installation_id(); // a fresh id, not stored
    // Noted before the request goes out: a failed request uses up its hour too, and a rebuild of
    // the calendar meanwhile sends no second one.
    core::globals().lastinfobarnewsrequest = now;
    network::request(infobar_news_url(now, uid), "GET",
                     [target](const Event& e) { networkListenerInfoBarNews(e, target); });
    return true;
}

void fetch_news_image(const std::string& address, std::weak_ptr<NewsTarget> target,
                      std::function<void(std::optional<std::string> path)> on_arrival) {
    // A refused address ends here without a call of on_arrival, so a caller must not wait for one.
    if (!is_web_page(address)) {
        log_ignored("image address", address);
        return;
    }
    network::RequestParams params;
    params.response_file = network::FileRef{k_news_image_file, Folder::Temporary};
    network::request(
        address, "GET",
        [target, on_arrival](const Event& e) {
            // Events of other phases are passed over; an event without a phase counts as the end.
            if (e.text("phase") != "ended" && !e.text("phase").empty())
                return;
            if (target.expired()) {
                core::core_log("news image dropped: the calendar is gone");
                return;
            }
            const auto error = e.data.find("isError");
            // The type is tested before the value is read, so an isError that is not a boolean
            // counts as no error.
            if (error != e.data.end() && error->is_boolean() && error->get<bool>()) {
                core::core_log("Network error - download failed");
                if (on_arrival)
                    on_arrival(std::nullopt);
                return;
            }
            if (on_arrival)
                on_arrival(e.text("response"));
        },
        params);
}

void networkListenerInfoBarNews(const Event& event, const std::weak_ptr<NewsTarget>& weak) {
    app::breadcrumb("plx INFOBARN");
    if (event.text("phase") != "ended" && !event.text("phase").empty())
        return;
    // The calendar that asked may be gone; the keys are stored all the same.
    std::shared_ptr<NewsTarget> target = weak.lock();
    bool shown = false;
    const auto error = event.data.find("isError");
    const bool failed = error != event.data.end() && error->is_boolean() && error->get<bool>();
    if (!failed) {
        const std::vector<std::string> fields = core::decodeCommunication(event.text("response"), "*");
        // Missing fields read as empty, so a record of only id and text is valid and simply has no
        // link or sid.
        auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
        const std::string id = field(0);
        // Only the last id is kept: after 7 and then 8, a 7 would count as new again.
        if (!id.empty() && fields.size() >= 2 && id != core::db_getvaluepref(0, core::keys::libn, "0")) {
            const std::string text = field(1);
            if (!text.empty()) {
                const std::string link = field(2);
                const std::string sid = field(3);
                if (target) {
                    target->infobarnews_text = text;
                    target->infobarnews_link = link;
                    target->infobarnews_sid = sid;
                }
                if (link.starts_with("popup:")) {
                    // The key is made per sid, so news with a new id but a known sid brings no
                    // second alert. For sid 12 it is "!linf-12!".
                    const std::string key = "!linf-" + sid + "!";
                    if (target && core::db_getvaluepref(0, key, "0") == "0") {
                        const std::string address = link.substr(6);
                        native::showAlert("Attention", text, {l10n::lg("lg_cancel"), l10n::lg("lg_ok")},
                                          [address](const Event& answer) {
                                              // Index 2 is the second label, lg_ok; any other
                                              // answer opens nothing.
                                              if (answer.text("action") != "clicked" ||
                                                  answer.number("index") != 2)
                                                  return false;
                                              if (is_web_page(address) || is_store_link(address))
                                                  native::openURL(address);
                                              else
                                                  log_ignored("pop-up address", address);
                                              return false;
                                          });
                    }
                    if (!core::db_insertpref(0, key, "1"))
                        core::tell_not_saved();
                } else if (target && target->showDetailBar) {
                    target->showDetailBar("news");
                    shown = true;
                }
            }
            // Reached for empty texts and pop-ups as well, so each of these is also taken as seen.
            core::bookkeeping(core::db_insertpref(0, core::keys::libn, id));
        }
    }
    // A failed request, an id already seen and a pop-up all leave shown false and go on to the
    // survey offer.
    if (shown || !target || !target->showDetailBar)
        return;
    std::shared_ptr<core::MASResponse> mas = core::getMASResponse();
    // A simulator never counts as asked, so there the stored answer does not hold the offer back.
    const bool asked = core::db_getvaluepref(0, core::keys::mas, "0") != "0" && !app::state().isSimulator;
    if (!asked && mas && mas->state == "success" && mas->link && !mas->link->empty())
        target->showDetailBar("MAS");
}

} // namespace community::news
