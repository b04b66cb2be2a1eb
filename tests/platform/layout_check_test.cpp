/*
 * The driver's layout check on trees built here: each case draws a few
 * objects on a white screen and names the problems the check must find
 * (by a word of their message), or none.
 */
#include "platform/backends/driver.h"
#include "platform/backends/layout_check.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace platform;

namespace {

class LayoutCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        set_device(*find_profile("android"));
        platform::reset_for_tests();
        Display::configure(768, 1024, 0);
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
        install_render_services();
        ground = Display::newRect(nullptr, 0, 0, 768, 1024);
        ground->setFillColor(255, 255, 255);
    }
    void TearDown() override {
        platform::reset_for_tests();
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
    }

    static TextPtr text(Group* parent, const std::string& s, double left, double top, double size = 24) {
        TextOptions o;
        o.text = s;
        o.left = left;
        o.top = top;
        o.fontSize = size;
        TextPtr t = Display::newText(parent, o);
        t->setTextColor(0, 0, 0);
        return t;
    }

    static std::string joined(const std::vector<std::string>& problems) {
        std::string out;
        for (const auto& p : problems)
            out += p + "\n";
        return out;
    }

    ShapePtr ground;
};

struct Case {
    const char* what;
    std::function<void()> build;
    std::vector<std::string> expected; // a word of each problem, in order; empty: passes
};

TEST_F(LayoutCheck, FindsWhatAPersonCannotRead) {
    const std::vector<Case> cases = {
        {"two texts apart",
         [] {
             text(nullptr, "Left", 20, 100);
             text(nullptr, "Right", 400, 100);
         },
         {}},
        {"two texts on top of each other",
         [] {
             text(nullptr, "Day 12", 20, 100);
             text(nullptr, "36.7", 40, 104);
         },
         {"\"Day 12\" at (22.3,108.3)-(95.7,131.4) overlaps \"36.7\""}},
        {"boxes that touch but glyphs that do not",
         [] {
             // A wide box of a short centred text reaches the other text; its glyphs do not.
             TextOptions o;
             o.text = "Mid";
             o.left = 0;
             o.top = 100;
             o.width = 400;
             o.align = TextAlign::center;
             Display::newText(nullptr, o)->setTextColor(0, 0, 0);
             text(nullptr, "Side", 10, 100);
         },
         {}},
        {"a text with its shadow a unit below it",
         [] {
             text(nullptr, "Basic", 21, 101)->setTextColor(200, 200, 200);
             text(nullptr, "Basic", 20, 100);
         },
         {}},
        {"two copies of a text far apart enough to overlap",
         [] {
             text(nullptr, "Basic", 20, 100);
             text(nullptr, "Basic", 40, 104);
         },
         {"overlaps"}},
        {"a text past the right edge",
         [] { text(nullptr, "Intimate x2", 700, 300); },
         {"runs outside the screen"}},
        {"a text wholly off the screen (a neighbouring page)", [] { text(nullptr, "Feb", 900, 300); }, {}},
        {"a hidden or transparent text over another",
         [] {
             text(nullptr, "Shown", 20, 100);
             text(nullptr, "Hidden", 20, 100)->isVisible = false;
             text(nullptr, "Clear", 20, 100)->alpha = 0;
         },
         {}},
        {"a text under an opaque bar drawn after it",
         [] {
             text(nullptr, "third status line", 20, 950);
             auto banner = Display::newGroup();
             banner->name = "banner";
             Display::newRect(banner.get(), 0, 960, 768, 64)->setFillColor(200, 200, 200);
         },
         {"lies under rect (in \"banner\")"}},
        {"a text above the bar it sits on",
         [] {
             Display::newRect(nullptr, 0, 900, 768, 100)->setFillColor(40, 40, 40);
             text(nullptr, "On the bar", 20, 920)->setTextColor(255, 255, 255);
         },
         {}},
        {"a half-transparent veil drawn after a text does not hide it",
         [] {
             text(nullptr, "Behind", 20, 100);
             Display::newRect(nullptr, 0, 0, 768, 1024)->setFillColor(0, 0, 0, 40);
         },
         {}},
        {"a second pop-up's dimming over a first pop-up's panel and the texts it cuts",
         [] {
             text(nullptr, "Cut by the first panel", 20, 100);
             Display::newRect(nullptr, 100, 50, 600, 400)->setFillColor(250, 250, 250);
             Display::newRect(nullptr, 0, 0, 768, 1024)->setFillColor(0, 0, 0, 180);
             Display::newRect(nullptr, 50, 200, 660, 300)->setFillColor(250, 250, 250);
             text(nullptr, "The second pop-up", 100, 300);
         },
         {}},
        {"a list's rows pass under the fixed bar below it and off the screen",
         [] {
             auto list = Display::newGroup();
             list->tag["scrolls"] = true;
             text(list.get(), "Row under the bar", 20, 950);
             text(list.get(), "Row below the screen's edge", 20, 1015);
             text(nullptr, "A fixed text cut by the bar", 400, 950);
             Display::newRect(nullptr, 0, 960, 768, 64)->setFillColor(200, 200, 200);
         },
         {"\"A fixed text cut by the bar\" at (4"}},
        {"white on white",
         [] { text(nullptr, "Future days hint", 20, 100)->setTextColor(255, 255, 255); },
         {"has a contrast of 1.0:1 (#ffffff on #ffffff)"}},
        {"white on light cyan",
         [] {
             Display::newRect(nullptr, 0, 0, 768, 200)->setFillColor(150, 230, 240);
             text(nullptr, "OK", 20, 100)->setTextColor(255, 255, 255);
         },
         {"has a contrast of 1.4:1 (#ffffff on #96e6f0)"}},
        {"a faded text",
         [] {
             auto t = text(nullptr, "Hint", 20, 100);
             t->alpha = 0.2;
         },
         {"has a contrast of"}},
        {"dark grey on white passes",
         [] { text(nullptr, "Readable", 20, 100)->setTextColor(90, 90, 90); },
         {}},
        {"the colour behind counts, not the screen's ground",
         [] {
             Display::newRect(nullptr, 0, 80, 768, 80)->setFillColor(0, 0, 0);
             text(nullptr, "Dark on dark", 20, 100)->setTextColor(40, 40, 40);
         },
         {"has a contrast of"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Display::reset();
        ground = Display::newRect(nullptr, 0, 0, 768, 1024);
        ground->setFillColor(255, 255, 255);
        c.build();
        const auto problems = layout_problems();
        const std::string all = joined(problems);
        ASSERT_EQ(problems.size(), c.expected.size()) << all;
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.expected[i]), std::string::npos) << all;
    }
}

// A picture that is opaque over the whole of a text hides it, as a plate
// does (the classic detail bar over the info bar's lines); one that covers
// a text in part cuts it.
TEST_F(LayoutCheck, AnOpaquePictureHidesTheTextItCoversWhole) {
    set_folders(std::string(PELUN_RESOURCE_DIR), ::testing::TempDir(), ::testing::TempDir());
    struct Picture {
        const char* what;
        double left, top;
        std::vector<std::string> expected;
    };
    const Picture pictures[] = {{"over the whole text", 0, 60, {}},
                                {"over half of it", 60, 60, {"lies under image"}}};
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.what);
        Display::reset();
        ground = Display::newRect(nullptr, 0, 0, 768, 1024);
        ground->setFillColor(255, 255, 255);
        text(nullptr, "Status line", 20, 100);
        ImagePtr plate = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 768, 120);
        ASSERT_FALSE(plate->missing());
        plate->anchorX = plate->anchorY = 0;
        plate->x = p.left;
        plate->y = p.top;
        const auto problems = layout_problems();
        ASSERT_EQ(problems.size(), p.expected.size()) << joined(problems);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(p.expected[i]), std::string::npos) << joined(problems);
    }
}

// A masked group (a picker wheel) hides what lies outside its mask: a row
// cut by the mask's edge, or wholly outside it, is no fault, and beyond the
// screen's edge it does not count either.
TEST_F(LayoutCheck, AMaskCutsTheTextsItHides) {
    auto wheel = Display::newGroup();
    wheel->setMask("pickerMask.png");
    ASSERT_TRUE(wheel->mask().has_value());
    wheel->x = 384;
    wheel->y = 100;
    wheel->maskScaleX = 768 / wheel->mask()->width;
    wheel->maskScaleY = 200 / wheel->mask()->height;
    // In the wheel's coordinates the mask runs from y -100 to 100, on the
    // screen from 0 to 200.
    text(wheel.get(), "Cut by the edge", 20, 90);
    text(wheel.get(), "Outside the mask", 20, 200);
    text(wheel.get(), "Half above the screen", 20, -112);
    text(wheel.get(), "Inside", 20, -60);
    EXPECT_EQ(layout_problems().size(), 0u) << joined(layout_problems());
    wheel->clearMask();
    EXPECT_EQ(layout_problems().size(), 1u) << joined(layout_problems()); // half above the screen
}

// Texts whose colours are fixed on purpose are named in the script; their
// contrast is not checked, everything else still is.
TEST_F(LayoutCheck, AllowedTextsKeepTheirColours) {
    text(nullptr, "Fixed colour", 20, 100)->setTextColor(250, 250, 250);
    auto named = text(nullptr, "Another", 20, 300);
    named->setTextColor(250, 250, 250);
    named->name = "legend label";
    text(nullptr, "Fixed colour too", 700, 500)->setTextColor(250, 250, 250);
    LayoutAllowances allow;
    allow.contrast = {"Fixed colour", "legend label", "Fixed colour too"};
    const auto problems = layout_problems(allow);
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("runs outside the screen"), std::string::npos);
}

TEST(ContrastRatio, KnownPairs) {
    struct Pair {
        double a[3], b[3], ratio;
    };
    const Pair pairs[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {255, 255, 255}, 1.0},
        {{118, 118, 118}, {255, 255, 255}, 4.54},
        {{255, 255, 255}, {118, 118, 118}, 4.54},
    };
    for (const auto& p : pairs)
        EXPECT_NEAR(contrast_ratio(p.a[0], p.a[1], p.a[2], p.b[0], p.b[1], p.b[2]), p.ratio, 0.01);
}

// The command in a script: it fails naming the texts, and "allow contrast"
// lines before it exempt the texts they name.
TEST_F(LayoutCheck, TheDriverCommand) {
    text(nullptr, "Pale", 20, 100)->setTextColor(250, 250, 250);
    auto run = [](const std::string& script, std::string& err) {
        std::istringstream in(script);
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_TRUE(parse_script(in, "t.pls", commands, error)) << error;
        testing::internal::CaptureStderr();
        int status = run_script(commands, "t.pls");
        err = testing::internal::GetCapturedStderr();
        return status;
    };
    std::string err;
    EXPECT_EQ(run("expect layout\n", err), 1);
    EXPECT_NE(err.find("\"Pale\""), std::string::npos) << err;
    EXPECT_NE(err.find("contrast"), std::string::npos) << err;
    EXPECT_EQ(run("allow contrast \"Pale\"\nexpect layout\n", err), 0) << err;
    // A pair of colours allowed wherever it meets.
    EXPECT_EQ(run("allow contrast fafafa on ffffff\nexpect layout\n", err), 0) << err;
    EXPECT_EQ(run("allow contrast fafafa on 000000\nexpect layout\n", err), 1);
    // A known fault lets the script go on while it is there, naming the
    // texts, and fails once the layout is clean.
    EXPECT_EQ(run("expect layout fault \"pale label\"\n", err), 0) << err;
    EXPECT_NE(err.find("known layout fault (pale label)"), std::string::npos) << err;
    EXPECT_NE(err.find("\"Pale\""), std::string::npos) << err;
    EXPECT_EQ(run("allow contrast \"Pale\"\nexpect layout fault \"pale label\"\n", err), 1);
    EXPECT_NE(err.find("is gone"), std::string::npos) << err;
}

} // namespace
