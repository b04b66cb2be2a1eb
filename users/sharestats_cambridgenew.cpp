/*
 * The research partner page (see sharestats_cambridgenew.h).
 */
#include "users/sharestats_cambridgenew.h"

#include "app/director.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "users/sharestats.h"

#include <cmath>

namespace users {

using namespace platform;
using l10n::lg;

namespace {

// Shows a web page and turns a tagged navigation on it into a statistics upload. build opens the
// page and has its navigations reported to on_navigation, which starts the upload and keeps the
// follow-up address in m_waiting. A frame listener then polls the global gocambridge, which
// share_statistics sets to 1, and loads the follow-up address once it reads 2. close_web_view ends
// both the wait and the view, and build, on_remove and onSystemEvent use it for that.
bool is_error_event(const Event& e) {
    return e.data.contains("errorCode") || e.data.contains("errorMessage");
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

} // namespace

std::string ShareStatsCambridgeScene::title() const {
    return lg("lg_sharecambridge");
}

std::string ShareStatsCambridgeScene::title_icon() const {
    return ui::theme50_folder() + "list_cambridge.png";
}

std::string ShareStatsCambridgeScene::page_address() {
    // Whole seconds, so that the address carries an integer without a decimal part.
    const long long now = static_cast<long long>(std::floor(core::now_seconds()));
    return network::server_base_url() + k_research_page_path + "?rd=1&al=" + core::prefs().actlanguage +
           "&mid=" + core::db_getvaluepref(0, core::keys::rnd_id, "") + "&a=" + std::to_string(now);
}

std::optional<std::string> ShareStatsCambridgeScene::follow_up(const std::string& address) {
    const std::string tag = k_research_tag;
    // Only a match at position 0 counts; a tag further inside the address gives no result.
    if (address.rfind(tag, 0) != 0)
        return std::nullopt;
    // The tag has 15 characters and the separator is skipped unchecked, so the rest starts at
    // index 16. An address with nothing behind the separator gives an empty string, which still
    // counts as tagged, unlike nullopt.
    const std::string rest = address.size() > tag.size() + 1 ? address.substr(tag.size() + 1) : std::string();
    return replace_all(rest, "%20", " ");
}

bool ShareStatsCambridgeScene::on_research_page() const {
    if (!m_view)
        return false;
    const std::string page = network::server_base_url() + k_research_page_path;
    const std::string& shown = m_view->url();
    // The path must end here or go on with a query: "infopage.php?rd=1" matches, while
    // "infopage.php5" is another page although it begins the same.
    return shown.rfind(page, 0) == 0 && (shown.size() == page.size() || shown[page.size()] == '?');
}

void ShareStatsCambridgeScene::build(Group& view, const Json&) {
    // A view left from an earlier build would otherwise stay open beside the new one, and its wait
    // would go on.
    close_web_view();
    // The classic looks show the partner's page on a near-black page: the
    // base's page background takes that colour.
    if (!ui::is_theme50())
        for (int i = 1; i <= view.numChildren(); ++i)
            if (ObjectPtr o = view.child(i); o && o->name == "background") {
                o->setFillColor(5, 5, 5);
                break;
            }
    // The view starts at y = 90, so it ends at 1024, or at 974 on Android.
    const double height = app::state().whatplatform == "Android" ? 884 : 934;
    m_view = native::newWebView(0, 90, 768, height);
    m_view->name = "research page";
    // The address contains the time, so it is made once and kept; a second call could give a
    // different one.
    m_last = page_address();
    // The listener is attached before the first request, so that this load is reported too.
    m_view->addUrlRequestListener(while_alive([this](const Event& e) { return on_navigation(e); }));
    m_view->request(m_last);
}

// Returns false for a tagged address, whether or not an upload was started, and true for
// everything else. An error leaves m_last as it was.
bool ShareStatsCambridgeScene::on_navigation(const Event& event) {
    if (is_error_event(event)) {
        native::showAlert(lg("lg_chat_network"), lg("lg_chat_network2"), {lg("lg_ok")});
        return true;
    }
    const std::string address = event.text("url");
    const std::optional<std::string> next = follow_up(address);
    if (!next) {
        m_last = address;
        return true;
    }
    // The tag is the page's signal to the app, not a page to load.
    if (address != m_last && on_research_page() && share_statistics(Research::yes)) {
        // Reached only when the upload was handed over. share_statistics stands last in the
        // condition because it sends: the same tagged address reported twice in a row, or one from
        // another page, must not get that far.
        m_waiting = *next;
        watch_confirmation();
    }
    m_last = address;
    return false;
}

void ShareStatsCambridgeScene::watch_confirmation() {
    // One listener is enough: it reads m_waiting on each frame, so a newer follow-up address
    // simply takes the place of the older one.
    if (m_frame_listener)
        return;
    m_frame_listener = Runtime::get().add_listener("enterFrame", while_alive([this](const Event&) {
                                                       if (core::globals().gocambridge != 2 || !m_waiting)
                                                           return false;
                                                       // Copied first, because stop_watching empties
                                                       // m_waiting. Stopping before the request means that
                                                       // the address is loaded once and not again on the
                                                       // next frame.
                                                       const std::string next = *m_waiting;
                                                       stop_watching();
                                                       if (m_view)
                                                           m_view->request(next);
                                                       return false;
                                                   }));
}

void ShareStatsCambridgeScene::stop_watching() {
    m_waiting.reset();
    // The runtime calls listeners from a copy of its list, so the frame
    // listener may remove itself from inside its own call.
    if (m_frame_listener)
        Runtime::get().remove_listener(m_frame_listener);
    // Zero means that no listener is installed; watch_confirmation relies on it to start again.
    m_frame_listener = 0;
}

void ShareStatsCambridgeScene::close_web_view() {
    // The wait ends first, so no later frame asks a closed view to load. Calling this again with
    // no view does nothing more, which matters because the lock and the removal can both come
    // here.
    stop_watching();
    if (m_view) {
        m_view->stop();
        m_view->removeSelf();
    }
    m_view.reset();
}

void ShareStatsCambridgeScene::on_remove(app::RemoveReason reason) {
    close_web_view();
    UserScene::on_remove(reason);
}

void ShareStatsCambridgeScene::onSystemEvent(const Event& event) {
    // The web view lies above every display object: it goes before the
    // lock screen shows.
    if (lock_takes_over(event))
        close_web_view();
    UserScene::onSystemEvent(event);
}

} // namespace users
