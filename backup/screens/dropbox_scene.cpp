/*
 * The base of the Dropbox screens (see dropbox_scene.h).
 */
#include "backup/screens/dropbox_scene.h"

#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <memory>

namespace backup::screens {

using namespace platform;
using l10n::lg;

// Gives the screens built on this class their shared ways to reach Dropbox and lay out transfer
// controls. probe() and watch() both wrap their callbacks in while_alive(), and the listener ids
// in m_watchers link watch() with stop_watchers(), which on_remove() calls. connect_client() does
// nothing when dropbox() gives no client, so a caller gets no sign that the connection was not
// started.
void DropboxScene::connect_client() {
    if (DropboxModule* client = dropbox()) {
        const DropboxSettings& s = dropbox_settings();
        client->connect(s.consumerKey, s.consumerSecret, "dropbox");
    }
}

void DropboxScene::probe(const std::string& url, std::function<void()> then) {
    network::RequestParams params;
    params.redirects = network::Redirects::none;
    params.timeout = 15;
    network::request(url, "GET", while_alive([then = std::move(then)](const Event& e) {
                         // An event without a phase counts as final, like "ended"; other phases
                         // return here, so then() does not run on interim events.
                         const std::string phase = e.text("phase");
                         if (!phase.empty() && phase != "ended")
                             return;
                         // A missing or non-boolean isError counts as success; the type test has
                         // to come before get<bool>(), which throws on another type.
                         auto it = e.data.find("isError");
                         if (it != e.data.end() && it->is_boolean() && it->get<bool>()) {
                             native::showAlert(lg("lg_chat_network"), lg("lg_chat_network2"), {lg("lg_ok")});
                             return;
                         }
                         then();
                     }),
                     params);
}

void DropboxScene::watch(std::function<bool()> check) {
    // The listener needs its own id, but the id is known only once add_listener() returns. The
    // shared cell lets the closure see the value stored afterwards; a plain copy would stay 0.
    auto id = std::make_shared<ListenerId>(0);
    *id = Runtime::get().add_listener(
        "enterFrame", while_alive([this, id, check](const Event&) {
            if (*id == 0 || !check())
                return false;
            // Zero comes last because both removals still read *id; afterwards it keeps check()
            // from being run again.
            Runtime::get().remove_listener(*id);
            m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), *id), m_watchers.end());
            *id = 0;
            return false;
        }));
    m_watchers.push_back(*id);
}

void DropboxScene::stop_watchers() {
    for (ListenerId id : m_watchers)
        Runtime::get().remove_listener(id);
    m_watchers.clear();
}

// An override in a derived screen has to call this one, or the watchers are not stopped here.
void DropboxScene::on_remove(app::RemoveReason) {
    native::setKeyboardFocus(nullptr);
    stop_watchers();
    // An authorisation page left unfinished goes with the screen.
    native::cancelWebPopup();
}

// Advances bottom, so call it once for each control, from top to bottom. With bottom at 200, a
// height of 100 gives centre 280 and bottom 330; the next such call gives 410.
double DropboxScene::TransferColumn::next_y(double height) {
    const double y = bottom + 30 + height / 2;
    bottom = y + height / 2;
    return y;
}

DropboxScene::TransferColumn DropboxScene::add_transfer_column(Group& view, bool connected,
                                                               const std::string& note,
                                                               std::function<void()> on_connect,
                                                               std::function<void()> on_upload,
                                                               std::function<void()> on_restore) {
    TransferColumn column;
    column.centre = ui::min_vis_x() + ui::visible_width() / 2;
    column.width = ui::visible_width() - 100;
    const double top = ui::min_vis_y() + 100;
    column.look.width = std::min(560.0, column.width);
    column.look.height = 100;
    column.look.font_size = 34 * font_resize();

    column.connect = action_button(view, lg(connected ? "lg_badr_disconnect" : "lg_badr_connect"),
                                   column.centre, top + 80, column.look, std::move(on_connect));
    column.connect->name = "connect";
    TextPtr text = add_text(view, note, column.centre, top + 150, 24 * font_resize(), 0.5, column.width);
    // With the anchor at the top, y is the note's upper edge, so y plus height below is its true
    // lower edge, however many lines it wraps to.
    text->anchorY = 0;
    text->name = "note";
    column.bottom = text->y + text->height();
    column.upload = action_button(view, lg("lg_badr_upload"), column.centre,
                                  column.next_y(column.look.height), column.look, std::move(on_upload));
    column.upload->name = "upload";
    column.restore = action_button(view, lg("lg_badr_restore"), column.centre,
                                   column.next_y(column.look.height), column.look, std::move(on_restore));
    column.restore->name = "restore";
    return column;
}

} // namespace backup::screens
