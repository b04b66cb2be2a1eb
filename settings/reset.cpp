/*
 * The reset screen (see reset.h): the picture, the two buttons with the
 * advice between them, the confirmations and the two resets.
 */
#include "settings/reset.h"

#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "settings/look.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace settings {

using namespace platform;
using l10n::lg;

// Builds a page on which a button touch leads to one of two resets by way of a confirmation alert.
// ask() keeps the pressed button in m_choice, and onComplete() reads it back once the alert is
// answered, so both alerts share one handler. Both resets write the defaults through
// setbasicprefs(), renew the language and the temporary values, and change scene. The reset of all
// data first needs newdb() to succeed, and it sets m_all_data_done, which switches the way out
// from the settings hub to the scene pelun.
const char* ResetScene::k_failed_message =
    "Your data could not be deleted, so nothing was reset: the diary file cannot be replaced in the "
    "app's documents folder. Your diary is kept as it was.";

namespace {

// Vertical centres, then the button size. The buttons, 90 high, cover 495 to 585 and 715 to 805,
// and the advice at 650 sits midway between them, so a change to one value has to be checked
// against its neighbours.
constexpr double k_picture_y = 300;
constexpr double k_preferences_y = 540;
constexpr double k_advice_y = 650;
constexpr double k_all_data_y = 760;
constexpr double k_button_w = 520, k_button_h = 90;

} // namespace

std::string ResetScene::title() const {
    return lg("lg_res_reset");
}

void ResetScene::build(Group& view, const Json&) {
    const bool look50 = modern();
    m_choice = Choice::none;
    m_all_data_done = false;
    // The view already holds its background at this point, so it is found by name and recoloured;
    // without a child of that name the loop changes nothing.
    for (const ObjectPtr& child : view.children())
        if (child->name == "background") {
            if (look50)
                ui::fill_with(*child, ui::derir().deleteBG);
            else
                child->setFillColor(115, 5, 5, 255);
        }
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;

    ImagePtr picture = Display::newImageRect(&view, image_folder() + "reset.png", Folder::Resource, 256, 256);
    if (picture) {
        picture->x = cx;
        picture->y = k_picture_y;
        if (look50)
            ui::fill_with(*picture, ui::derir().generalImage);
        picture->name = "reset picture";
    }
    add_button(view, lg("lg_res_prefs"), k_preferences_y, Choice::preferences);

    TextOptions o;
    o.text = lg("lg_res_backup");
    o.font = app::state().systemFont;
    o.fontSize = 30 * font_resize();
    o.align = TextAlign::center;
    TextPtr advice = Display::newText(&view, o);
    const Rgba colour =
        look50 ? ui::rgba(core::theme().listtextcolorDerir, ui::rgba(core::theme().listtextcolor))
               : Rgba{255, 255, 255, 255};
    advice->setTextColor(colour.r, colour.g, colour.b, colour.a);
    advice->x = cx;
    advice->y = k_advice_y;
    advice->name = "advice";
    // A long advice (Russian with a large text factor) shrinks to the
    // screen's width, a margin on each side.
    const double room = ui::visible_width() - 40;
    // No wrap width is set for the text. With 640 visible the room is 600, and an advice 750 wide
    // is scaled by 0.8 both ways, so its letters keep their proportions.
    if (advice->width() > room)
        advice->xScale = advice->yScale = room / advice->width();

    add_button(view, lg("lg_res_alldata"), k_all_data_y, Choice::all_data);
}

GroupPtr ResetScene::add_button(Group& view, const std::string& text, double y, Choice choice) {
    const bool look50 = modern();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    GroupPtr button = Display::newGroup(&view);
    button->x = cx;
    button->y = y;
    button->name = choice == Choice::preferences ? "reset preferences" : "reset all data";
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    o.fontSize = 34 * font_resize();
    Rgba text_colour{255, 255, 255, 255};
    if (look50) {
        // The group's origin is the middle of the button, so the plate runs from -260, -45 to 260,
        // 45.
        auto rect = Display::newRect(button.get(), -k_button_w / 2, -k_button_h / 2, k_button_w, k_button_h);
        ui::fill_with(*rect, ui::derir().confirmButton);
        text_colour = ui::rgba(ui::derir().confirmButtonText);
    } else {
        // The theme's plain button: light in the white list style, dark in
        // the others, with the list's text colour on it.
        text_colour = ui::rgba(core::theme().listtextcolor);
        ImagePtr plate = Display::newImageRect(button.get(), core::theme().listbtn, Folder::Resource,
                                               k_button_w, k_button_h);
        if (plate) {
            plate->x = 0;
            plate->y = 0;
        }
    }
    TextPtr label = Display::newText(button.get(), o);
    label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    // The label may take 468 of the plate's 520; one that is 585 wide is scaled by 0.8.
    if (label->width() > k_button_w * 0.9 && label->width() > 0)
        label->xScale = label->yScale = k_button_w * 0.9 / label->width();
    label->x = 0;
    label->y = 0;
    // Each phase counts as handled, but a cancelled touch brings up no alert.
    button->addTouchListener([this, choice](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            ask(choice);
        return true;
    });
    return button;
}

// The choice is stored before the alert opens, because onComplete() looks just at the button index
// and needs m_choice to know which reset was meant. The order of the labels matters too: Cancel is
// button 1 and OK is button 2, the index tested there.
void ResetScene::ask(Choice choice) {
    m_choice = choice;
    app::Scene::ask(lg("lg_res_sure"),
                    lg(choice == Choice::preferences ? "lg_res_surepref" : "lg_res_sureall"),
                    {lg("lg_cancel"), lg("lg_ok")}, [this](const Event& e) { onComplete(e); });
}

void ResetScene::onComplete(const Event& event) {
    // Anything but the second button, OK, leaves everything as it is.
    if (event.text("action") != "clicked" || event.number("index") != 2)
        return;
    if (m_choice == Choice::preferences)
        reset_preferences();
    else if (m_choice == Choice::all_data)
        reset_all_data();
}

void ResetScene::reset_preferences() {
    app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    s.showyear = p.tdyear;
    s.showmonth = p.tdmonth;
    s.choosedday = p.tdday;
    const bool stored = core::setbasicprefs();
    // The write stands to the left of ||, so it is made even when setbasicprefs() has failed, and
    // one message covers both failures. The reset then carries on and leaves the screen.
    if (!core::db_insertpref(0, core::keys::fs, "0") || !stored)
        core::tell_not_saved();
    core::saveanychange("1");
    l10n::setlocallanguage();
    core::resettempvars();
    gotoscene(core::scenes::prefs);
}

void ResetScene::reset_all_data() {
    if (!core::newdb("1")) {
        // The old diary is still there and open; nothing else is reset, so
        // that the photos and settings still match it.
        native::showAlert(lg("lg_res_reset"), k_failed_message, {lg("lg_ok")});
        return;
    }
    // The id in memory comes from the replaced database, so it is read again before
    // setbasicprefs() runs.
    core::prefs().actuserid = core::db_getactualuserid();
    const bool stored = core::setbasicprefs();
    if (!core::db_insertpref(0, core::keys::fs, "0") || !stored)
        core::tell_not_saved();
    core::saveanychange("1");
    l10n::setlocallanguage();
    core::resettempvars();
    core::deleteimagefolder();
    // Has to be set before backBtnRelease(), which otherwise returns to the settings hub.
    m_all_data_done = true;
    backBtnRelease();
}

void ResetScene::backBtnRelease() {
    gotoscene(m_all_data_done ? core::scenes::pelun : core::scenes::prefs);
}

} // namespace settings
