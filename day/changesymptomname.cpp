/*
 * The rename screen `pelun-changesymptomname` of one symptom (see changesymptomname.h).
 */
#include "day/changesymptomname.h"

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

std::string ChangeSymptomNameScene::title_icon() const {
    return ui::theme50_folder() + "symptoms_icon.png";
}

// The id and name travel as the "id" and "name" params that prepare reads back, so a key renamed
// here must be renamed there too.
app::SceneChange open_changesymptomname(int id, const std::string& name) {
    return app::SceneChange{.scene = core::scenes::changesymptomname,
                            .params = Json{{"id", id}, {"name", name}}};
}

// Without a numeric id neither member is touched. With one, a missing or non-text name becomes
// empty, so the name of an earlier symptom cannot stay beside the new id.
void ChangeSymptomNameScene::prepare(const Json& params) {
    const auto id = params.find("id");
    if (id == params.end() || !id->is_number())
        return;
    m_id = id->get<int>();
    const auto name = params.find("name");
    m_name = name != params.end() && name->is_string() ? name->get<std::string>() : std::string();
}

void ChangeSymptomNameScene::build_editor(Group& view) {
    const bool modern = ui::is_theme50();
    const core::ThemeColours& th = core::theme();
    Rgba page = ui::rgba(th.listpageback);
    // Only a page whose red is at full strength gets a backing, 20 steps darker in each channel:
    // 255, 250, 240 becomes 235, 230, 220. Alpha is kept.
    if (page.r == 255) {
        auto back =
            Display::newRect(&view, 0, 0, Display::metrics().contentWidth, Display::metrics().contentHeight);
        back->setFillColor(page.r - 20, page.g - 20, page.b - 20, page.a);
        view.insert(2, back);
    }
    const Rgba lc = ui::rgba(th.listcattext);
    const double cw = Display::metrics().contentWidth;
    // The anchor decides what x means: 0 is the left end of the text, 1 its right end and 0.5 its
    // middle.
    auto text = [&](const std::string& s, double x, double y, double anchor) {
        TextOptions o;
        o.text = s;
        o.font = app::state().systemFontBold;
        o.fontSize = 24 * font_resize();
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(lc.r, lc.g, lc.b, 190);
        t->anchorX = anchor;
        t->x = x;
        t->y = y;
        return t;
    };
    if (l10n::mirrored_layout())
        text("Symptom Name", cw - 60, 120, 1);
    else
        text("Symptom Name", 50, 120, 0);
    // The field is not inserted into the view, so m_field keeps hold of it and close_field has to
    // remove it.
    m_field = native::newTextField(50, 150, 680, 80);
    m_field->fontSize = 48;
    m_field->maxLength = ui::k_name_length;
    if (modern)
        m_field->setTextColor(lc.r, lc.g, lc.b, lc.a);
    m_field->setText(m_name);
    m_field->name = "symptom name";
    native::setKeyboardFocus(m_field);
    text("Remove name = get back original name", ui::min_vis_x() + ui::visible_width() / 2, 280, 0.5);

    TextOptions o;
    o.text = "Change Symptom";
    o.font = app::state().systemFontBold;
    o.fontSize = 24 * font_resize();
    double cx = 0, cy = 0, bw = 400, bh = 84;
    Rgba text_colour = lc;
    text_colour.a = 190;
    // Both looks leave their background here, so the name and the touch listener are attached once
    // for either.
    ObjectPtr face;
    if (modern) {
        cx = ui::min_vis_x() + ui::visible_width() / 2;
        cy = 150 + 80 + 160;
        bw = ui::visible_width() * 0.4;
        bh = ui::visible_width() * 0.1;
        // A throwaway text measures the label before the button is drawn. With 640 visible units
        // the button is 256 wide; a label of 300 widens it to 330.
        TextPtr probe = Display::newText(nullptr, o);
        if (probe->width() > bw)
            bw = probe->width() * 1.1;
        probe->removeSelf();
        auto rect = Display::newRect(&view, cx - bw / 2, cy - bh / 2, bw, bh);
        ui::fill_with(*rect, ui::derir().confirmButton);
        text_colour = ui::rgba(ui::derir().confirmButtonText);
        face = rect;
    } else {
        cx = 320 + 64 * 3 / 2.0;
        cy = 380 + 30;
        ImagePtr bg = Display::newImageRect(&view, th.listbtn, Folder::Resource, 128 * 3, 60 * 1.4);
        bg->x = cx;
        bg->y = cy;
        face = bg;
    }
    TextPtr label = Display::newText(&view, o);
    label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    label->anchorX = 0.5;
    label->anchorY = 0.5;
    label->x = cx;
    label->y = cy;
    ObjectPtr button = face;
    button->name = "confirm";
    // Each phase is reported as handled, but only the lifted finger confirms.
    button->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            confirm();
        return true;
    });
}

// An id below 1 counts as success, because there is no symptom to write and confirm may simply
// leave.
bool ChangeSymptomNameScene::store_name(const std::string& name) {
    const int id = m_id;
    if (id < 1)
        return true;
    const std::string& user = core::prefs().actuserid;
    const std::string key = core::keys::syn(id);
    auto& names = l10n::option_lists().mySymptoms;
    if (name.empty()) {
        if (!core::db_deletepref(user, key))
            return false;
        // Nothing here holds the translated name that the own one replaced, so the language is set
        // again first and the user's stored names are applied over it afterwards.
        l10n::setlg_auto();
        l10n::apply_own_symptom_names(user);
        return true;
    }
    // The database comes first: when it refuses, the list in memory still shows the old name.
    if (!core::db_insertpref(user, key, name))
        return false;
    names[id] = name;
    return true;
}

void ChangeSymptomNameScene::confirm() {
    if (!m_field)
        return;
    const std::string name = m_field->text();
    // A name the database refuses stays in the field.
    if (!store_name(name)) {
        tell_not_saved();
        return;
    }
    leave();
}

// Going back drops whatever was typed; only confirm and the lock path store it.
void ChangeSymptomNameScene::backBtnRelease() {
    leave();
}

// May run twice, once before the lock screen and again on removal: the second call ends at the
// empty pointer. The keyboard focus is released before the field goes, and only if this field
// holds it.
void ChangeSymptomNameScene::close_field() {
    if (!m_field)
        return;
    if (native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
    m_field->removeSelf();
    m_field.reset();
}

void ChangeSymptomNameScene::onSystemEvent(const Event& event) {
    // The lock screen takes over on resume without passing through the
    // screen's confirm; a name being typed is stored first so it is not lost.
    if (m_field && lock_takes_over(event)) {
        // Only a typed name is kept; an emptied field is not taken as
        // a wish to drop the own name.
        const std::string typed = m_field->text();
        // The field opens filled with the shown name, which may be the translated one; storing it
        // unchanged would turn it into an own name.
        if (!typed.empty() && typed != m_name)
            tell_if_not_stored(store_name(typed));
        close_field();
    }
    // The base class handles the event last, once the typed text has been read and the field is
    // closed.
    EditorScene::onSystemEvent(event);
}

void ChangeSymptomNameScene::on_remove(app::RemoveReason) {
    close_field();
}

} // namespace day
