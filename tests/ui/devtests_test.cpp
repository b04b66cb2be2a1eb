/*
 * The developer test screens, present only in developer builds: the mail
 * screen without and with a database, and the empty test hook.
 */
#include "ui_fixture.h"

#ifdef PELUN_DEV_TOOLS

#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "ui/devtests.h"

#include <fstream>

namespace uitest {
namespace {

// Opens the developer mail screen, taps its centre and looks in the native layer's outbox for what
// was sent. Whether the database file exists in the documents folder when the screen is made
// decides between a plain text and a mail button. The outbox outlives a single test, so it is
// emptied before and after each one.
class DevTestsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        native::reset();
    }
    void TearDown() override {
        native::reset();
        UiTest::TearDown();
    }
    // Looks at direct children only, in their drawing order, and skips those that are not text.
    static std::vector<std::string> texts(const Group& g) {
        std::vector<std::string> out;
        for (const auto& c : g.children())
            if (auto t = std::dynamic_pointer_cast<TextObject>(c))
                out.push_back(t->text());
        return out;
    }
};

TEST_F(DevTestsTest, WithoutDatabaseOnlyATextShows) {
    auto screen = ui::devtests::main_testEmail();
    EXPECT_EQ(texts(*screen), std::vector<std::string>{"No data found"});
    // The text and one further object; the tap below shows that neither sends anything.
    EXPECT_EQ(screen->numChildren(), 2);
    touch(TouchPhase::began, 384, 512);
    touch(TouchPhase::ended, 384, 512);
    EXPECT_TRUE(native::outbox().empty());
}

TEST_F(DevTestsTest, WithDatabaseTheButtonMailsIt) {
    {
        // The inner block closes the stream, so the file is complete on disk before the screen
        // looks for it.
        std::ofstream db(documents() + "/pelun.db", std::ios::binary);
        db << "SQLite format 3";
    }
    ui::devtests::test_mail_address() = "dev@example.invalid";
    auto screen = ui::devtests::main_testEmail();
    EXPECT_EQ(texts(*screen), std::vector<std::string>{"Send Email"});
    auto button = screen->child(2);
    EXPECT_EQ(button->kind(), DisplayObject::Kind::RoundedRect);
    // Half the screen's width, 768 / 2, and half of that in height.
    EXPECT_DOUBLE_EQ(button->width(), 384);
    EXPECT_DOUBLE_EQ(button->height(), 192);
    EXPECT_DOUBLE_EQ(button->strokeWidth, 10);
    touch(TouchPhase::began, 384, 512);
    touch(TouchPhase::ended, 384, 512);
    auto mails = native::outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "PelunX_Test");
    // Searched rather than compared, so the form of the recipient list is left open.
    EXPECT_NE(mails[0].to.find("dev@example.invalid"), std::string::npos);
    EXPECT_EQ(mails[0].attachments, std::vector<std::string>{"pelun.db"});
    // Nothing is checked here beyond the hook returning normally.
    ui::devtests::testManager::runTests();
}

} // namespace
} // namespace uitest

#endif
