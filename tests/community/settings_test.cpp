/*
 * The community settings: the built-in values, the settings file that may
 * replace them (a salt only when it is one, an address only when it may
 * carry the password), the environment's addresses for a run, and the
 * salts made known to the log's redaction.
 */
#include "app/logger.h"
#include "community/settings.h"
#include "core/survey.h"
#include "platform/device/files.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CommunitySettingsTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        m_saved = platform::folders();
        m_resources = fs::path(documents()) / "resources";
        fs::create_directories(m_resources);
        // Only the resources folder is moved, into the test's documents, so the settings file can
        // be written and removed without touching the real one. The environment is emptied as its
        // addresses would win over the file.
        platform::set_folders(m_resources.string(), m_saved.documents, m_saved.temporary);
        unsetenv("PELUN_COMMUNITY_URL");
        unsetenv("PELUN_FACEBOOK_URL");
    }
    void TearDown() override {
        platform::folders() = m_saved;
        unsetenv("PELUN_COMMUNITY_URL");
        unsetenv("PELUN_FACEBOOK_URL");
        // Reloading comes after the folders and the environment are back, so later tests find
        // ordinary settings. The log's secrets are cleared after it, because loading makes the
        // salts known to the redaction.
        community::reload_settings();
        app::clear_log_secrets();
        CoreFixture::TearDown();
    }
    // A null text means no file. The settings don't change until reload_settings is called.
    void settings_file(const char* text) {
        // With an error code, remove doesn't throw, and a file that isn't there is no error.
        std::error_code ec;
        fs::remove(m_resources / core::k_build_settings_file, ec);
        if (text) {
            ASSERT_TRUE(platform::write_file_at((m_resources / core::k_build_settings_file).string(), text));
        }
    }
    platform::Folders m_saved;
    fs::path m_resources;
};

} // namespace

TEST(CommunitySettingsRules, SaltsAndAddresses) {
    const community::CommunitySettings built_in;
    EXPECT_TRUE(community::valid_salt(built_in.salt1));
    EXPECT_TRUE(community::valid_salt(built_in.salt2));
    struct SaltCase {
        std::string salt;
        bool valid;
    };
    // A salt has exactly 39 characters, so 38 and 40 fail. At that length the characters decide:
    // an exclamation mark and blanks pass, a # doesn't.
    for (const SaltCase& c :
         {SaltCase{std::string(39, 'a'), true}, SaltCase{std::string(38, 'a'), false},
          SaltCase{std::string(40, 'a'), false}, SaltCase{std::string(38, 'a') + "!", true},
          SaltCase{std::string(38, 'a') + "#", false}, SaltCase{std::string(39, ' '), true}}) {
        SCOPED_TRACE(c.salt);
        EXPECT_EQ(community::valid_salt(c.salt), c.valid);
    }
    struct AddressCase {
        const char* url;
        bool valid;
    };
    // https is accepted for other hosts, plain http only for the loopback host. The host must
    // match as a whole: one that merely begins with the loopback address fails, and so does an
    // address that puts it before an @. An https address with no host fails too.
    for (const AddressCase& c :
         {AddressCase{"https://community.pelun.example", true},
          AddressCase{"https://community.pelun.example:8443/x", true},
          AddressCase{"http://community.pelun.example", false}, AddressCase{"http://127.0.0.1:5000", true},
          AddressCase{"http://localhost", true}, AddressCase{"http://[::1]:80", true},
          AddressCase{"http://127.0.0.1.evil.example", false},
          AddressCase{"http://user@127.0.0.1:1@evil.example", false},
          AddressCase{"ftp://community.pelun.example", false}, AddressCase{"https://", false},
          AddressCase{"community.pelun.example", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(community::valid_server_address(c.url), c.valid);
    }
}

TEST_F(CommunitySettingsTest, TheFileAndTheEnvironmentReplaceTheBuiltInValues) {
    const community::CommunitySettings built_in;
    // 31 letters and the 8 characters after them make 39, the length a salt must have, this time
    // with a blank, digits and a mark.
    const std::string salt_a(39, 'A'), salt_b = std::string(31, 'b') + " 123456!";
    struct Case {
        const char* label;
        std::string file;
        std::string server, salt1, salt2, facebook;
    };
    const std::vector<Case> cases = {
        {"no file", "", built_in.server, built_in.salt1, built_in.salt2, built_in.facebookPage},
        {"all four",
         R"({"communityServer": "https://chat.example/", "communitySalt1": ")" + salt_a +
             R"(", "communitySalt2": ")" + salt_b + R"(", "facebookPage": "https://fb.example/p"})",
         "https://chat.example", salt_a, salt_b, "https://fb.example/p"},
        {"a short salt and a plain address stay out",
         R"({"communityServer": "http://chat.example", "communitySalt1": "short", "communitySalt2": 7})",
         built_in.server, built_in.salt1, built_in.salt2, built_in.facebookPage},
        {"not JSON", "{oops", built_in.server, built_in.salt1, built_in.salt2, built_in.facebookPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        settings_file(c.file.empty() ? nullptr : c.file.c_str());
        // Each load starts from the built-in values again; otherwise the third row would still
        // show the salts of the second. A slash at the end of the server address is cut.
        community::reload_settings();
        EXPECT_EQ(community::settings().server, c.server);
        EXPECT_EQ(community::settings().salt1, c.salt1);
        EXPECT_EQ(community::settings().salt2, c.salt2);
        EXPECT_EQ(community::settings().facebookPage, c.facebook);
        // The salts in force are redacted from every log line.
        const std::string line = app::redact_secrets("salt " + c.salt1 + " and " + c.salt2);
        EXPECT_EQ(line.find(c.salt1), std::string::npos) << line;
        EXPECT_EQ(line.find(c.salt2), std::string::npos) << line;
    }

    // The file's server is valid by itself, so the loopback address found below can only come from
    // the environment, which wins. The rejected page address falls back to the built-in one, as
    // the file names none.
    settings_file(R"({"communityServer": "https://chat.example"})");
    setenv("PELUN_COMMUNITY_URL", "http://127.0.0.1:4000/", 1);
    setenv("PELUN_FACEBOOK_URL", "http://far.example/fb", 1);
    community::reload_settings();
    EXPECT_EQ(community::settings().server, "http://127.0.0.1:4000") << "the run's loopback server";
    EXPECT_EQ(community::settings().facebookPage, built_in.facebookPage) << "plain http far away stays out";
}
