/*
 * The note editor `pelun-note` (see note.h).
 */
#include "day/note.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/chday.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

std::string NoteScene::title() const {
    return lg("lg_d_note");
}

std::string NoteScene::title_icon() const {
    return ui::theme50_folder() + "note.png";
}

bool NoteScene::updatewert(const std::string& text) {
    if (text.empty())
        return core::db_delete(fordate(), core::keys::no);
    return core::db_insert(fordate(), core::keys::no, text);
}

void NoteScene::build_editor(Group& view) {
    // The note's page is a little darker than the list page.
    const Rgba page = ui::rgba(core::theme().listpageback);
    auto back =
        Display::newRect(&view, 0, 0, Display::metrics().contentWidth, Display::metrics().contentHeight);
    back->setFillColor(std::max(0.0, page.r - 20.0), std::max(0.0, page.g - 20.0),
                       std::max(0.0, page.b - 20.0), page.a);
    back->name = "note page";
    view.insert(2, back);
    const double left = ui::min_vis_x() + 30, top = 120;
    const double height = Display::metrics().contentHeight - top - app::state().bannerHeight - 300;
    m_box = native::newTextBox(left, top, ui::visible_width() - 60, std::max(200.0, height));
    m_box->fontSize = 48;
    m_box->setText(core::db_getvalue(fordate(), core::keys::no, ""));
    m_box->name = "note";
    native::setKeyboardFocus(m_box);
}

void NoteScene::close_box() {
    if (!m_box)
        return;
    if (native::keyboardFocus() == m_box)
        native::setKeyboardFocus(nullptr);
    m_box->removeSelf();
    m_box.reset();
}

void NoteScene::on_remove(app::RemoveReason) {
    if (m_box)
        updatewert(m_box->text());
    close_box();
}

void NoteScene::backBtnRelease() {
    // The note is stored before the editor goes: a write the database
    // refuses keeps the editor, and what was typed, on screen.
    if (m_box && !updatewert(m_box->text())) {
        tell_not_saved();
        return;
    }
    leave();
}

void NoteScene::trashBtnRelease() {
    core::audiotap();
    ask(lg("lg_no_delnote"), lg("lg_res_sure"), {lg("lg_cancel"), lg("lg_confirm")},
        [this](const Event& e) { onComplete(e); });
}

void NoteScene::onComplete(const Event& event) {
    if (event.text("action") != "clicked" || event.data.value("index", 0) != 2)
        return;
    removeall();
    updatewert("");
    app::change_scene_soon(parent_scene());
}

void NoteScene::onSystemEvent(const Event& event) {
    // The lock screen takes over on resume without passing through the
    // editor's ways out; the typed note is stored first so it is not lost.
    if (m_box && lock_takes_over(event)) {
        updatewert(m_box->text());
        close_box();
    }
    EditorScene::onSystemEvent(event);
}

} // namespace day
