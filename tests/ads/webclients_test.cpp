/*
 * The two SDK-free ad clients: the Tappx interstitial's request address,
 * switch, page and overlay, and the web-view AppLovin client's addresses,
 * views, clicks and time limits.
 */
#include "ads/applovin_web.h"
#include "ads/digest.h"
#include "ads/tappx_manager.h"
#include "ads_fixture.h"
#include "platform/device/files.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

class Tappx : public testsupport::AdsFixture {
  protected:
    // Open requests are cancelled before the base fixture takes its state down, so that no late
    // answer runs against state that is already gone.
    void TearDown() override {
        platform::network::cancel_all();
        AdsFixture::TearDown();
    }
};

// A page is saved beforehand so that the switch, which this test leaves at its default, is the
// sole reason for canShowAd() being false. Clearing the request log first makes its emptiness at
// the end meaningful.
TEST_F(Tappx, SwitchedOffDoesNothing) {
    ASSERT_TRUE(platform::write_file(ads::k_tappx_file, platform::Folder::Documents, "<html></html>"));
    platform::network::clear_request_log();
    ads::TappxManager t;
    EXPECT_FALSE(t.canShowAd());
    t.showAd();
    t.requestAd();
    t.setLocation(1, 2);
    EXPECT_FALSE(t.showing());
    EXPECT_TRUE(platform::network::request_log().empty());
}

TEST_F(Tappx, RequestAddress) {
    ads::settings().tappx_enabled = true;
    platform::DeviceProfile phone = *platform::find_profile("android");
    phone.hasAdvertisingId = true;
    phone.advertisingId = "ad-1";
    struct Case {
        const char* name;
        bool debug;
        bool location;
        std::string tail;
    };
    // The expected address is this head, the advertising id and the tail of the case. Values are
    // encoded with upper-case hex: %2D is a hyphen, %5F an underscore, and a space becomes "+".
    const std::string head =
        "https://ssp.tappx.invalid/s2s/v2/pelun?key=pub%2D0000%2Dandroid%2D0000&sz=320x480&os="
        "android&ip=198.51.100.7&ab=com.kervo.android.pelunfree&aid=";
    // The end of the address depends on the case: a bare "&" in release, "test=0" without a
    // closing "&" in debug, and the position followed by "&" once a location is set.
    const Case cases[] = {
        {"release", false, false, "&mraid=0&ua=&cb=1768467600&an=Pelun+X%5FAndroid&"},
        {"debug", true, false, "&mraid=0&ua=&cb=1768467600&an=Pelun+X%5FAndroid&test=0"},
        {"located", false, true, "&mraid=0&ua=&cb=1768467600&an=Pelun+X%5FAndroid&lat=52.5&lon=13.25&"},
    };
    platform::set_device(phone);
    EXPECT_TRUE(core::db_insertpref(0, "!ipad!", "198.51.100.7"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads::settings().isDebug = c.debug;
        ads::TappxManager t;
        if (c.location)
            t.setLocation(52.5, 13.25);
        std::optional<std::string> url = t.request_url();
        // The expectation follows what the platform reports for the device, not the profile fields
        // set above, so the test also holds where the platform withholds the id.
        if (platform::advertising_info().trackingEnabled) {
            ASSERT_TRUE(url);
            EXPECT_EQ(*url, head + platform::advertising_info().id + c.tail);
        } else {
            EXPECT_FALSE(url); // no advertising id: no request
        }
    }
    // The "!ipad!" preference feeds the ip parameter. With it blank there is no address at all,
    // although the device and the switch are unchanged.
    EXPECT_TRUE(core::db_insertpref(0, "!ipad!", ""));
    EXPECT_FALSE(ads::TappxManager().request_url());
}

TEST_F(Tappx, SimulatorUsesTheTestIdAndTabletsTheLargeSize) {
    ads::settings().tappx_enabled = true;
    platform::DeviceProfile sim = *platform::find_profile("android");
    sim.environment = "simulator";
    platform::set_device(sim);
    EXPECT_TRUE(core::db_insertpref(0, "!ipad!", "198.51.100.7"));
    ads::TappxManager t;
    ASSERT_TRUE(t.request_url());
    EXPECT_NE(t.request_url()->find("&aid=00000000-0000-0000-0000-00000000aaaa&"), std::string::npos);
    EXPECT_EQ(t.ad_size(), "320x480"); // 5.8 inches in the simulator
    platform::DeviceProfile big = *platform::find_profile("android");
    // The diagonal decides the size: the root of 1600² + 2560² is about 3019 pixels, and 3019 /
    // 420 is about 7.19 inches. Together with the 5.8 inch case this places the limit between the
    // two.
    big.pixelWidth = 1600;
    big.pixelHeight = 2560; // about 7.2 inches at 420 pixels an inch
    platform::set_device(big);
    EXPECT_EQ(ads::TappxManager().ad_size(), "768x1024");
    platform::set_device(*platform::find_profile("ipad"));
    EXPECT_EQ(ads::TappxManager().ad_size(), "768x1024");
}

TEST_F(Tappx, SavedPageShowsOverADimmedOverlayOutsideTheDocuments) {
    ads::settings().tappx_enabled = true;
    ASSERT_TRUE(platform::write_file(ads::k_tappx_file, platform::Folder::Documents,
                                     "<html><body><a href=\"engine:close\">x</a></body></html>"));
    ads::TappxManager t;
    ASSERT_TRUE(t.canShowAd());
    t.showAd();
    ASSERT_TRUE(t.showing());
    auto popup = platform::native::webPopup();
    ASSERT_TRUE(popup);
    advance(50);
    // rfind() with position 0 can match at the start alone, so this is a prefix test. The page was
    // saved in Documents but is shown from a "tappx" folder under the temporary one.
    EXPECT_EQ(popup->url().rfind("file://" + platform::folders().temporary + "/tappx/", 0), 0u)
        << popup->url();
    const ads::TappxManager::Box b = t.ad_box();
    EXPECT_NEAR(b.width, 768 * 0.9, 0.01);
    // The page's close link ends the pop-up; the overlay waits for a touch.
    popup->navigate("engine:close");
    advance(50);
    EXPECT_FALSE(platform::native::webPopup());
    EXPECT_TRUE(t.showing());
    // Closing the overlay also uses up the page: canShowAd() was true before the showing and is
    // false after it, with no new page written.
    t.close();
    EXPECT_FALSE(t.showing());
    EXPECT_FALSE(t.canShowAd());
    EXPECT_FALSE(platform::native::webPopup());
}

TEST_F(Tappx, NoPageInDebugShowsTheAlert) {
    ads::settings().tappx_enabled = true;
    ads::settings().isDebug = true;
    ads::TappxManager t;
    t.showAd();
    auto shown = platform::native::alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "DebugOnlyAlert");
    EXPECT_EQ(shown[0].message, "No Tappx ad available.");
}

class AppLovinWeb : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        ads::applovin::reset();
        ads::settings().applovin_android = "com.kervo.android.pelunfree";
        ads::settings().applovin_ios = "com.kervo.ios.pelun";
        ads::globals().advertisingId = "idfa-1";
    }
    void TearDown() override {
        platform::network::cancel_all();
        ads::applovin::reset();
        AdsFixture::TearDown();
    }
    // Returns the value still encoded. The separator is part of the search so that a key such as
    // "id" cannot match inside "app_id", and "<absent>" tells a missing key from an empty value.
    static std::string query_value(const std::string& url, const std::string& key) {
        const std::string needle = key + "=";
        std::size_t at = url.find("?" + needle);
        if (at == std::string::npos)
            at = url.find("&" + needle);
        if (at == std::string::npos)
            return "<absent>";
        // The extra 1 skips the separator. In "?a=1&b=2" the key "b" is found at 4, and 4 + 2 + 1
        // = 7 is the index of the "2".
        at += needle.size() + 1;
        // For the last parameter find() gives npos; npos - at is still larger than the rest of the
        // text, and substr() stops at the end.
        return url.substr(at, url.find('&', at) - at);
    }
};

TEST_F(AppLovinWeb, AddressesOfBothPlatforms) {
    struct Case {
        const char* device;
        std::size_t app_id_length;
        const char* package;
    };
    const Case cases[] = {{"android", 16, "com.kervo.android.pelunfree"},
                          {"iphone", 40, "com.kervo.ios.pelun"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        platform::set_device(*platform::find_profile(c.device));
        const std::string url = ads::applovin::buildAdUrl("INTER");
        EXPECT_EQ(url.rfind("https://a.applovin.invalid/ad?", 0), 0u);
        // A SHA-1 digest is 40 hex digits long. Android sends the first 16 of the package name's
        // digest, iOS all 40, for which the substr() below cuts nothing off.
        EXPECT_EQ(query_value(url, "app_id").size(), c.app_id_length);
        EXPECT_EQ(query_value(url, "app_id"),
                  ads::hex_digest(ads::Digest::sha1, c.package).substr(0, c.app_id_length));
        EXPECT_EQ(query_value(url, "package_name"), ads::ad_url_encode(c.package));
        EXPECT_EQ(query_value(url, "plugin_version"), "engine%5F1%2E6");
        EXPECT_EQ(query_value(url, "format"), "html");
        EXPECT_EQ(query_value(url, "size"), "INTER");
        EXPECT_EQ(query_value(url, "idfa"), "idfa%2D1");
        EXPECT_EQ(query_value(url, "sdk_key"), ads::ad_url_encode(ads::settings().applovin_sdk_key));
    }
}

TEST_F(AppLovinWeb, InvalidSizeMakesNoView) {
    EXPECT_EQ(ads::applovin::init_view("SQUARE"), nullptr);
    EXPECT_EQ(ads::applovin::log_lines().back(), "[AppLovinEngine] Invalid Ad Size Passed.");
}

TEST_F(AppLovinWeb, InterstitialPlaceCloseButtonAndTimeLimit) {
    ads::globals().applovin_close = false;
    auto v = ads::applovin::init_view("INTER", "0", "0");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->view->y, 90);
    EXPECT_EQ(ads::globals().applovin_removewebview, "0");
    EXPECT_TRUE(v->back_key_listening());
    advance(15050);
    EXPECT_TRUE(v->removed());
    EXPECT_EQ(ads::globals().applovin_gotopelun, "1");

    // Both flags change together, so this half checks their combined effect: the view moves from y
    // 90 to 0, the back key is no longer listened to, and the request asks for a close button.
    ads::globals().applovin_close = true;
    ads::globals().applovin_intfullscreen = true;
    auto w = ads::applovin::init_view("INTER", "0", "0");
    EXPECT_EQ(w->view->y, 0);
    EXPECT_FALSE(w->back_key_listening());
    platform::network::clear_request_log();
    w->loadNextAd();
    auto log = platform::network::request_log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("&close_button=true"), std::string::npos);
    // The frame scene asks the view to go.
    ads::globals().applovin_removewebview = "1";
    advance(20);
    EXPECT_TRUE(w->removed());
}

TEST_F(AppLovinWeb, BannerPlaceAndRewrite) {
    auto v = ads::applovin::init_view("BANNER");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->view->y, 1024 - 100);
    // The answer is built by hand, so no request is needed. Handling it turns "pelunfree" into
    // "pelunfree_ban" and takes the app_id parameter out, leaving "?x=pelunfree_ban&y=1".
    platform::Event answer{"networkRequest",
                           {{"url", "https://a.applovin.invalid/ad?x=pelunfree&app_id=" +
                                        ads::settings().applovin_app_id + "&y=1"},
                            {"isError", false}}};
    v->handleAdResponse(answer);
    EXPECT_EQ(v->adURL, "https://a.applovin.invalid/ad?x=pelunfree_ban&y=1");
}

TEST_F(AppLovinWeb, ClicksOpenOnceAndNeverStoreLinks) {
    auto v = ads::applovin::init_view("BANNER");
    v->adURL = "https://a.applovin.invalid/ad?page";
    // Refused store links do not use up the view's one click: the advertiser link after them still
    // opens, and the second advertiser link does not. After the click the view is hidden.
    EXPECT_FALSE(ads::applovin::safeOpenUrl("market://details?id=x", *v));
    EXPECT_FALSE(ads::applovin::safeOpenUrl("https://apps.apple.com/app/x", *v));
    EXPECT_TRUE(ads::applovin::safeOpenUrl("https://advertiser.example/", *v));
    EXPECT_FALSE(ads::applovin::safeOpenUrl("https://advertiser.example/2", *v));
    ASSERT_EQ(platform::native::openedURLs().size(), 1u);
    EXPECT_EQ(platform::native::openedURLs()[0], "https://advertiser.example/");
    EXPECT_FALSE(v->view->isVisible);
}

TEST_F(AppLovinWeb, UrlEncoding) {
    // A line feed is sent as the pair CR LF, hence %0D%0A for a single character.
    EXPECT_EQ(ads::applovin::urlEncode("a b\n"), "a+b%0D%0A");
    EXPECT_FALSE(ads::applovin::isValidString(std::nullopt));
    EXPECT_FALSE(ads::applovin::isValidString(""));
    EXPECT_TRUE(ads::applovin::isValidString("x"));
    EXPECT_EQ(ads::applovin::parametersToUrl({{"a", "1"}, {"b", "x y"}}), "?a=1&b=x+y");
}

} // namespace
