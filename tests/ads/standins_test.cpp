/*
 * The SDK stand-ins themselves: behaviour from "sdk-settings.json", the
 * order and timing of their events, the labelled placeholders and the local
 * call log.
 */
#include "ads_fixture.h"
#include "platform/device/files.h"
#include "platform/sdk/ads_sdk.h"
#include "platform/sdk/partners_sdk.h"

#include <gtest/gtest.h>

using nlohmann::json;
using platform::sdk::ironsource_sdk;
using platform::sdk::Outcome;

namespace {

class StandIns : public testsupport::AdsFixture {};

// Behaviour has three layers: values set in memory, then the settings file, then built-in
// defaults. Names the file leaves out take the default, so "init" succeeds and "unacast" counts as
// present although neither is written down.
TEST_F(StandIns, BehaviourComesFromTheSettingsFile) {
    ASSERT_TRUE(
        platform::write_file(platform::sdk::k_sdk_settings_file, platform::Folder::Documents,
                             R"({"ironsource": {"present": true, "banner": "fail", "interstitial": "never",
                             "delayMs": 50}, "xmode": {"present": false}})"));
    EXPECT_TRUE(ironsource_sdk().present());
    EXPECT_EQ(ironsource_sdk().outcome("banner"), Outcome::fail);
    EXPECT_EQ(ironsource_sdk().outcome("interstitial"), Outcome::never);
    EXPECT_EQ(ironsource_sdk().outcome("init"), Outcome::succeed);
    EXPECT_EQ(ironsource_sdk().delay_ms(), 50);
    EXPECT_FALSE(platform::sdk::partner_sdk("xmode").present());
    EXPECT_TRUE(platform::sdk::partner_sdk("unacast").present());
    // In-memory behaviour wins over the file; a damaged file gives the defaults.
    ironsource_sdk().set_behaviour("banner", "succeed");
    EXPECT_EQ(ironsource_sdk().outcome("banner"), Outcome::succeed);
    // The override has to go before the damaged file is tried. With "succeed" still set in memory,
    // the banner check below would pass whatever the file did.
    ironsource_sdk().clear_behaviour();
    ASSERT_TRUE(
        platform::write_file(platform::sdk::k_sdk_settings_file, platform::Folder::Documents, "{not json"));
    EXPECT_EQ(ironsource_sdk().outcome("banner"), Outcome::succeed);
    // 300 against the 50 of the first file shows that the rewritten file was noticed and the
    // earlier delay was not kept.
    EXPECT_EQ(ironsource_sdk().delay_ms(), 300);
}

TEST_F(StandIns, EventsComeInTheOrderOfTheRealSdk) {
    std::vector<std::string> heard;
    auto& sdk = ironsource_sdk();
    // The listener joins type and phase into one text, so order and content are compared together.
    // It refers to a local vector, so the events it should hear have to arrive inside the test
    // body.
    sdk.init([&](const json& e) { heard.push_back(e.value("type", "") + "/" + e.value("phase", "")); }, {});
    sdk.load("banner"); // sent together with the start, answered after it
    EXPECT_TRUE(heard.empty());
    // With the default delay of 300 ms, 299 must still be silent; the further 2 bring the clock to
    // 301, past the answers to both the start and the banner load.
    advance(299);
    EXPECT_TRUE(heard.empty());
    advance(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "init/initLevelPlay");
    EXPECT_EQ(heard[1], "banner/adLoaded");
    EXPECT_TRUE(sdk.isLoaded("banner"));
    sdk.set_behaviour("interstitial", "never");
    sdk.load("interstitial");
    advance(5000);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(sdk.isLoaded("interstitial"));
}

TEST_F(StandIns, LoadsBeforeTheStartAreNotAnswered) {
    int heard = 0;
    auto& sdk = ironsource_sdk();
    sdk.set_behaviour("init", "never");
    sdk.init([&](const json&) { ++heard; }, {});
    sdk.load("banner");
    advance(2000);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(sdk.count("load"), 1u); // recorded all the same
}

TEST_F(StandIns, InterstitialPlaceholderCoversTheScreenAndClosesOnTap) {
    std::vector<std::string> phases;
    auto& sdk = ironsource_sdk();
    sdk.init([&](const json& e) { phases.push_back(e.value("phase", "")); }, {});
    // 400 ms exceeds the default delay, so the start is answered before the load goes out, and the
    // load before the show.
    advance(400);
    sdk.load("interstitial", {{"placement", "Main_Menu"}});
    advance(400);
    sdk.show("interstitial", {{"placement", "Main_Menu"}});
    advance(1);
    ASSERT_TRUE(sdk.placeholder_shown("interstitial"));
    const platform::Bounds b = sdk.placeholder("interstitial")->contentBounds();
    const auto& m = platform::Display::metrics();
    EXPECT_NEAR(b.width(), m.viewableContentWidth, 3);
    EXPECT_NEAR(b.height(), m.viewableContentHeight, 3);
    bool labelled = false;
    for (const auto& child : sdk.placeholder("interstitial")->children())
        if (auto text = std::dynamic_pointer_cast<platform::TextObject>(child))
            labelled = labelled || text->text().find("Ad placeholder: ironsource interstitial") == 0;
    EXPECT_TRUE(labelled);
    EXPECT_EQ(phases.back(), "adShowSucceeded");
    // A tap is a began and an ended at one point, here the middle of the 768 by 1024 content area.
    // The step after it lets the close be handled before the checks.
    platform::Display::touch(platform::TouchPhase::began, 384, 512, 1, 0);
    platform::Display::touch(platform::TouchPhase::ended, 384, 512, 1, 0);
    advance(1);
    EXPECT_FALSE(sdk.placeholder_shown("interstitial"));
    EXPECT_EQ(phases.back(), "adClosed");
}

TEST_F(StandIns, CallsAreLoggedLocally) {
    ironsource_sdk().init([](const json&) {}, {{"androidAppKey", "k"}});
    std::string log;
    ASSERT_TRUE(platform::read_file(platform::sdk::k_adsdk_log, platform::Folder::Documents, log));
    EXPECT_NE(log.find("\"op\":\"init\""), std::string::npos);
    EXPECT_NE(log.find("\"sdk\":\"ironsource\""), std::string::npos);
}

} // namespace
