/*
 * The intercourse entry editor `pelun-multisex-edit` (see multisex_edit.h).
 */
#include "day/multisex_edit.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/scenes.h"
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

namespace {

// Edits the comment and the two switches of one intercourse entry. prepare() takes the id and the
// new flag, which build_editor() needs to load the row, so it has to run first. The switches hold
// their state as text, where everything except a numeric zero counts as on. Changes stay in the
// scene until save() writes them; save, back and trash then leave through leave_to_target().
bool switch_on(const std::string& value) {
    const auto v = core::to_number(value);
    return !(v && *v == 0);
}

} // namespace

std::string MultisexEditScene::title() const {
    const std::string& t = lg("lg_multisex_edit_entry");
    return t.empty() ? "Edit Intimate" : t;
}

std::string MultisexEditScene::title_icon() const {
    return ui::theme50_folder() + "action_heart.png";
}

// The keys "id" and "new" are the ones prepare() looks up, so both places must change together.
app::SceneChange open_multisex_edit(long long id, bool is_new) {
    return app::SceneChange{.scene = core::scenes::multisex_edit,
                            .params = Json{{"id", id}, {"new", is_new}}};
}

// Without an "id" the scene keeps the id and flag it already has. The id may come as a number or
// as text and is held as text; any other type becomes "0". Only a JSON true marks the entry as
// new, so a missing flag or the number 1 does not.
void MultisexEditScene::prepare(const Json& params) {
    const auto handed = params.find("id");
    if (handed == params.end())
        return;
    m_id = handed->is_number() ? core::number_text(handed->get<double>())
                               : (handed->is_string() ? handed->get<std::string>() : std::string("0"));
    const auto fresh = params.find("new");
    m_new = fresh != params.end() && fresh->is_boolean() && fresh->get<bool>();
}

void MultisexEditScene::build_editor(Group& view) {
    m_view = &view;
    std::string comment;
    // These values stand when the query finds no row, so the editor then opens with an empty
    // comment and both switches off.
    m_protected = m_orgasm = "0";
    const auto rows = core::db().query(
        "SELECT comment, protected, orgasm FROM multisex WHERE id = ? AND userid = ? LIMIT 1",
        {m_id, core::prefs().actuserid});
    if (!rows.empty()) {
        const auto& r = rows.front();
        comment = r.count("comment") ? r.at("comment") : "";
        m_protected = r.count("protected") ? r.at("protected") : "";
        m_orgasm = r.count("orgasm") ? r.at("orgasm") : "";
    }
    const core::ThemeColours& th = core::theme();
    const Rgba page = ui::rgba(th.listpageback);
    if (page.r == 255 && page.g == 255 && page.b == 255) {
        auto back =
            Display::newRect(&view, 0, 0, Display::metrics().contentWidth, Display::metrics().contentHeight);
        back->setFillColor(235, 235, 235, 255);
        // newRect() adds the grey sheet on top of what the view already holds; the insert moves it
        // down to the second place so it does not cover that.
        view.insert(2, back);
    }
    const Rgba lc = ui::rgba(th.listcattext);
    const bool rtl = l10n::mirrored_layout();
    // Only the comment label follows the mirrored layout. The two switch labels pass false because
    // their switches stay at x 620 in both directions.
    auto label = [&](const char* key, const char* fallback, double y, bool mirror) {
        TextOptions o;
        o.text = label_or(key, fallback);
        o.font = app::state().systemFontBold;
        o.fontSize = 28 * font_resize();
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(lc.r, lc.g, lc.b, 220);
        t->anchorX = mirror ? 1 : 0;
        t->x = mirror ? Display::metrics().contentWidth - 60 : 50;
        t->y = y;
        return t;
    };
    label("lg_multisex_partnername", "Comment", 130, rtl);
    // The text field is a native control and is not created inside the view, so it does not go
    // away with it; on_remove() has to take it down.
    m_field = native::newTextField(50, 160, 668, 80);
    m_field->fontSize = 48;
    m_field->setText(comment);
    m_field->name = "comment";
    native::setKeyboardFocus(m_field);

    label("lg_d_protected", "Protected", 320, false);
    label("lg_multisex_orgasm", "Orgasm", 440, false);
    paint_switches();

    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2, cy = 580;
    ObjectPtr face;
    if (modern) {
        // The rectangle is given by its corner and the classic picture by its centre, so half the
        // size, 160 and 40, is subtracted here to centre it on the same point.
        auto rect = Display::newRect(&view, cx - 160, cy - 40, 320, 80);
        ui::fill_with(*rect, ui::derir().confirmButton);
        face = rect;
    } else {
        face = Display::newImageRect(&view, th.listbtn, Folder::Resource, 320, 84);
        face->x = cx;
        face->y = cy;
    }
    face->name = "save";
    face->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            save();
        return true;
    });
    TextOptions o;
    o.text = label_or("lg_multisex_save", "Save");
    o.font = app::state().systemFontBold;
    o.fontSize = 30 * font_resize();
    TextPtr t = Display::newText(&view, o);
    // On the confirm button's light cyan the flat look's white label can
    // hardly be read; the save label takes the look's dark brown text.
    const Rgba c = modern ? ui::rgba(core::palette::colourDarkBrown) : ui::rgba(th.listtextcolor);
    t->setTextColor(c.r, c.g, c.b, c.a);
    t->x = cx;
    t->y = cy;
    t->name = "save label";
}

// Makes both switch pictures anew from the current texts, for the first display and after each
// toggle. After on_remove() the view pointer is null and nothing is drawn.
void MultisexEditScene::paint_switches() {
    if (!m_view)
        return;
    const std::string folder = ui::is_theme50() ? ui::theme50_folder() : std::string("graphics/theme0/");
    auto paint = [&](ImagePtr& img, const std::string& value, double y, const char* name,
                     void (MultisexEditScene::*toggle)()) {
        // The old picture has to leave the view first, or it would stay there beneath the new one
        // with its listener.
        if (img)
            img->removeSelf();
        img = Display::newImageRect(m_view, folder + (switch_on(value) ? "switch_on.png" : "switch_off.png"),
                                    Folder::Resource, 130, 60);
        img->x = 620;
        img->y = y;
        img->name = name;
        // The flat pictures of theme 50 are white and take the colours of
        // the list's recorded and empty states.
        if (ui::is_theme50())
            ui::fill_with(*img, switch_on(value) ? ui::derir().listItemOn : ui::derir().listItemOff);
        img->addTouchListener([this, toggle](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                (this->*toggle)();
            return true;
        });
    };
    paint(m_switch_protected, m_protected, 320, "protected switch", &MultisexEditScene::toggle_protected);
    paint(m_switch_orgasm, m_orgasm, 440, "orgasm switch", &MultisexEditScene::toggle_orgasm);
}

void MultisexEditScene::toggle_protected() {
    // Every text that counts as on turns into "0", so an odd value such as "2" is brought back to
    // the two normal ones by the first tap.
    m_protected = switch_on(m_protected) ? "0" : "1";
    paint_switches();
}

void MultisexEditScene::toggle_orgasm() {
    m_orgasm = switch_on(m_orgasm) ? "0" : "1";
    paint_switches();
}

// Callers finish their database work first, because the choice depends on what is left: after the
// last entry is deleted the way leads to the pelun scene, otherwise back to the list. The day is
// read before removeall() takes the scene's parts down.
void MultisexEditScene::leave_to_target() {
    const std::string day = fordate();
    removeall();
    app::change_scene_soon(core::db_count_multisex(day) > 0 ? core::scenes::multisex : core::scenes::pelun);
}

void MultisexEditScene::save() {
    const std::string comment = m_field ? m_field->text() : std::string();
    // A write the database refuses keeps the editor, and what was typed.
    if (!core::db_insert_multisex(fordate(), comment, m_protected, m_orgasm, "0", "0", 1, m_id)) {
        tell_not_saved();
        return;
    }
    leave_to_target();
}

// Going back drops what was typed. An entry made by the add control is deleted again, while an
// older one stays as stored. Unlike the trash control, this leaves the editor even when the delete
// is refused.
void MultisexEditScene::backBtnRelease() {
    if (m_new) {
        // The new entry was never filled in. When the database refuses to
        // take it back, it stays in the list, and the user is told.
        if (core::db_deletemultisex(fordate(), m_id))
            core::saveanychange("1");
        else
            tell_not_saved();
    }
    leave_to_target();
}

void MultisexEditScene::trashBtnRelease() {
    // A delete the database refuses keeps the entry and the editor.
    if (!core::db_deletemultisex(fordate(), m_id)) {
        tell_not_saved();
        return;
    }
    core::saveanychange("1");
    leave_to_target();
}

bool MultisexEditScene::onKeyEvent(const Event& event) {
    // Reacting only to the release makes one key press act once. Returning true marks the key as
    // handled; other keys are passed on.
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "back" || (app::state().isSimulator && key == "end")) {
        backBtnRelease();
        return true;
    }
    if (key == "menu") {
        removeall();
        app::change_scene_soon(core::scenes::prefs);
        return true;
    }
    return false;
}

void MultisexEditScene::on_remove(app::RemoveReason) {
    if (m_field) {
        // The focus is given up only if this field holds it, so another field's keyboard is not
        // closed. This comes before removeSelf(), while the field still exists.
        if (native::keyboardFocus() == m_field)
            native::setKeyboardFocus(nullptr);
        m_field->removeSelf();
    }
    m_field.reset();
    m_switch_protected.reset();
    m_switch_orgasm.reset();
    m_view = nullptr;
}

} // namespace day
