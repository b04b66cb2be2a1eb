/*
 * The fixture of the community account tests: the onboarding screen
 * fixture (a fresh documents folder with a real database, the headless app
 * on a virtual clock, the scene manager) with the loopback community server
 * in front of it. The app's server and the community server are both that
 * loopback server, and the community settings point at it with the
 * built-in salts, which the server shares.
 */
#pragma once

#include "community/community_fixture.h"
#include "support/fake_community.h"

#include <memory>
#include <string>

namespace communitytest {

inline constexpr const char* k_email = "ann@example.org";
inline constexpr const char* k_password = "Secret123";
inline constexpr const char* k_nickname = "AnnB";

class AccountFixture : public ScreenFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the loop (and the virtual clock, frame by frame) until no
    // request is in flight.
    static void serve();
    // Waits in real time for the requests in flight; the virtual clock stands still.
    static void wait_for_answers();
    // The loop for a while of virtual time, answering requests as they come.
    static void serve_for(double ms);
    // The stored preference of user 0, or "<none>".
    static std::string pref(const std::string& key);
    // Adds the standard account (confirmed) to the server.
    void add_ann(const std::string& id_hex = "2a");
    // Stores the account as a finished sign-in would, without the server.
    static void store_account(const std::string& email, const std::string& password);

    std::unique_ptr<testsupport::FakeCommunityServer> m_server;
};

} // namespace communitytest
