/*
 * Developer test screens; compiled only into developer builds.
 */
#include "ui/devtests.h"

#ifdef PELUN_DEV_TOOLS

#include "platform/device/files.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "ui/kit.h"

#include <fstream>

#ifndef PELUN_TEST_MAIL_TO
// A build can define its own recipient beforehand; this one applies only when it has not.
#define PELUN_TEST_MAIL_TO "pelun-developers@example.invalid"
#endif

namespace ui::devtests {

using namespace platform;

// Returns a reference to the one stored address, so assigning to it changes the recipient of every
// later test mail. The built-in address is only the starting value.
std::string& test_mail_address() {
    static std::string address = PELUN_TEST_MAIL_TO;
    return address;
}

namespace {

// Tests only that the file can be opened for reading; the contents are not looked at, so an empty
// file counts as readable. The stream closes itself on return.
bool database_readable() {
    std::string path = path_for_file("pelun.db", Folder::Documents);
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

TextPtr black_label(Group* parent, const std::string& text, double x, double y) {
    TextOptions t;
    t.text = text;
    t.font = system_font_bold;
    t.fontSize = 40;
    auto label = Display::newText(parent, t);
    label->setFillColor(0, 0, 0);
    label->x = x;
    label->y = y;
    return label;
}

// Asks on each tap whether mail is available and shows an alert instead when it is not. Otherwise
// the mail is only handed to the system's mail popup, with the recipient read at that moment and
// the database attached by name and folder.
void send_test_mail() {
    if (!native::canShowPopup("mail")) {
        native::showAlert("Error", "This device does not allow this app to send emails.", {"OK"});
        return;
    }
    native::MailOptions mail;
    mail.to = {test_mail_address()};
    mail.subject = test_mail_subject;
    mail.body = test_mail_body;
    mail.attachments.push_back({"pelun.db", Folder::Documents, "application/octet-stream"});
    native::showMailPopup(mail);
}

} // namespace

// The database is checked once, while the screen is built. If it cannot be read, the screen holds
// just the message and no button, and it stays so even if the file appears later.
GroupPtr main_testEmail(Group* parent) {
    auto screen = Display::newGroup(parent);
    screen->name = "main_testEmail";
    const double cw = content_width();
    const double cx = min_vis_x() + visible_width() / 2;
    const double cy = min_vis_y() + visible_height() / 2;
    auto background =
        Display::newRect(screen.get(), min_vis_x(), min_vis_y(), visible_width(), visible_height());
    background->setFillColor(255, 255, 255);

    if (!database_readable()) {
        black_label(screen.get(), "No data found", cx, cy);
        return screen;
    }
    // The rectangle is given by its top left corner, hence the shift by half its size to centre
    // it. A content width of 640 gives a button of 320 by 160 that starts 160 left of and 80 above
    // the centre.
    auto button = Display::newRoundedRect(screen.get(), cx - cw / 4, cy - cw / 8, cw / 2, cw / 4, 30);
    button->setFillColor(255, 255, 255);
    button->strokeWidth = 10;
    button->setStrokeColor(0, 0, 0);
    button->name = "sendEmail";
    // Acts on the lift alone, so one tap opens one mail and a cancelled touch opens none.
    button->addTouchListener([](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            send_test_mail();
        return true;
    });
    black_label(screen.get(), "Send Email", cx, cy);
    return screen;
}

namespace testManager {
void runTests() {}
} // namespace testManager

} // namespace ui::devtests

#endif
