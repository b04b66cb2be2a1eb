/*
 * The fixture of the community account tests (see account_fixture.h).
 */
#include "community/account_fixture.h"

#include "ads/globals.h"
#include "community/account_secrets.h"
#include "community/hooks.h"
#include "community/loginmanager.h"
#include "community/registration_popup.h"
#include "community/reset.h"
#include "community/settings.h"
#include "core/db.h"
#include "l10n/languages.h"
#include "platform/device/credentials.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"
#include "ui/touchblocker.h"

#include <filesystem>

namespace communitytest {

using namespace platform;

// The order matters: the database has to exist first, and the settings are reset before their
// salts are handed to the server, so that both sides compute with the same values.
void AccountFixture::SetUp() {
    ScreenFixture::SetUp();
    community::reset_for_tests();
    testsupport::community_host().install();
    m_server = std::make_unique<testsupport::FakeCommunityServer>(community::settings().salt1,
                                                                  community::settings().salt2);
    community::settings().server = m_server->base_url();
    community::settings().facebookPage = m_server->base_url() + "/facebook";
    network::set_server_base_url(m_server->base_url());
    ads::globals().popupIsOpen = false;
    // The core library's alerts in the language of the app.
    testsupport::shell_link_stub().on.language_text = [](std::string_view key) { return l10n::lg(key); };
}

// Requests are cancelled while the server still exists, and the pop-up and the blocker go before
// the base fixture removes the screens.
void AccountFixture::TearDown() {
    network::cancel_all();
    community::registrationPopup::hide();
    ui::touchBlocker::hide();
    community::reset_for_tests();
    // The credential store lies beside the documents folder.
    std::error_code ec;
    // The account key lives in this store, so it must not reach the next test. The error code
    // keeps a missing folder from throwing.
    std::filesystem::remove_all(std::filesystem::path(default_credentials_path()).parent_path(), ec);
    m_server.reset();
    ScreenFixture::TearDown();
}

// Advances at least one frame before it looks, so a request that starts with the next frame is
// caught. Five quiet frames in a row end it; a follow-up request starts the whole wait again.
void AccountFixture::serve() {
    ASSERT_TRUE(testsupport::run_loop_until(
        [] {
            Runtime::get().advance(Runtime::frame_ms);
            return network::in_flight() == 0;
        },
        10000));
    // The answers' own follow-ups (an initcheck after a login) go out too.
    for (int i = 0; i < 5 && network::in_flight() == 0; ++i)
        Runtime::get().advance(Runtime::frame_ms);
    if (network::in_flight() > 0)
        serve();
}

void AccountFixture::wait_for_answers() {
    ASSERT_TRUE(testsupport::run_loop_until([] { return network::in_flight() == 0; }, 10000));
}

// The loop runs in real time only while a request is open; the virtual clock moves one frame per
// round regardless, so the wait ends even without an answer.
void AccountFixture::serve_for(double ms) {
    const double end = Runtime::get().getTimer() + ms;
    while (Runtime::get().getTimer() < end) {
        if (network::in_flight() > 0)
            testsupport::run_loop_for(5);
        Runtime::get().advance(Runtime::frame_ms);
    }
}

std::string AccountFixture::pref(const std::string& key) {
    // The marker tells a missing preference from one stored as the empty text.
    return core::db_getvaluepref(0, key, "<none>");
}

void AccountFixture::add_ann(const std::string& id_hex) {
    testsupport::CommunityAccount a;
    a.email = k_email;
    a.password = k_password;
    a.nickname = k_nickname;
    a.id_hex = id_hex;
    m_server->add_account(a);
}

// Goes through the client's own setters, so the password is stored in its protected form and an
// empty argument leaves the old value in place.
void AccountFixture::store_account(const std::string& email, const std::string& password) {
    community::loginManager::setUserEmail(email);
    community::loginManager::setUserPassword(password);
}

} // namespace communitytest
