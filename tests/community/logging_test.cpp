/*
 * With file logging on, a whole community session (registration, sign-in,
 * the chat page, logout) and any console line that happens to carry the
 * account's secrets leave neither the password, the sign-in token, the
 * chat token nor the built-in salts in the log files.
 */
#include "app/config.h"
#include "app/logger.h"
#include "app/state.h"
#include "community/account_fixture.h"
#include "community/community_scene.h"
#include "community/login.h"
#include "community/loginmanager.h"
#include "community/settings.h"
#include "core/db.h"
#include "platform/native/native.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;
using communitytest::AccountFixture;
using communitytest::k_email;
using communitytest::k_password;
namespace lm = community::loginManager;
namespace fs = std::filesystem;

namespace {

class CommunityLoggingTest : public AccountFixture {
  protected:
    void SetUp() override {
        AccountFixture::SetUp();
        app::reset_logging();
        app::log_context() = app::LogContext{"3.312", app::BuildKind::release};
        app::startFileLogging();
        app::set_console_route(app::ConsoleRoute::platform_and_files);
        app::state().print = [](const std::string& line) { app::console_print({line}); };
        app::state().dprnt = app::state().print;
        // The salts are known to the redaction from the settings' start.
        const std::string server = community::settings().server;
        community::reload_settings();
        community::settings().server = server;
    }
    void TearDown() override {
        app::state().print = {};
        app::state().dprnt = {};
        app::reset_logging();
        app::clear_log_secrets();
        AccountFixture::TearDown();
    }
    std::string all_logs() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(documents())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("log_", 0) != 0)
                continue;
            std::ifstream in(entry.path());
            std::ostringstream s;
            s << in.rdbuf();
            text += s.str();
        }
        return text;
    }
};

} // namespace

TEST_F(CommunityLoggingTest, NoSecretOfTheAccountReachesALogFile) {
    const std::string password = "Zx9secretPass";
    EXPECT_TRUE(core::db_insertpref(0, "!tm_com!", "1"));
    app::plxconfig().com_first = "chat";

    // Registration through the screen.
    open("pelun-login");
    auto* login = screen<community::LoginScene>("pelun-login");
    ASSERT_NE(login, nullptr);
    login->lower_pressed();
    login->email_field()->setText(k_email);
    login->nickname_field()->setText("AnnB");
    login->password_field()->setText(password);
    login->repeat_field()->setText(password);
    login->upper_pressed();
    serve();
    advance(600);

    // The address confirmed; a sign-in and the chat.
    m_server->confirm(k_email);
    open("pelun-login");
    login = screen<community::LoginScene>("pelun-login");
    login->password_field()->setText(password);
    login->upper_pressed();
    serve();
    advance(600);
    serve();
    serve_for(200);
    ASSERT_EQ(current(), "pelun-community");
    ASSERT_TRUE(native::webPopup());
    const std::string token = m_server->sign_in_token(k_email);
    ASSERT_FALSE(token.empty());
    const std::string chat = lm::getChatURL();
    const std::string chat_token = chat.substr(chat.rfind('=') + 1);

    // Some other module prints what it should not.
    app::console("debug: password " + password + " token " + token);
    app::console(std::string("chat at ") + chat);
    app::console("salts " + community::settings().salt1 + " / " + community::settings().salt2);
    screen<community::CommunityScene>("pelun-community")->logout_pressed();
    serve();

    const std::string logs = all_logs();
    ASSERT_NE(logs.find("debug: password"), std::string::npos) << "the lines were written";
    for (const std::string& secret :
         {password, token, chat_token, community::settings().salt1, community::settings().salt2}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(logs.find(secret), std::string::npos);
    }
}
