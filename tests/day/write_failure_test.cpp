/*
 * The day screen and the entry editors on a diary that refuses every write
 * (a full disk, a file that may only be read): nothing seems saved that is
 * not. The screen tells the user once, in an alert that names what went
 * wrong, and keeps what she entered on screen; once the diary takes writes
 * again, the same control stores it.
 */
#include "day_fixture.h"

#include "app/services.h"
#include "day/multisex_edit.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

using namespace daytest;

namespace {

class WriteFailureTest : public DayFixture {
  protected:
    void SetUp() override {
        DayFixture::SetUp();
        // The core library words the reason in the active language, as the
        // app's composition root links it.
        m_language_text = testsupport::shell_link_stub().on.language_text;
        testsupport::shell_link_stub().on.language_text = [](std::string_view key) { return l10n::lg(key); };
    }
    void TearDown() override {
        testsupport::shell_link_stub().on.language_text = m_language_text;
        DayFixture::TearDown();
    }
    std::function<std::string(std::string_view)> m_language_text;

    // The database answers reads and refuses every write, as a read-only
    // file or a full disk does.
    static void refuse_writes(bool refuse) {
        core::db().exec(refuse ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
    }

    static std::vector<std::string> alert_messages() {
        std::vector<std::string> out;
        for (const auto& a : native::alerts())
            out.push_back(a.message);
        return out;
    }
    // One alert, in the user's language: the entry was not saved, because
    // the app may not write (the database's own English words stay in the
    // log).
    static bool told_not_saved() {
        const auto messages = alert_messages();
        return messages.size() == 1 && !l10n::lg("lg_notwritten_entry").empty() &&
               messages[0] == l10n::lg("lg_notwritten_entry") + "\n" + l10n::lg("lg_notwritten_denied") &&
               messages[0].find("readonly") == std::string::npos;
    }
};

} // namespace

TEST_F(WriteFailureTest, TheDayScreenStaysAndSaysSo) {
    struct Case {
        const char* name;
        int task;
        const char* kind;
    };
    const Case cases[] = {
        {"period start", 1, "!sp!"},
        {"period end", 2, "!ep!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        native::install();
        open("pelun-chday", 2026, 1, 10);
        ASSERT_NE(chday(), nullptr);
        refuse_writes(true);
        chday()->choose_row(row_of(c.task));
        settle();
        refuse_writes(false);
        EXPECT_EQ(scene(), "pelun-chday") << "no return to the calendar as if stored";
        EXPECT_TRUE(told_not_saved()) << testing::PrintToString(alert_messages());
        EXPECT_EQ(core::db_ifset("2026-01-10", c.kind), 0);
        // The screen still works: the same tap stores it now.
        native::answerAlert(1);
        chday()->choose_row(row_of(c.task));
        settle();
        EXPECT_EQ(scene(), "pelun");
        EXPECT_EQ(core::db_ifset("2026-01-10", c.kind), 1);
        EXPECT_TRUE(core::db_delete("2026-01-10", c.kind));
    }
}

TEST_F(WriteFailureTest, TheNoteEditorKeepsWhatWasTyped) {
    open("pelun-note", 2026, 1, 10);
    auto* note = module<day::NoteScene>("pelun-note");
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->box());
    note->box()->setText("headache since the morning");
    refuse_writes(true);
    note->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-note");
    EXPECT_TRUE(told_not_saved()) << testing::PrintToString(alert_messages());
    ASSERT_TRUE(note->box());
    EXPECT_EQ(note->box()->text(), "headache since the morning");
    refuse_writes(false);
    native::answerAlert(1);
    note->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(core::db_getvalue("2026-01-10", "!no!", ""), "headache since the morning");
}

TEST_F(WriteFailureTest, TheTemperatureEditorKeepsTheTypedValue) {
    open("pelun-temp", 2026, 1, 10);
    auto* temp = module<day::TempScene>("pelun-temp");
    ASSERT_NE(temp, nullptr);
    refuse_writes(true);
    temp->open_entry();
    temp->field()->setText("98.7");
    temp->entry_ended("98.7");
    temp->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-temp");
    EXPECT_EQ(temp->value_text(), "98.70 F");
    EXPECT_TRUE(told_not_saved()) << testing::PrintToString(alert_messages());
    refuse_writes(false);
    native::answerAlert(1);
    temp->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(core::db_getvalue("2026-01-10", "!ba!", ""), "98.70");
}

TEST_F(WriteFailureTest, AnEditorThatStoresEachChangeSaysSoOnce) {
    // The bleeding-strength editor stores the shown value when it opens and
    // at every change: one alert, however many writes were refused.
    refuse_writes(true);
    open("pelun-bflow", 2026, 1, 10);
    auto* bflow = module<day::BflowScene>("pelun-bflow");
    ASSERT_NE(bflow, nullptr);
    bflow->updatewert("60");
    bflow->updatewert("70");
    refuse_writes(false);
    EXPECT_TRUE(told_not_saved()) << testing::PrintToString(alert_messages());
}

TEST_F(WriteFailureTest, ADeleteTheDiaryRefusesKeepsTheEntryAndSaysSo) {
    // Each delete control on a diary that refuses the write: the screen
    // stays, the entry stays in the diary and on screen, and one alert says
    // why.
    struct Case {
        const char* name;
        app::SceneChange opening;
        std::function<void()> add;
        std::function<void()> remove;
        std::function<bool()> kept;
    };
    const auto multisex_rows = [] { return core::db_count_multisex("2026-01-10"); };
    const Case cases[] = {
        {"mucus", app::SceneChange{"pelun-mucus"},
         [] { ASSERT_TRUE(core::db_insert("2026-01-10", "!cm!", "4")); },
         [this] { module<day::MucusScene>("pelun-mucus")->trashBtnRelease(); },
         [] { return core::db_getvalue("2026-01-10", "!cm!", "") == "4"; }},
        {"symptoms", app::SceneChange{"pelun-symptoms"},
         [] { ASSERT_TRUE(core::db_insert("2026-01-10", "!sy!", "2;0;1")); },
         [this] { module<day::SymptomsScene>("pelun-symptoms")->trashBtnRelease(); },
         [] { return core::db_getvalue("2026-01-10", "!sy!", "") == "2;0;1"; }},
        {"intercourse list", app::SceneChange{"pelun-multisex"},
         [] { ASSERT_TRUE(core::db_insert_multisex("2026-01-10", "kept", "0", "0", "0", "0")); },
         [this] {
             auto* list = module<day::MultisexScene>("pelun-multisex");
             list->set_mode(day::MultisexScene::Mode::del);
             list->choose_row(1);
             settle(50);
             native::answerAlert(2);
         },
         [this, multisex_rows] {
             auto* list = module<day::MultisexScene>("pelun-multisex");
             return multisex_rows() == 1 && list && list->myData().size() == 1u;
         }},
        // The editor opens on the entry it is handed: the first of the day.
        {"intercourse editor", day::open_multisex_edit(1),
         [] { ASSERT_TRUE(core::db_insert_multisex("2026-01-10", "kept", "0", "0", "0", "0")); },
         [this] { module<day::MultisexEditScene>("pelun-multisex-edit")->trashBtnRelease(); },
         [multisex_rows] { return multisex_rows() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        native::install();
        c.add();
        open(c.opening, 2026, 1, 10);
        refuse_writes(true);
        c.remove();
        settle();
        refuse_writes(false);
        EXPECT_EQ(scene(), c.opening.scene) << "no leaving as if the entry were gone";
        EXPECT_TRUE(told_not_saved()) << testing::PrintToString(alert_messages());
        EXPECT_TRUE(c.kept());
        ASSERT_TRUE(core::db().run("DELETE FROM data", {}));
        ASSERT_TRUE(core::db().run("DELETE FROM multisex", {}));
    }
}
