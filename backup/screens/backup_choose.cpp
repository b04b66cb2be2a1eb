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

void leave_for(const std::string& scene) {
    Runtime::get().perform_with_delay(1, [scene](const Event&) { app::director().changeScene(scene); });
}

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

    // The title bar and the back arrow of the older look.
    ui::ButtonOptions bar;
    bar.parent = &view;
    bar.defaultFile = "graphics/theme0/navBar.png";
    GroupPtr navbar = ui::newImageButton(bar);
    navbar->x = 384;
    navbar->y = ui::kit().movenavbarfromtop;
    navbar->xScale = navbar->yScale = 2.5;
    TextOptions title;
    title.text = "Choose Backup";
    title.font = app::state().systemFontBold;
    title.fontSize = 36;
    TextPtr t = Display::newText(&view, title);
    t->setTextColor(255, 255, 255);
    t->x = 384;
    t->y = ui::kit().movenavbarfromtop;
    ui::ButtonOptions back;
    back.parent = &view;
    back.defaultFile = "graphics/theme0/backButton_back.png";
    back.onRelease = [this](const TouchEvent&) {
        backBtnRelease();
        return true;
    };
    GroupPtr arrow = ui::newImageButton(back);
    arrow->x = ui::min_vis_x() + 60;
    arrow->y = ui::kit().movenavbarfromtop;
    arrow->name = "back";

    const double top = ui::min_vis_y() + 120;
    // The banner keeps the bottom of the screen.
    const double free = Display::metrics().contentHeight - app::state().bannerHeight - top;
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

void BackupChooseScene::mail_pressed() {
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
    mail.isBodyHtml = false;
    mail.attachments.push_back({core::k_backup_mail_file, Folder::Documents, "text/html"});
    native::showMailPopup(mail);
}

} // namespace backup::screens
