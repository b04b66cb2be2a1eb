/*
 * The storage permission checker on the device stand-ins: where it asks at
 * all, the explanation alert and its two answers, the system request and
 * its refusal, and the one pending step that runs at most once.
 */
#include "day_fixture.h"

#include "day/storagepermissionchecker.h"
#include "platform/device/permissions.h"
#include "platform/device/settings.h"

#include <gtest/gtest.h>

using namespace daytest;
namespace checker = day::storagePermissionChecker;

namespace {

// Sets up the three things the checker's result depends on: the device profile, the list of
// granted permissions and the owner's prepared answer to the system request. A test then calls the
// checker, answers the alerts it raised and compares the step's run count, the remaining alerts
// and has_pending(). The pending step lives in the checker and not in the fixture, so it is
// cleared both before and after each test; the steps refer to local counters that are gone once
// the test returns.
class StoragePermissionTest : public DayFixture {
  protected:
    void SetUp() override {
        DayFixture::SetUp();
        checker::reset();
        use_device("android", 30, false);
    }
    void TearDown() override {
        checker::reset();
        set_device(*find_profile("android"));
        DayFixture::TearDown();
    }

    static void use_device(const char* name, int api_level, bool simulator) {
        // Works on a copy, so the stock profile stays as it is for the next caller. The name must
        // be a known one, since the result of the lookup is dereferenced at once.
        DeviceProfile p = *find_profile(name);
        p.androidApiLevel = api_level;
        p.environment = simulator ? "simulator" : "device";
        set_device(p);
        // The app keeps its own record of platform and simulator beside the device layer; both are
        // set from the same values so that they cannot disagree.
        app::state().whatplatform = p.platformName;
        app::state().isSimulator = simulator;
    }
    static void grant(bool granted) {
        // Writes the whole list, so false takes back an earlier grant.
        ASSERT_TRUE(
            store_device_setting("grantedPermissions", granted ? Json::array({"Storage"}) : Json::array()));
    }
    static void owner_answers(const char* answer) {
        // Stored in advance: the system request, if one is made, finds its answer here.
        ASSERT_TRUE(store_device_setting("permissionAnswers", Json{{"Storage", answer}}));
    }
    static std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& a : native::alerts())
            out.push_back(a.title);
        return out;
    }
};

} // namespace

TEST_F(StoragePermissionTest, CheckAsksOnlyOnAndroidFromLevel23) {
    struct Case {
        const char* name;
        const char* device;
        int api_level;
        bool simulator;
        bool granted;
        bool expected;
    } cases[] = {
        {"Android 30 without the permission", "android", 30, false, false, false},
        {"Android 30 with the permission", "android", 30, false, true, true},
        {"Android 23 without the permission", "android", 23, false, false, false},
        {"Android 22", "android", 22, false, false, true},
        {"Android without a known level", "android", 0, false, false, true},
        {"simulator", "android", 30, true, false, true},
        {"iPhone", "iphone", 0, false, false, true},
        {"iPad", "ipad", 0, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_device(c.device, c.api_level, c.simulator);
        grant(c.granted);
        EXPECT_EQ(checker::check(), c.expected);
        // The check only reports; the explanation and the pending step belong to the two popup
        // functions.
        EXPECT_TRUE(native::alerts().empty());
        EXPECT_FALSE(checker::has_pending());
    }
}

// No list and an empty list differ: without a list the device is asked, while an empty list is
// itself an answer and means not granted.
TEST_F(StoragePermissionTest, TheGrantedTestReadsTheGivenListOrTheDevice) {
    using List = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        List list;
        bool device_grants;
        bool expected;
    } cases[] = {
        {"list with Storage", List({"Location", "Storage"}), false, true},
        {"list without Storage", List({"Location"}), true, false},
        {"empty list", List(std::vector<std::string>{}), true, false},
        {"name differs in case", List({"storage"}), false, false},
        {"no list, device grants", std::nullopt, true, true},
        {"no list, device does not", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first three cases the device says the opposite of the list, so reading the wrong
        // source would fail the test.
        grant(c.device_grants);
        EXPECT_EQ(checker::granted(c.list), c.expected);
    }
}

TEST_F(StoragePermissionTest, TheAnswersToTheExplanation) {
    struct Case {
        const char* name;
        bool photo;          // showPhotoPopup, else showInitialPopup
        int api_level;       // 22: no system request available
        bool granted_before; // granted after check() but before the answer
        const char* owner;   // the owner's answer to the system request
        int button;          // 0: dismissed without a button
        int runs;
        // Titles of the alerts still there after the answer; an empty list means that no refusal
        // alert followed.
        std::vector<std::string> alerts_after;
        // In the "granted meanwhile" case the owner would refuse, so a run of the step proves that
        // no system request was made. At level 22 the step runs after OK even though the
        // permission is still not held.
        bool granted_after;
    } cases[] = {
        {"OK, system grants", true, 30, false, "granted", 1, 1, {}, true},
        {"OK, system refuses", true, 30, false, "denied", 1, 0, {"Choose Photo"}, false},
        {"Cancel", true, 30, false, "granted", 2, 0, {"Choose Photo"}, false},
        {"dismissed", true, 30, false, "granted", 0, 0, {}, false},
        {"granted meanwhile: no system request", false, 30, true, "denied", 1, 1, {}, true},
        {"no system request available", false, 22, false, "denied", 1, 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused case leaves its alert on the list, and the size check below counts on exactly
        // one.
        native::reset();
        native::install();
        // A step left pending by the case before refers to that turn's counter, which no longer
        // exists.
        checker::reset();
        use_device("android", c.api_level, false);
        grant(false);
        owner_answers(c.owner);
        int runs = 0;
        auto step = [&runs] { ++runs; };
        if (c.photo)
            checker::showPhotoPopup(step);
        else
            checker::showInitialPopup(step);
        ASSERT_EQ(native::alerts().size(), 1u);
        const auto shown = native::alerts()[0];
        EXPECT_EQ(shown.title, "Storage Access");
        EXPECT_EQ(shown.message, l10n::lg(c.photo ? "lg_storage_ph" : "lg_storage_bu"));
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"OK", "Cancel"}));
        // Stands for an owner who grants the permission elsewhere while the explanation is still
        // open.
        if (c.granted_before)
            grant(true);
        // Button 1 is OK and 2 is Cancel, in the order of the button list checked above. Closing
        // the alert without a button takes another call and, unlike Cancel, brings no refusal
        // alert.
        if (c.button)
            ASSERT_TRUE(native::answerAlert(c.button));
        else
            ASSERT_TRUE(native::cancelShownAlert());
        settle(50);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(titles(), c.alerts_after);
        if (!c.alerts_after.empty()) {
            EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_storage_fail"));
            EXPECT_EQ(native::alerts()[0].buttons, std::vector<std::string>{"OK"});
        }
        EXPECT_EQ(permission_granted("Storage"), c.granted_after);
        // A step that ran is gone; a refused one waits unrun for the next call.
        EXPECT_EQ(checker::has_pending(), c.runs == 0);
    }
}

TEST_F(StoragePermissionTest, OnlyTheLatestStepCanRunAndOnlyOnce) {
    grant(false);
    owner_answers("granted");
    int first = 0, second = 0;
    checker::showPhotoPopup([&first] { ++first; });
    // The second call takes over the single pending place while the first alert stays open, so
    // there are two alerts but only one step left to run.
    checker::showInitialPopup([&second] { ++second; });
    ASSERT_EQ(native::alerts().size(), 2u);
    ASSERT_TRUE(native::answerAlert(1));
    settle(50);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The second alert's OK finds the permission held and nothing pending.
    ASSERT_TRUE(native::answerAlert(1));
    settle(50);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(native::alerts().empty());
}

TEST_F(StoragePermissionTest, AStepMayAskAgain) {
    grant(false);
    owner_answers("granted");
    int inner = 0;
    // The outer step asks again while it is itself being run. Its place must therefore be free
    // before it is called; clearing it afterwards would throw away the inner step.
    checker::showPhotoPopup([&inner] { checker::showPhotoPopup([&inner] { ++inner; }); });
    ASSERT_TRUE(native::answerAlert(1));
    settle(50);
    EXPECT_TRUE(checker::has_pending()) << "the step's own request keeps its callback";
    // The explanation is shown again although the first OK already brought the permission, so the
    // inner step needs an OK of its own.
    ASSERT_EQ(native::alerts().size(), 1u);
    ASSERT_TRUE(native::answerAlert(1));
    settle(50);
    EXPECT_EQ(inner, 1);
}
