/*
 * The backup advisor (see backupadvisor.h).
 */
#include "backup/screens/backupadvisor.h"

#include "app/director.h"
#include "app/state.h"
#include "backup/screens/account.h"
#include "backup/screens/look.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// A panel's group has its origin in the middle of the frame, so positions inside a panel run from
// -325 to 325 across and from -370 to 370 down.
constexpr double k_panel_w = 650;
constexpr double k_panel_h = 740;

const char* const k_offer =
    "-First Time Startup Offer -\n(highly recommended)\n\nNever loose your Data again!\n\n"
    "Activate the 'free' Auto-Backup\n(once a week)\n\nYou can change anytimes later in the settings again.";

// Adds a wrapped text 585 wide (0.9 of the panel) whose y is its top edge. The alignment also
// picks the anchor and x, so that the text box always fills the same band: right-aligned text
// hangs from x 292.5, left-aligned text starts at -292.5 and centred text sits around 0.
TextPtr panel_text(Group& panel, const std::string& text, double y, double size, TextAlign align) {
    TextOptions options;
    options.text = text;
    options.font = app::state().systemFontBold;
    options.fontSize = size;
    options.width = k_panel_w * 0.9;
    options.align = align;
    TextPtr t = Display::newText(&panel, options);
    t->setTextColor(0, 0, 0, 200);
    t->anchorY = 0;
    t->y = y;
    t->x = align == TextAlign::right ? k_panel_w * 0.45 : align == TextAlign::left ? -k_panel_w * 0.45 : 0;
    t->anchorX = align == TextAlign::right ? 1 : align == TextAlign::left ? 0 : 0.5;
    return t;
}

} // namespace

BackupAdvisorScene::~BackupAdvisorScene() {
    // A restore may end in another scene without this screen's removeall.
    drop_field(m_email);
    drop_field(m_id);
}

void BackupAdvisorScene::build(Group& view, const Json&) {
    const DisplayMetrics& m = Display::metrics();
    auto picture = Display::newImageRect(&view, "graphics/startscreen.png", Folder::Resource, m.contentWidth,
                                         m.contentHeight);
    picture->x = m.contentWidth / 2;
    picture->y = m.contentHeight / 2;
    picture->name = "start picture";
    // The count starts again with each build, so it is 1 once the offer is drawn and goes up by
    // one for each account panel laid over it.
    m_panels = 0;
    drop_field(m_email);
    drop_field(m_id);
    wannahavebackup();
}

// Makes an empty panel in the middle of the visible area, above what is already there; earlier
// panels are not removed. The frame goes in first so that the texts and buttons added by the
// caller lie over it.
GroupPtr BackupAdvisorScene::new_panel() {
    GroupPtr panel = Display::newGroup();
    view()->insert(panel);
    panel->x = ui::min_vis_x() + ui::visible_width() / 2;
    panel->y = ui::min_vis_y() + ui::visible_height() / 2;
    // A panel takes every touch, so nothing of an earlier panel reacts.
    auto frame =
        Display::newRoundedRect(panel.get(), -k_panel_w / 2, -k_panel_h / 2, k_panel_w, k_panel_h, 30);
    frame->setFillColor(250, 250, 250);
    frame->setStrokeColor(0, 0, 0);
    frame->strokeWidth = 3;
    frame->name = "panel";
    frame->addTouchListener([](const TouchEvent&) { return true; });
    ++m_panels;
    return panel;
}

// The picture and the label are both centred on the button's own group, so y is the middle of the
// button and not its top. The height is passed in because a label may take two lines. The group is
// named after its label until a caller gives it another name.
GroupPtr BackupAdvisorScene::panel_button(Group& panel, const std::string& label, double y, double height,
                                          std::function<void()> action) {
    GroupPtr button = Display::newGroup();
    panel.insert(button);
    auto picture = Display::newImageRect(button.get(), core::theme().listbtn, Folder::Resource, 540, height);
    picture->x = 0;
    picture->y = 0;
    TextOptions options;
    options.text = label;
    options.font = app::state().systemFontBold;
    options.fontSize = 28;
    options.align = TextAlign::center;
    TextPtr text = Display::newText(button.get(), options);
    const Rgba c = ui::rgba(core::theme().listtextcolor);
    text->setTextColor(c.r, c.g, c.b, c.a);
    text->x = 0;
    text->y = 0;
    button->y = y;
    button->name = label;
    on_release(*button, std::move(action));
    return button;
}

void BackupAdvisorScene::wannahavebackup() {
    if (!view())
        return;
    GroupPtr panel = new_panel();
    const bool rtl = l10n::actlanguage_number() == 3;
    TextPtr offer =
        panel_text(*panel, k_offer, -k_panel_h / 2 + 35, 26, rtl ? TextAlign::right : TextAlign::center);
    offer->name = "offer";
    // A longer text (another font) is made smaller to leave the buttons room.
    const double room = 40 - offer->y;
    // The text begins at -335, which leaves it 375 down to y 40, a little above the first button's
    // top edge at 52. A text 500 high is scaled by 0.75 in both directions; one that fits keeps
    // its size. The height test also keeps a zero out of the division.
    if (offer->height() > room && offer->height() > 0)
        offer->xScale = offer->yScale = room / offer->height();
    panel_button(*panel, "Let's do it. Sounds great.", 92, 80, [this] { offer_upload(); });
    TextPtr word = panel_text(*panel, "or", 140, 26, TextAlign::center);
    word->name = "or";
    panel_button(*panel, "I have already a Backup-Id\nand like to restore my Data.", 228, 100,
                 [this] { offer_restore(); });
    panel_button(*panel, "Not interested", 318, 56, [this] { not_interested(); });
}

// The panel is drawn a moment after the touch and not inside the button's own handler.
// setautobackup tests the view again, because the screen may have gone in between.
void BackupAdvisorScene::offer_upload() {
    after(1, [this] { setautobackup(Panel::upload); });
}

void BackupAdvisorScene::offer_restore() {
    after(1, [this] { setautobackup(Panel::restore); });
}

void BackupAdvisorScene::not_interested() {
    removeall();
    // The delayed call captures nothing of this scene, so it does not matter that removeall has
    // already cleared the screen when it runs.
    Runtime::get().perform_with_delay(1,
                                      [](const Event&) { app::director().changeScene(core::scenes::pelun); });
}

// Draws the account panel. The mode is kept for action_pressed, which later decides by it between
// upload and restore. The fields of an earlier panel are dropped first, so that only one pair of
// fields exists and checkfielddata reads the pair on show.
void BackupAdvisorScene::setautobackup(Panel mode) {
    if (!view())
        return;
    m_mode = mode;
    drop_field(m_email);
    drop_field(m_id);
    GroupPtr panel = new_panel();
    const bool rtl = l10n::actlanguage_number() == 3;
    const double field_w = k_panel_w * 0.85;
    // The fields are placed in screen coordinates while the labels belong to the panel's group, so
    // the panel's own position is added for the fields only. The email label at -270 thus stands
    // 30 above its field's -240.
    const double left = panel->x - field_w / 2;
    const auto add_label = [&](const std::string& text, double y) {
        TextOptions options;
        options.text = text;
        options.font = app::state().systemFontBold;
        options.fontSize = 30;
        TextPtr label = Display::newText(panel.get(), options);
        label->setTextColor(0, 0, 0, 200);
        label->anchorX = rtl ? 1 : 0;
        label->x = rtl ? field_w / 2 : -field_w / 2;
        label->y = y;
        return label;
    };
    add_label(lg("lg_email"), -270)->name = "email label";
    m_email =
        add_field(left, panel->y - 240, field_w, 80, core::db_getvaluepref(0, core::keys::pelbem, ""), 48);
    m_email->maxLength = ui::k_address_length;
    add_label(lg("lg_backupid"), -110)->name = "backup id label";
    // A proposed id is stored only when it passes the field test.
    m_id = add_field(left, panel->y - 80, field_w, 80, stored_or_new_backup_id(), 48, FieldFit::whole);
    m_id->maxLength = ui::k_backup_id_length;

    const bool upload = mode == Panel::upload;
    GroupPtr button = panel_button(*panel, upload ? lg("lg_badr_upload") : lg("lg_badr_restore"), 150, 100,
                                   [this] { action_pressed(); });
    // A fixed name replaces the translated label, so the button can be found under the same name
    // in each language.
    button->name = upload ? "upload" : "restore";
    auto icon = Display::newImageRect(
        button.get(), upload ? "graphics/theme0/backup_tocloud.png" : "graphics/theme0/backup_tomobile.png",
        Folder::Resource, 70, 70);
    icon->x = -200;
    icon->y = 0;
}

// A field that does not exist reads as empty text and is tested like any other value. The result
// speaks only of the value's form: when a valid value cannot be stored the user is told, but the
// answer is still true.
bool BackupAdvisorScene::checkfielddata(Field field) {
    if (field == Field::email) {
        const std::string email = m_email ? m_email->text() : std::string();
        if (valid_email(email)) {
            native::setKeyboardFocus(nullptr);
            if (!core::db_insertpref(0, core::keys::pelbem, email))
                core::tell_not_saved();
            return true;
        }
        native::showAlert(lg("lg_pwr_notvalid"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return false;
    }
    const std::string id = m_id ? m_id->text() : std::string();
    if (valid_backup_id(id)) {
        native::setKeyboardFocus(nullptr);
        if (!core::db_insertpref(0, core::keys::pelbid, id))
            core::tell_not_saved();
        return true;
    }
    native::showAlert(lg("lg_pwr_bidshort"), lg("lg_pw_tryagain"), {lg("lg_ok")});
    return false;
}

void BackupAdvisorScene::action_pressed() {
    if (restoring())
        return;
    // Both fields are tested before either result is looked at, so a user with two bad values
    // hears of both at once. Joining the calls with && would skip the second test, and with it the
    // storing of a valid backup id, whenever the email fails.
    const bool email_ok = checkfielddata(Field::email);
    const bool id_ok = checkfielddata(Field::backup_id);
    if (!email_ok || !id_ok)
        return;
    if (m_mode == Panel::upload)
        confirm_and_upload();
    else
        start_server_restore();
}

bool BackupAdvisorScene::onKeyEvent(const Event& event) {
    core::core_log("backup advisor: key " + event.text("keyName"));
    return false;
}

void BackupAdvisorScene::on_remove(app::RemoveReason) {
    drop_field(m_email);
    drop_field(m_id);
    native::setKeyboardFocus(nullptr);
}

} // namespace backup::screens
