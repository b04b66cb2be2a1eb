/*
 * Developer test screens, present only in developer builds (PELUN_DEV_TOOLS):
 * `main_testEmail`, a stand-alone start screen with which a developer build
 * mails its database file, and `testManager`, an empty hook for developer
 * tests. Nothing in the app loads them; release builds do not contain them,
 * because the first one mails the raw database.
 */
#pragma once

#ifdef PELUN_DEV_TOOLS

#include "platform/display/display.h"

#include <string>

namespace ui::devtests {

// The recipient of the test mail, a setting of developer builds.
std::string& test_mail_address();

inline constexpr const char* test_mail_subject = "PelunX_Test";
inline constexpr const char* test_mail_body =
    "This is a test email including information for PelunX developers.";

// Builds the screen into parent (the stage when null) and returns its group.
platform::GroupPtr main_testEmail(platform::Group* parent = nullptr);

namespace testManager {
void runTests();
} // namespace testManager

} // namespace ui::devtests

#endif
