/*
 * The fixture of the onboarding screen tests (see community_fixture.h).
 */
#include "community/community_fixture.h"

#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"

namespace communitytest {

// Sets up the headless app with placeholder scenes as targets for the screens under test, then
// gives the active user theme 50.
testsupport::AppOptions ScreenFixture::options() const {
    testsupport::AppOptions o;
    o.placeholders = {"pelun", "pelun-backup-pelun", "pelun-prefs", "pelun-getpassword"};
    return o;
}

void ScreenFixture::SetUp() {
    HeadlessApp::SetUp();
    core::globals().derirUIAvailable = true;
    use_theme("50");
}

void ScreenFixture::use_theme(const std::string& theme) {
    core::prefs().acttheme = theme;
    // Memory and database get the same theme before loadbasicprefs runs.
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!th!", theme));
    core::loadbasicprefs();
}

} // namespace communitytest
