/*
 * Tests of the four-language module: its choice by the device locale, what
 * it stores and what it leaves alone, and its shorter option lists.
 */
#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "l10n/languages_four.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

using namespace l10n;

namespace {

// Checks the module that knows just four languages, with its own numbering, on a real database.
// The fixture empties the process-wide texts and option lists, applies the English table as a base
// and collects log lines and analytics events. Each test then stores or sets a number, lets the
// four-language module load it and reads back the texts, the lists and the stored preference.
// Whatever its tables do not define still shows the English base.
class RecordingAnalytics : public core::AnalyticsClient {
  public:
    void logEvent(const nlohmann::json& record) override { events.push_back(record); }
    std::vector<nlohmann::json> events;
};

class FourLanguageTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
        clear_language_texts();
        option_lists() = OptionLists{};
        core::services().googleAnalytics = &analytics;
        core::globals().log = [this](const std::string& line) { log.push_back(line); };
        // What the start function of the live module leaves in force.
        setlg_en();
    }
    // The texts, the lists and the interface language belong to the whole process, so they are
    // reset here lest they leak into the next test. The analytics pointer refers to a member of
    // this fixture and must not outlive it.
    void TearDown() override {
        core::services().googleAnalytics = nullptr;
        platform::set_interface_language("");
        clear_language_texts();
        option_lists() = OptionLists{};
        CoreFixture::TearDown();
    }
    RecordingAnalytics analytics;
    std::vector<std::string> log;
};

} // namespace

TEST_F(FourLanguageTest, TheDeviceLocaleChoosesOneOfTheFourLanguages) {
    struct Case {
        const char* tag;
        int number;
    };
    // The numbers are this module's own: French is 1 here, but 7 in the module of thirty
    // languages. Portuguese is not among the four and falls back to 1.
    for (const Case& c :
         std::vector<Case>{{"fr-FR", 1}, {"de-CH", 2}, {"ar-EG", 3}, {"ro-RO", 4}, {"pt-BR", 1}}) {
        SCOPED_TRACE(c.tag);
        // The previous case has stored its number, which would win over the device, so it is
        // deleted first.
        EXPECT_TRUE(core::db_deletepref("1", "!la!"));
        platform::set_interface_language(c.tag);
        log.clear();
        four::setlocallanguage();
        EXPECT_EQ(actlanguage_number(), c.number);
        EXPECT_EQ(core::db_getvaluepref("1", "!la!", ""), std::to_string(c.number));
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], "no lang found");
        EXPECT_EQ(log[1], "DEVICE SAYS LANG IS: " + std::string(c.tag).substr(0, 2));
    }
    // The client is installed throughout, so an empty list shows that these loads send no language
    // event.
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(FourLanguageTest, ANumberOutsideTheFourLoadsAndStoresNothing) {
    // Number 5 is a valid language in the larger module. Here it is left as it stands: neither
    // replaced by a default nor marked as a change.
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "5"));
    core::store().anychangebeforeautobackup = 0;
    four::setlocallanguage();
    EXPECT_EQ(core::db_getvaluepref("1", "!la!", ""), "5");
    EXPECT_EQ(core::store().anychangebeforeautobackup, 0);
    EXPECT_EQ(lg("lg_today"), "Today");
    // The lists are still rebuilt, from the texts already in force.
    EXPECT_EQ(option_entry(option_lists().monthlist, 1), "January");
    EXPECT_EQ(option_entry(option_lists().myItems, 13), "Pregnancy started");
}

TEST_F(FourLanguageTest, EachTableSetsItsTextsAndItsTranslator) {
    core::prefs().actlanguage = "2";
    four::setlg_auto();
    EXPECT_EQ(core::db_getvaluepref("1", "!la!", ""), "2");
    EXPECT_EQ(lg("lg_today"), "Heute");
    EXPECT_EQ(lg_entry("lg_months", 3), "März");
    EXPECT_FALSE(four::translator().empty());
    // Copied before the Romanian load, so that the comparison below is between the values of two
    // different loads.
    const std::string german = four::translator();

    four::setlg_ro();
    EXPECT_EQ(lg("lg_today"), "Azi");
    EXPECT_NE(four::translator(), german);
    // The value-input texts are not part of its tables and stay as they were.
    EXPECT_EQ(lg("lg_tapToEdit"), "Please tap the number to edit manually");
}

TEST_F(FourLanguageTest, ItsOptionListsAreShorter) {
    core::prefs().actlanguage = "1";
    four::setlg_auto();
    const OptionLists& o = option_lists();
    EXPECT_TRUE(o.monthList_short.empty());
    // The larger module has 20 themes, including 19 and 50. Without those two, 18 remain.
    EXPECT_EQ(o.myThemes.size(), 18u);
    EXPECT_FALSE(o.myThemes.count(19));
    EXPECT_FALSE(o.myThemes.count(50));
    EXPECT_EQ(o.myLangs.size(), 4u);
    EXPECT_EQ(o.myLangs.at(4), "ro  : Română");
    EXPECT_EQ(o.myItems.size(), 14u);
    EXPECT_EQ(o.myItems.at(13), lg("lg_pregstarted"));
    EXPECT_EQ(o.myItems.at(14), lg("lg_pregended"));
    EXPECT_EQ(o.myOnOff.size(), 11u);
    EXPECT_EQ(o.myOnOff.at(10), lg("lg_onoff_askexit"));
    EXPECT_EQ(o.myOnOff.at(11), lg("lg_onoff_showpemail"));
    EXPECT_EQ(o.mySymptoms.size(), 30u);
    EXPECT_EQ(o.myNotifications.at(3), lg("lg_n_actdaycycle"));
    EXPECT_EQ(o.myBadges.size(), 6u);
    EXPECT_EQ(o.colorPart.size(), 8u);
    EXPECT_EQ(o.colorPart.at(0), lg("lg_indi_wallphoto"));
    EXPECT_EQ(o.myMucus.at(2), "S  : Sticky");
}
