/*
 * The desktop window's notification banner, driven on the virtual clock: a
 * notification that falls due shows its text at the top, goes after a few
 * seconds, and a tap on it becomes the launch argument of the next start.
 */
#include "device_fixture.h"

#include "platform/backends/banner.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/render/render.h"

namespace {

using namespace platform;

bool shows_text(const std::string& text) {
    std::function<bool(const Group&)> walk = [&](const Group& g) {
        for (const auto& c : g.children()) {
            if (auto t = std::dynamic_pointer_cast<TextObject>(c); t && t->text() == text && t->on_stage())
                return true;
            if (auto sub = std::dynamic_pointer_cast<Group>(c); sub && walk(*sub))
                return true;
        }
        return false;
    };
    return walk(Display::stage());
}

class BannerTest : public device_test::DeviceFixture {
  protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        install_render_services();
        start_notification_banner();
    }
    void TearDown() override {
        stop_notification_banner();
        DeviceFixture::TearDown();
    }
};

TEST_F(BannerTest, ShowsWhileDueAndGoesAgain) {
    NotificationOptions o;
    o.alert = "Your period may start in 2 days";
    notifications().schedule_in(10, o);
    Runtime::get().advance(9000);
    EXPECT_FALSE(shows_text(o.alert));
    Runtime::get().advance(1500);
    EXPECT_TRUE(shows_text(o.alert));
    Runtime::get().advance(5000);
    EXPECT_FALSE(shows_text(o.alert));
}

TEST_F(BannerTest, TapBecomesTheNextLaunchArgument) {
    NotificationOptions o;
    o.alert = "Time for your pill";
    o.custom = Json{{"pill", 1}};
    notifications().schedule_in(1, o);
    Runtime::get().advance(1500);
    ASSERT_TRUE(shows_text(o.alert));
    const double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, 384, 60, 1, t);
    Display::touch(TouchPhase::ended, 384, 60, 1, t + 50);
    EXPECT_FALSE(shows_text(o.alert));
    reset_notifications();
    Json args = notifications().take_launch_arguments();
    ASSERT_TRUE(args.contains("notification")) << args.dump();
    EXPECT_EQ(args["notification"].dump().find("pill") != std::string::npos, true) << args.dump();
}

} // namespace

namespace {

// Sounds reach the player that a backend installed, by full path, and a
// missing file is only recorded.
TEST_F(BannerTest, SoundsGoToTheInstalledPlayer) {
    std::vector<std::string> played;
    native::set_sound_player([&](const std::string& path) { played.push_back(path); });
    native::playSound("test/quad.png");
    native::playSound("no-such-sound.mp3");
    native::set_sound_player(nullptr);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], path_for_file("test/quad.png", Folder::Resource));
}

} // namespace
