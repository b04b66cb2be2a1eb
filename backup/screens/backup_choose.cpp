/*
 * The old backup chooser (see backup_choose.h).
 */
#include "backup/screens/backup_choose.h"

#include "app/director.h"
#include "app/state.h"
#include "backup/screens/backup_others.h"
#include "backup/screens/look.h"
#include "core/backup_transport.h"
#include "core/fileops.h"
#include "core/scenes.h"
#include "core/text.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace backup::screens {

using namespace platform;

namespace {

constexpr const char* k_button_image = "graphics/theme0/bg_bt_black.png";

// Callers run removeall() first, then this. The scene changes from a timer, once the button's
// release handler has returned. The name is captured by value because the caller's string may be
// gone by then.
void leave_for(const std::string& scene) {
    Runtime::get().perform_with_delay(1, [scene](const Event&) { app::director().changeScene(scene); });
}

// Builds one button centred across the visible width, with its white label at the group's own
// origin so that it moves with the button. The label also becomes the object's name. The action is
// moved into the release handler, which reports the touch as handled whatever the action did.
GroupPtr image_button(Group& parent, const std::string& label, double y, std::function<void()> action) {
    ui::ButtonOptions options;
    options.parent = &parent;
    options.defaultFile = k_button_image;
    options.width = 560;
    options.height = 110;
    options.onRelease = [action = std::move(action)](const TouchEvent&) {
        action();
        return true;
    };
    GroupPtr button = ui::newImageButton(options);
    button->x = ui::min_vis_x() + ui::visible_width() / 2;
    button->y = y;
    button->name = label;
    TextOptions text;
    text.text = label;
    text.font = app::state().systemFontBold;
    text.fontSize = 36;
    TextPtr t = Display::newText(button.get(), text);
    t->setTextColor(255, 255, 255);
    t->x = 0;
    t->y = 0;
    return button;
}

} // namespace

void BackupChooseScene::build(Group& view, const Json&) {
    const DisplayMetrics& m = Display::metrics();
    auto background = Display::newRect(&view, 0, 0, m.contentWidth, m.contentHeight);
    background->setFillColor(20, 20, 20);
    background->name = "chooser background";

    // The title bar and the back arrow of the older look, over the
    // chooser's own background.
    TitleBar bar;
    bar.text = "Choose Backup";
    bar.look = TitleLook::classic;
    bar.classic.bar_image = "graphics/theme0/navBar.png";
    bar.classic.title_size = 36;
    bar.classic.title_colour = core::Colour{255, 255, 255};
    bar.back_image = "graphics/theme0/backButton_back.png";
    add_title_bar(view, bar);

    const double top = ui::min_vis_y() + 120;
    // The banner keeps the bottom of the screen.
    const double free = Display::metrics().contentHeight - app::state().bannerHeight - top;
    // The centres stand at a quarter, a half and three quarters of the free height. With top at
    // 120 and 960 free they are at 360, 600 and 840, which leaves 130 between buttons 110 high.
    // Below 440 free they would overlap.
    image_button(view, "Backup via WiFi", top + free / 4, [this] { wifi_pressed(); });
    image_button(view, "Backup via Dropbox", top + free / 2, [this] { dropbox_pressed(); });
    image_button(view, "Backup via eMail", top + free * 3 / 4, [this] { mail_pressed(); });
}

void BackupChooseScene::on_remove(app::RemoveReason) {
    native::setKeyboardFocus(nullptr);
}

void BackupChooseScene::wifi_pressed() {
    removeall();
    leave_for(core::scenes::backup_wifi);
}

void BackupChooseScene::dropbox_pressed() {
    // Whatever the Dropbox switch says: the Dropbox screen tells the user itself.
    removeall();
    leave_for(core::scenes::backup_dropbox);
}

// Unlike the other two buttons this one stays on the screen: there is no removeall() and no scene
// change, only the mail popup over the chooser.
void BackupChooseScene::mail_pressed() {
    // The file has to be written before the popup opens, since the mail attaches it by name. When
    // writing fails no popup appears.
    if (!write_mail_backup(core::k_backup_mail_file))
        return;
    native::MailOptions mail;
    mail.subject = "Pelun - Backup File";
    mail.body =
        "Backup File attached can be imported\n"
        "via WiFi (copy File to your PC and open Backup/Import Wifi in the Pelun Settings)\n"
        "\n"
        "or\n"
        "\n"
        "DropBox (copy File into your Dropbox/Apps/Pelun-Backup Folder and open Backup/Import Dropbox) "
        "in the Pelun Settings.";
    // The body is plain text whose paragraphs rest on its line breaks; read as HTML they would run
    // together.
    mail.isBodyHtml = false;
    mail.attachments.push_back({core::k_backup_mail_file, Folder::Documents, "text/html"});
    native::showMailPopup(mail);
}

} // namespace backup::screens
