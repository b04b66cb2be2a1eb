/*
 * The ad configuration record: cache file, schedules, the cached record at
 * start, server answers and the cached record again after a failure.
 */
#include "ads/adconfig.h"

#include "ads_fixture.h"
#include "platform/device/files.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Drives the ad configuration code on top of the fixture's temporary documents folder and
// database. Many tests build a record of fields joined by "*", hand it to apply_answer or store it
// with netDataManager::save, and read the outcome from the shared globals; others call the
// schedule chooser, the due check and the consent check directly. The start path reads the saved
// record, so a save has to come before apply_cache_at_start. Field numbers in the comments count
// from 1.
class AdConfig : public testsupport::AdsFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first because it resets the ad state and installs the host whose
        // hook is set next.
        AdsFixture::SetUp();
        // The hook reads the member at each call, so a test can still change the day after set-up,
        // as AnswerSchedulesAndSecondInterval does.
        testsupport::ad_host().on.days_since_install = [this] { return days; };
    }
    std::optional<double> days = 10;
};

std::string read_doc(const char* name) {
    std::string text;
    // A missing file reads as the empty text, which the checks compare.
    (void)platform::read_file(name, platform::Folder::Documents, text);
    return text;
}

TEST_F(AdConfig, CacheFileHoldsTheTextInAnArray) {
    ads::netDataManager::save("5*90*0*600*5");
    EXPECT_EQ(json::parse(read_doc(ads::k_netdata_file)), json::array({"5*90*0*600*5"}));
    EXPECT_EQ(ads::netDataManager::load(), "5*90*0*600*5");
    // Saving an empty text does not wipe the cache: the record saved before it still loads.
    ads::netDataManager::save("");
    EXPECT_EQ(ads::netDataManager::load(), "5*90*0*600*5");
}

TEST_F(AdConfig, DamagedCacheFilesLoadAsEmptyText) {
    // The first element decides, and it must be a string: "[5]" has a number there and the last
    // case a null, so the "x" behind it does not help.
    for (const char* contents : {"", "not json", "{\"a\":1}", "[]", "[5]", "[null, \"x\"]"}) {
        SCOPED_TRACE(contents);
        ASSERT_TRUE(platform::write_file(ads::k_netdata_file, platform::Folder::Documents, contents));
        EXPECT_EQ(ads::netDataManager::load(), "");
    }
}

TEST_F(AdConfig, ScheduleRows) {
    struct Case {
        const char* field;
        std::optional<double> days;
        std::optional<json> expected;
    };
    // A row holds a limit in days, a number of hours and an on switch. The first row whose limit
    // is above the day applies: day 6 falls under 7 and its 0 hours give the text "0"; day 7 moves
    // on to 12 x 60 = 720 minutes; day 30 gets 24 x 60 = 1440.
    const std::string s1 = "[[7, 0, 1], [30, 12, 1], [9999, 24, 1]]";
    // A day past every limit, such as 20000, takes the last row. A row that is switched off is
    // passed over, so day 2 gets 1440 from the next row, but day 40 gets nothing when the last row
    // is off. Hours that are not a number also drop their row. 0.4 hours give "0", while 0.5 hours
    // give 30 minutes.
    const Case cases[] = {
        {s1.c_str(), 0, json("0")},
        {s1.c_str(), 6, json("0")},
        {s1.c_str(), 7, json(720.0)},
        {s1.c_str(), 29, json(720.0)},
        {s1.c_str(), 30, json(1440.0)},
        {s1.c_str(), 20000, json(1440.0)},
        {s1.c_str(), -1, std::nullopt},
        {s1.c_str(), std::nullopt, std::nullopt},
        {"[[7, 6, 0], [9999, 24, 1]]", 2, json(1440.0)},
        {"[[7, 6, 1], [30, 12, 0]]", 40, std::nullopt},
        {"[[9999, 0.4, 1]]", 1, json("0")},
        {"[[9999, 0.5, 1]]", 1, json(30.0)},
        {"not json", 1, std::nullopt},
        {"{\"a\": 1}", 1, std::nullopt},
        {"[[1, \"x\", 1], [9999, 2, 1]]", 0, json(120.0)},
        {"[]", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " day " + (c.days ? std::to_string(*c.days) : "none"));
        // The comparison keeps "nothing chosen" (an empty optional) apart from the text "0", and
        // the text "0" apart from a number.
        EXPECT_EQ(ads::choose_schedule_row(c.field, c.days), c.expected);
    }
}

TEST_F(AdConfig, FirstStartWithoutCache) {
    ads::apply_cache_at_start();
    const ads::AdGlobals& g = ads::globals();
    EXPECT_EQ(g.usenetwork, ""); // the split of the empty text yields one empty field
    // The default is a number, whereas a value taken from a cached record stays text, such as "33"
    // in CachedRecordAtStart.
    EXPECT_EQ(g.currCommCount, json(1));
    EXPECT_EQ(g.emailRequestDays, -1);
    EXPECT_EQ(g.interstitial, json("600"));
    EXPECT_EQ(g.interstitial2, json("0"));
    EXPECT_EQ(g.splashTime, 3000);
    EXPECT_EQ(g.adinterval, "90");
    EXPECT_EQ(g.premiumInterstitialNetwork, "10");
    EXPECT_EQ(g.bannerDelay, json("15"));
    EXPECT_EQ(g.interstitial_delay, json("3000"));
    EXPECT_FALSE(g.biddingIOSUnity.has_value());
}

TEST_F(AdConfig, CachedRecordAtStart) {
    // Field 18 is a schedule and wins over the 300 in field 4: 2 hours become 120 minutes. The
    // splash pair is field 19, the delay field 15, the banner delay field 26 and the community
    // count field 27, so inserting or dropping one "*" shifts the later expectations.
    ads::netDataManager::save(
        "7*60*5*300*2*1*abc*def*1*2*x*2*3*1500*2500*10*90*[[9999,2,1]]*[2500,1500]*4*8*21*0*1*11*12*"
        "33*[[9999,3,1]]*1");
    ads::apply_cache_at_start();
    const ads::AdGlobals& g = ads::globals();
    EXPECT_EQ(g.usenetwork, "7");
    EXPECT_EQ(g.interstitial, json(120.0));
    EXPECT_TRUE(g.interstitial_from_schedule);
    EXPECT_EQ(g.splashTime, 1500); // Android takes the second element
    EXPECT_EQ(g.currCommCount, json("33"));
    EXPECT_EQ(g.interstitial2, json("0")); // field 28 waits for the request
    EXPECT_EQ(g.biddingIOSUnity, 1);
    EXPECT_EQ(g.interstitial_delay, json("2500"));
    EXPECT_EQ(g.bannerDelay, json("12"));
    EXPECT_EQ(g.premBannerMin, 10);
    EXPECT_EQ(g.emailRequestDays, 4);
    EXPECT_EQ(g.locationRequestInterval, 21);
    EXPECT_EQ(g.canShowHelpButton, 1);
    EXPECT_EQ(g.adid_banner, "abc");
}

TEST_F(AdConfig, SplashTimeByPlatform) {
    struct Case {
        const char* device;
        const char* field;
        double expected;
    };
    // The iPhone reads the first element and Android the second. A missing element, a text in its
    // place or a field that is no JSON gives 3000, which is why "[2500]" works out differently
    // from "[2500, 1500]" on Android.
    const Case cases[] = {{"android", "[2500]", 3000},      {"android", "[2500, 1500]", 1500},
                          {"iphone", "[2500, 1500]", 2500}, {"iphone", "[]", 3000},
                          {"android", "oops", 3000},        {"iphone", "[\"x\", 1]", 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.field);
        platform::set_device(*platform::find_profile(c.device));
        // The two stars before the splash field leave field 18 empty, so no schedule takes part.
        ads::netDataManager::save(std::string("5*90*0*600*5*0*0*0*0*0*0*0*10*3000*3000*20*80**") + c.field);
        ads::apply_cache_at_start();
        EXPECT_EQ(ads::globals().splashTime, c.expected);
    }
}

TEST_F(AdConfig, ServerNumbersOutsideASaneRangeTakeTheirDefaults) {
    platform::set_device(*platform::find_profile("android"));
    struct Case {
        const char* name;
        std::string splash;
        std::string delay;
        std::string banner;
        std::string percent;
        std::string interval;
        std::string minutes;
        double splash_ms;
        double delay_ms;
        double banner_s;
        double percent_min;
        double interval_days;
        const char* interstitial;
    };
    // A value outside its range is replaced by its default and not by the nearest limit: a
    // percentage of 500 becomes 20 and an interval of -2 days becomes 14. The minutes "0" are
    // within range and stay "0", while -1 and 1e12 become "600".
    const Case cases[] = {
        {"sane values", "[1, 2500]", "1500", "20", "30", "10", "300", 2500, 1500, 20, 30, 10, "300"},
        {"a splash of days keeps no start on the splash", "[1, 1e9]", "1500", "20", "30", "10", "0", 3000,
         1500, 20, 30, 10, "0"},
        {"negative values", "[1, -5]", "-1", "-3", "-10", "-2", "-1", 3000, 3000, 15, 20, 14, "600"},
        {"huge values", "[1, 99999]", "1e12", "1e9", "500", "1e9", "1e12", 3000, 3000, 15, 20, 14, "600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delay fills fields 14 and 15 and the banner value fields 25 and 26, so either field
        // of a pair carries the tested value.
        const std::string record = "5*90*0*" + c.minutes + "*5*0*0*0*0*0*0*0*10*" + c.delay + "*" + c.delay +
                                   "*" + c.percent + "*80**" + c.splash + "*0*7*" + c.interval + "*0*0*" +
                                   c.banner + "*" + c.banner;
        ASSERT_TRUE(ads::apply_answer(record)) << "a valid record: field 4 is a number";
        // The reference points at the shared state, so the checks further down see each later
        // application without fetching it again.
        const ads::AdGlobals& g = ads::globals();
        EXPECT_EQ(g.interstitial, json(c.interstitial));
        // A full-screen ad is not due right after the last one.
        EXPECT_TRUE(core::db_insertpref(0, "!ri!", ads::number_text(testsupport::k_test_epoch)));
        // With both stamps at the current virtual time, zero seconds have passed, so no interval
        // that survives the range check may be over yet.
        EXPECT_TRUE(core::db_insertpref(0, "!ri2!", ads::number_text(testsupport::k_test_epoch)));
        // Debug mode can make an ad due even with both intervals at "0", which would spoil the
        // check that follows.
        ads::settings().isDebug = false;
        EXPECT_FALSE(ads::interstitial_due());
        EXPECT_EQ(g.splashTime, c.splash_ms);
        EXPECT_EQ(g.interstitial_delay, json(c.delay_ms));
        EXPECT_EQ(g.bannerDelay, json(c.banner_s));
        EXPECT_EQ(g.premBannerMin, c.percent_min);
        EXPECT_EQ(g.locationRequestInterval, c.interval_days);
        // The next start reads the same record from the cache, and a failed
        // request applies it again.
        ads::apply_cache_at_start();
        EXPECT_EQ(g.interstitial, json(c.interstitial));
        ads::apply_cache_again();
        EXPECT_EQ(g.interstitial, json(c.interstitial));
        // The start path runs once more so that the remaining checks read its values and not those
        // left by apply_cache_again.
        ads::apply_cache_at_start();
        EXPECT_EQ(g.splashTime, c.splash_ms);
        // The cache keeps the delay as its text.
        EXPECT_EQ(g.interstitial_delay, json(c.delay_ms == 3000 ? std::string("3000") : c.delay));
        EXPECT_EQ(g.premBannerMin, c.percent_min);
        EXPECT_EQ(g.locationRequestInterval, c.interval_days);
    }
}

TEST_F(AdConfig, FiveFieldAnswerIsValid) {
    // These values differ from what the answer could leave by default. That shows which settings a
    // short record keeps (community count, splash time, bidding) and which one it resets (the
    // second interval, from 120 to "0").
    ads::globals().currCommCount = "9";
    ads::globals().splashTime = 2000;
    ads::globals().biddingIOSUnity = 0;
    ads::globals().interstitial2 = 120.0;
    ASSERT_TRUE(ads::apply_answer("5*90*0*600*5"));
    const ads::AdGlobals& g = ads::globals();
    EXPECT_EQ(g.interstitial, json("600"));
    EXPECT_EQ(g.interstitial2, json("0"));
    EXPECT_EQ(g.currCommCount, json("9"));
    EXPECT_EQ(g.splashTime, 2000);
    EXPECT_EQ(g.biddingIOSUnity, 0);
    EXPECT_EQ(g.showcambridgeresearch, "0");
    EXPECT_EQ(g.premiumInterstitialNetwork, "10");
    // An answer leaves a number here, while the cache at start leaves the text "3000"; json
    // compares the two as different.
    EXPECT_EQ(g.interstitial_delay, json(3000.0));
    // The default after an answer is 0, but a start from the cache gives -1 for the same absent
    // field.
    EXPECT_EQ(g.emailRequestDays, 0);
    EXPECT_EQ(g.emailRequestDaysInterval, 7);
    EXPECT_EQ(g.bannerDelay, json(15.0));
    EXPECT_EQ(ads::netDataManager::load(), "5*90*0*600*5");
}

TEST_F(AdConfig, InvalidAnswersChangeNothing) {
    ads::netDataManager::save("5*90*0*600*5*keep");
    // Each text breaks one rule: field 3 is no number, field 5 is absent, there is nothing at all,
    // the body is a server message, or field 5 is there but empty.
    for (const char* answer :
         {"5*90*x*600*5", "5*90*0*600", "", "No input file specified.\n", "5*90*0*600*"}) {
        SCOPED_TRACE(answer);
        // A marker that no answer in the list contains; an answer applied even in part would turn
        // it into "5".
        ads::globals().usenetwork = "3";
        EXPECT_FALSE(ads::apply_answer(answer));
        EXPECT_EQ(ads::globals().usenetwork, "3");
        EXPECT_EQ(ads::netDataManager::load(), "5*90*0*600*5*keep");
    }
}

TEST_F(AdConfig, BannerCodesAreNormalised) {
    struct Case {
        const char* code;
        const char* usenetwork;
        const char* disablebanner;
    };
    // Codes 8 and 10 are mapped to 5, while 6 and 9 pass unchanged. Only -1 disables the banner,
    // and it is also kept as the code.
    const Case cases[] = {{"8", "5", "0"}, {"-1", "-1", "1"}, {"05", "5", "0"},
                          {"6", "6", "0"}, {"9", "9", "0"},   {"10", "5", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Fields 2 and 4 carry a leading zero on purpose: "090" must end as "90" and "0600" as
        // "600".
        ASSERT_TRUE(ads::apply_answer(std::string(c.code) + "*090*0*0600*5"));
        EXPECT_EQ(ads::globals().usenetwork, c.usenetwork);
        EXPECT_EQ(ads::globals().disablebanner, c.disablebanner);
        EXPECT_EQ(ads::globals().adinterval, "90");
        EXPECT_EQ(ads::globals().interstitial, json("600"));
    }
}

TEST_F(AdConfig, AnswerSchedulesAndSecondInterval) {
    // Day 3 lies below the first limit of 7, so field 18 yields "0" and replaces the 600 of field
    // 4. On the fixture's day 10 the second row would give 1440.
    days = 3;
    ASSERT_TRUE(
        ads::apply_answer("5*90*0*600*5*0*0*0*0*0*0*0*10*3000*3000*20*80*[[7,0,1],[9999,24,1]]**0*7*14*0*0*"
                          "15*15*4*[[9999,2,1]]*0"));
    EXPECT_EQ(ads::globals().interstitial, json("0"));
    EXPECT_EQ(ads::globals().interstitial2, json(120.0));
    EXPECT_EQ(ads::globals().currCommCount, json("4"));
    EXPECT_EQ(ads::globals().biddingIOSUnity, 0);
    // A field 28 that chooses nothing keeps the value.
    ASSERT_TRUE(
        ads::apply_answer("5*90*0*600*5*0*0*0*0*0*0*0*10*3000*3000*20*80*****************[[1,2,0]]*x"));
    // The 120 is left from the first answer. A record that stops after five fields resets it to
    // "0" instead, as FiveFieldAnswerIsValid shows.
    EXPECT_EQ(ads::globals().interstitial2, json(120.0));
    EXPECT_EQ(ads::globals().biddingIOSUnity, 1);
}

TEST_F(AdConfig, CacheAgainKeepsUnitIdsAndPremiumRows) {
    ads::netDataManager::save("3*60*0*0300*5*0*111*222*0*0*0*2*4*1000*2000*20*80");
    ads::apply_cache_at_start();
    // This answer overwrites both the globals and the cache file, but the record read by the start
    // call above is what apply_cache_again goes back to. Hence the network returns to "3" although
    // the file now begins with 5.
    ASSERT_TRUE(ads::apply_answer("5*90*0*600*5*0*999*888*0*0*0*1*1*3000*3000*20*80**********9"));
    ads::globals().interstitial2 = 60.0;
    ads::apply_cache_again();
    const ads::AdGlobals& g = ads::globals();
    EXPECT_EQ(g.usenetwork, "3");
    EXPECT_EQ(g.interstitial, json("300"));
    EXPECT_EQ(g.interstitial2, json("0"));
    EXPECT_EQ(g.adid_banner, "999");
    EXPECT_EQ(g.adid_interstitial, "888");
    EXPECT_EQ(g.premiumBannerNetwork, "1");
    EXPECT_EQ(g.premiumInterstitialNetwork, "1");
    EXPECT_EQ(g.interstitial_delay, json("2000"));
    EXPECT_EQ(g.emailRequestDays, -1); // the cached default
    // The count falls back to the cached default, as text, and not to the 9 that ends the answer.
    EXPECT_EQ(g.currCommCount, json("1"));
    // The cache is untouched by the failure.
    EXPECT_EQ(ads::netDataManager::load(), "5*90*0*600*5*0*999*888*0*0*0*1*1*3000*3000*20*80**********9");
}

TEST_F(AdConfig, InterstitialDueAgainstTheStamps) {
    const double now = testsupport::k_test_epoch;
    struct Case {
        json interval, interval2;
        double ri, ri2;
        bool debug, due;
    };
    // The elapsed time must exceed the interval: 600 minutes are 36000 seconds, so 36001 is due
    // and exactly 36000 is not. Either interval is enough on its own, each against its own stamp,
    // and "0" switches one off. Text and number forms count alike.
    const Case cases[] = {
        {"600", "0", now - 600 * 60 - 1, now, false, true},
        {"600", "0", now - 600 * 60, now, false, false},
        {"0", "0", 0, 0, false, false},
        {"0", "0", 0, 0, true, true},
        {"0", 60.0, now, now - 3601, false, true},
        {"0", 60.0, now, now - 3599, false, false},
        {720.0, "0", now - 720 * 60 - 5, now, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval.dump() + " " + c.interval2.dump());
        ads::globals().interstitial = c.interval;
        ads::globals().interstitial2 = c.interval2;
        ads::settings().isDebug = c.debug;
        EXPECT_TRUE(core::db_insertpref(0, "!ri!", ads::number_text(c.ri)));
        EXPECT_TRUE(core::db_insertpref(0, "!ri2!", ads::number_text(c.ri2)));
        EXPECT_EQ(ads::interstitial_due(), c.due);
    }
}

TEST_F(AdConfig, ConsentFollowsTheAcceptedVersion) {
    struct Case {
        const char* accepted; // nullptr: never accepted
        std::optional<double> current;
        bool consent;
    };
    // Consent needs an accepted version at least as high as the current one: 2 covers 1 but not 3.
    // Text that is no number, or an unknown current version, means no consent, while 0 against 0
    // passes.
    const Case cases[] = {{nullptr, 1, false},
                          {"1", 1, true},
                          {"2", 1, true},
                          {"2", 3, false},
                          {"3", 3, true},
                          {"x", 1, false},
                          {"5", std::nullopt, false},
                          {"0", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.accepted ? c.accepted : "none"));
        if (c.accepted)
            EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", c.accepted));
        else
            EXPECT_TRUE(core::db_deletepref(0, "!tm_ver!"));
        // The fixture's hook hands out this member at each call, so the assignment takes effect at
        // once.
        consent_version = c.current;
        EXPECT_EQ(ads::has_consent(), c.consent);
    }
}

} // namespace
