/*
 * The individual theme's colour parts and colour picker against a real
 * database: the rows and their previews from the stored colours or the
 * start colours, the wallpaper from the photo library stretched to the
 * canvas and its deletion, the calendar preview, the resume rules around
 * the photo library, and the picker's wheel and slider, which store what
 * the user sees at once.
 */
#include "settings_fixture.h"
#include "support/shell_stub.h"

#include "core/services.h"
#include "platform/device/files.h"
#include "platform/device/photos.h"
#include "settings/colorparts.h"
#include "settings/colorpicker.h"
#include "settings/reset_for_tests.h"
#include "settings/settings.h"
#include "settings/themestate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace settingstest;
using settings::ColorPartsScene;
using settings::ColorPickerScene;

namespace {

// Touches and the list's release handler work in content coordinates, so the middle is taken from
// the content bounds and not from the object's own x and y, which depend on its parent and its
// anchor.
Point centre(const DisplayObject& object) {
    const Bounds b = object.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// A picture of w x h pixels, its left half red and its right half blue.
std::string two_colour_picture(int w, int h) {
    Pixmap pm;
    pm.width = w;
    pm.height = h;
    // The cast comes before the multiplication so that the product is formed as std::size_t and
    // not as int. The half uses integer division: at w = 300 the columns 0 to 149 are red and 150
    // to 299 are blue.
    pm.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pm.pixels[static_cast<std::size_t>(y) * w + x] = x < w / 2 ? 0xffff0000 : 0xff0000ff;
    // JPEG is lossy, so a test that reads the colours back has to compare with thresholds and not
    // with exact values. The full path is returned because the photo picker is answered with a
    // path and not with a name in a folder.
    const std::string path = path_for_file("landscape.jpg", Folder::Documents);
    EXPECT_TRUE(write_image(pm, path, ImageFormat::jpeg, 0.95));
    return path;
}

class ColourTest : public SettingsFixture {
  protected:
    // The base fixture comes first because the lines after it change global state on top of what
    // it prepares. The theme list is only a placeholder here: the back controls of the parts
    // screen need a scene of that name to lead to.
    void SetUp() override {
        SettingsFixture::SetUp();
        settings::reset_for_tests();
        app::state().photosuspend = 0;
        app::state().showpreview = "0";
        app::register_placeholders({"pelun-themes"});
        core::services().googleAnalytics = &m_analytics;
    }
    // The services hold a plain pointer to a member of this fixture, so it is cleared before the
    // fixture dies. The placeholder is unregistered before settings::install() runs, when the name
    // is free again, and the base fixture is taken down last, in reverse of SetUp.
    void TearDown() override {
        core::services().googleAnalytics = nullptr;
        reset_photo_picker();
        settings::reset_for_tests();
        app::unregister_module("pelun-themes");
        settings::install();
        SettingsFixture::TearDown();
    }

    ColorPartsScene* parts() { return module<ColorPartsScene>("pelun-colorparts"); }
    ColorPickerScene* picker() { return module<ColorPickerScene>("pelun-colorpicker"); }

    // The list holds only rows near the visible part, so each row is scrolled to and built before
    // it is asked for. The match is by the row's id and not by its position: part 0, the
    // wallpaper, has id 1 and part 10 has id 11. The result is null if no row carries the id, and
    // the list stays scrolled where the search ended.
    GroupPtr built_row(int part) {
        auto list = parts()->list();
        for (int i = 1; i <= list->row_count(); ++i) {
            list->setYPos(list->row_top(i));
            list->sync_rows();
            if (GroupPtr g = list->row_at(i); g && g->tag.value("id", 0) == part + 1)
                return g;
        }
        return nullptr;
    }
    // A tap is two calls, began and then ended at the same point. The runtime does not advance
    // between them, so a test can look at the state after the press alone.
    static void touch_at(TouchPhase phase, Point p) {
        Display::touch(phase, p.x, p.y, 7, Runtime::get().getTimer());
    }

    // GoogleTest makes a new fixture object for each test, so the record starts empty every time.
    // Within one test it grows until it is cleared by hand.
    RecordingAnalytics m_analytics;
};

} // namespace

// Each source of a colour has its part here: a stored value, a stored value that is no colour, a
// start colour replaced in the globals, and the untouched start colour.
TEST_F(ColourTest, TheRowsShowEachPartOverTheCalendarsBackground) {
    set_pref("!ic2!", "ff00107f");
    set_pref("!ic3!", "FFFFFFBC");
    set_pref("!ic4!", "zz");
    core::globals().theme_indi_org5 = "01020304"; // as a download leaves it
    open("pelun-colorparts");
    ASSERT_NE(parts(), nullptr);
    // The labels are looked up by part number while the rows are a plain vector, so this also
    // fixes the order: index 0 is the wallpaper and index 10 the last part.
    const auto& labels = l10n::option_lists().colorPart;
    ASSERT_EQ(parts()->myData().size(), 11u);
    for (int part = 0; part <= 10; ++part)
        EXPECT_EQ(parts()->myData()[static_cast<std::size_t>(part)].title, labels.at(part));

    struct Case {
        int part;
        Rgba colour;
    };
    // Stored text is read as red, green, blue and alpha, two hex digits each: "ff00107f" gives
    // 255, 0, 16, 127, and "FFFFFFBC" shows that capitals count too, with bc = 188. The unreadable
    // "zz" gives zero in all four. Part 5 has no stored row and takes "01020304" from the globals;
    // parts 1 and 10 show their own start colours.
    const Case cases[] = {
        {1, {0x6a, 0x6a, 0x6a, 0x9f}},
        {2, {255, 0, 16, 127}},
        {3, {255, 255, 255, 188}},
        {4, {0, 0, 0, 0}},
        {5, {1, 2, 3, 4}},
        {10, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        GroupPtr row = built_row(c.part);
        ASSERT_NE(row, nullptr);
        ObjectPtr frame = find_named(*row, "colour");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->fill.top.r, c.colour.r);
        EXPECT_EQ(frame->fill.top.g, c.colour.g);
        EXPECT_EQ(frame->fill.top.b, c.colour.b);
        EXPECT_EQ(frame->fill.top.a, c.colour.a);
        EXPECT_NE(find_named(*row, "background"), nullptr);
    }
    // The wallpaper is a picture and not a colour, so its frame exists but has no fill. The delete
    // button depends on the file, and none has been stored at this point.
    GroupPtr wallpaper_row = built_row(0);
    ASSERT_NE(wallpaper_row, nullptr);
    EXPECT_EQ(find_named(*wallpaper_row, "colour")->fill.kind, Paint::Kind::None);
    EXPECT_EQ(find_named(*wallpaper_row, "delete"), nullptr);
    EXPECT_NE(find_named(*wallpaper_row, "background"), nullptr);
}

TEST_F(ColourTest, AColourRowOpensThePickerForItsPart) {
    // Rows are chosen by id, which is the part plus one, while the picker is told the part itself,
    // as text. Choosing a colour must leave photosuspend at 0, because only the trip to the photo
    // library may excuse a resume from the lock.
    for (int part : {1, 6, 7, 10}) {
        SCOPED_TRACE(part);
        open("pelun-colorparts");
        parts()->choose_row(part + 1);
        EXPECT_EQ(app::state().photosuspend, 0);
        // 30 ms is short of the 50 ms delay, so the parts screen must still be current. The
        // following settle() runs past the delay and through the scene change.
        Runtime::get().advance(30);
        EXPECT_EQ(scene(), "pelun-colorparts") << "the picker opens 50 ms later";
        settle();
        EXPECT_EQ(scene(), "pelun-colorpicker");
        EXPECT_EQ(settings::theme_screens().colorpart, std::to_string(part));
    }
}

TEST_F(ColourTest, APhotoBecomesTheWallpaperStretchedToTheCanvas) {
    const std::string landscape = two_colour_picture(300, 200);
    open("pelun-colorparts");
    // Row 1 is part 0, the wallpaper. It sets photosuspend to 1 while the library is in front, and
    // the delivered photo sets it back to 0.
    parts()->choose_row(1);
    EXPECT_TRUE(photo_picker_open());
    EXPECT_EQ(app::state().photosuspend, 1);
    std::string message;
    ASSERT_TRUE(answer_photo_picker(landscape, message)) << message;
    settle();
    EXPECT_EQ(app::state().photosuspend, 0);
    EXPECT_EQ(scene(), "pelun-colorparts");
    ASSERT_TRUE(core::fileexists("Images/dphoto-wallpaper.jpg"));
    EXPECT_FALSE(core::fileexists("Images/dphoto-wallpaper.jpg.part"));

    // The whole screen at full resolution, the picture's halves stretched
    // to the two halves of it.
    const std::string path = path_for_file("Images/dphoto-wallpaper.jpg", Folder::Documents);
    const Pixmap saved = read_image(path);
    EXPECT_EQ(saved.width, Display::metrics().pixelWidth);
    EXPECT_EQ(saved.height, Display::metrics().pixelHeight);
    // fx and fy are shares of the picture and must stay below 1, or the index runs past the last
    // row or column. The row is cut to a whole number before it is multiplied by the width; a
    // fraction left in it would move the sample sideways. The channels are unpacked from
    // 0xAARRGGBB, as two_colour_picture() packs them.
    auto pixel = [&](double fx, double fy) {
        const std::uint32_t p = saved.pixels[static_cast<std::size_t>(fy * saved.height) * saved.width +
                                             static_cast<std::size_t>(fx * saved.width)];
        return Rgba{double((p >> 16) & 0xff), double((p >> 8) & 0xff), double(p & 0xff), 255};
    };
    // Samples close to the top and bottom edges would miss the picture if it were fitted with bars
    // and not stretched. The columns at 0.1 and 0.9 lie far from the seam, and the loose limits
    // leave room for scaling and JPEG losses.
    for (double fy : {0.02, 0.5, 0.98}) {
        SCOPED_TRACE(fy);
        EXPECT_GT(pixel(0.1, fy).r, 200);
        EXPECT_LT(pixel(0.1, fy).b, 60);
        EXPECT_GT(pixel(0.9, fy).b, 200);
        EXPECT_LT(pixel(0.9, fy).r, 60);
    }

    // The row shows the wallpaper and its delete button, which removes it.
    GroupPtr row = built_row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(find_named(*row, "wallpaper"), nullptr);
    ObjectPtr del = find_named(*row, "delete");
    ASSERT_NE(del, nullptr);
    // The release is handed straight to the list's handler with the whole row as its target, so
    // only the coordinates tell the delete button from the rest of the row, where a tap opens the
    // picker.
    TouchEvent release;
    release.phase = TouchPhase::ended;
    release.x = centre(*del).x;
    release.y = centre(*del).y;
    release.target = row;
    EXPECT_TRUE(parts()->listButtonRelease(release));
    settle();
    EXPECT_FALSE(core::fileexists("Images/dphoto-wallpaper.jpg"));
    EXPECT_FALSE(photo_picker_open()) << "the delete button opens no picker";
    // The row is fetched again because the pointer from before the deletion may still hold the old
    // group with its button.
    row = built_row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(find_named(*row, "delete"), nullptr);
}

TEST_F(ColourTest, ACancelledPickerOrNoLibraryStoresNothing) {
    // The text only has to be recognisable byte for byte later. The space after the last \xff
    // matters: a hex escape takes in every hex digit that follows it.
    ASSERT_TRUE(write_file("Images/dphoto-wallpaper.jpg", Folder::Documents, "\xff\xd8\xff old"));
    open("pelun-colorparts");
    parts()->choose_row(1);
    std::string message;
    // An empty path is how the test cancels the picker. A cancel is no failure, so it must neither
    // touch the old file nor raise an alert.
    ASSERT_TRUE(answer_photo_picker("", message));
    settle();
    std::string bytes;
    ASSERT_TRUE(read_file("Images/dphoto-wallpaper.jpg", Folder::Documents, bytes));
    EXPECT_EQ(bytes, "\xff\xd8\xff old");
    EXPECT_TRUE(native::alerts().empty());

    // The cancelled picker's mark lasts until the next resume or until the
    // screen is left.
    EXPECT_EQ(app::state().photosuspend, 1);
    // The profile is copied and changed in one field, so everything else about the device stays
    // the same. The screen is opened again afterwards, which also drops the mark left by the
    // cancelled picker; the tap without a library must not set it anew.
    DeviceProfile without = device();
    without.hasPhotoLibrary = false;
    set_device(without);
    open("pelun-colorparts");
    parts()->choose_row(1);
    EXPECT_FALSE(photo_picker_open());
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_cp_pelun"));
    EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_cp_nophoto"));
    EXPECT_EQ(native::alerts()[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(app::state().photosuspend, 0);
}

TEST_F(ColourTest, ADamagedPhotoIsToldAndKeepsTheWallpaper) {
    ASSERT_TRUE(write_file("Images/dphoto-wallpaper.jpg", Folder::Documents, "\xff\xd8\xff old"));
    // The file begins with the bytes of a JPEG, so a look at its start alone would accept it. Only
    // decoding it shows that there is no picture, and that has to happen before the old wallpaper
    // is replaced.
    ASSERT_TRUE(write_file("damaged.jpg", Folder::Documents, "\xff\xd8\xff not a picture"));
    open("pelun-colorparts");
    parts()->choose_row(1);
    std::string message;
    ASSERT_TRUE(answer_photo_picker(path_for_file("damaged.jpg", Folder::Documents), message)) << message;
    settle();
    std::string bytes;
    ASSERT_TRUE(read_file("Images/dphoto-wallpaper.jpg", Folder::Documents, bytes));
    EXPECT_EQ(bytes, "\xff\xd8\xff old");
    EXPECT_FALSE(core::fileexists("Images/dphoto-wallpaper.jpg.part"));
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_cp_pelun"));
    // Unlike a cancel, a failed photo clears the mark at once, since the picker did give an
    // answer.
    EXPECT_EQ(app::state().photosuspend, 0);
    EXPECT_EQ(scene(), "pelun-colorparts");
}

TEST_F(ColourTest, TheEyeShowsTheCalendarInTheIndividualTheme) {
    struct Case {
        const char* scene;
        const char* mode;
    };
    for (const Case& c : {Case{"pelun-colorparts", "1"}, Case{"pelun-colorpicker", "2"}}) {
        SCOPED_TRACE(c.scene);
        // A theme other than 18 is set on each pass so that the remembered theme can be told from
        // the one the preview switches to.
        set_theme("50");
        open(c.scene);
        auto* screen = dynamic_cast<app::Scene*>(app::director().current_module());
        ASSERT_NE(screen, nullptr);
        ObjectPtr eye = find_named(*screen->view(), "preview");
        ASSERT_NE(eye, nullptr);
        // The checks stand between press and release on purpose: the press alone already stores
        // the mode, the old theme and theme 18, in the mirror, in the database and in the loaded
        // colours. The calendar opens after the release.
        touch_at(TouchPhase::began, centre(*eye));
        EXPECT_EQ(app::state().showpreview, c.mode);
        EXPECT_EQ(app::state().showpreviewoldtheme, "50");
        EXPECT_EQ(core::prefs().acttheme, "18");
        EXPECT_EQ(pref("!th!"), "18");
        EXPECT_EQ(core::theme().listpageback, core::Colour(255, 255, 255, 255));
        touch_at(TouchPhase::ended, centre(*eye));
        settle();
        EXPECT_EQ(scene(), "pelun");
        app::state().showpreview = "0";
    }
}

// The mark of the photo library beats the lock: with photosuspend at 1 even a long absence with a
// passcode neither locks nor rebuilds. Without the mark a passcode locks after a long absence and
// rebuilds the screen after a short one, and without a passcode nothing happens.
TEST_F(ColourTest, TheResumeAroundThePhotoLibrary) {
    struct Case {
        const char* name;
        int photosuspend;
        bool passcode;
        bool long_away; // the lock rule holds
        const char* scene;
        bool rebuilt;
    };
    const Case cases[] = {
        {"back from the library", 1, true, true, "pelun-colorparts", false},
        {"no passcode", 0, false, false, "pelun-colorparts", false},
        {"a passcode, a short absence", 0, true, false, "pelun-colorparts", true},
        {"a passcode, a long absence", 0, true, true, "pelun-getpassword", false},
    };
    for (const char* screen : {"pelun-colorparts", "pelun-colorpicker"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen) + ": " + c.name);
            if (c.passcode)
                EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
            else
                EXPECT_TRUE(core::db_deletepref(0, "!pw!"));
            const bool lock = c.long_away;
            // The handler stays installed after this pass, so it holds its own copy of the flag.
            testsupport::shell_stub().on.shouldShowPasswordScreen = [lock](const std::string&) {
                return lock;
            };
            open(screen);
            auto* before = dynamic_cast<app::Scene*>(app::director().current_module());
            ASSERT_NE(before, nullptr);
            const int builds = before->builds();
            app::state().photosuspend = c.photosuspend;
            system_event("applicationResume");
            settle();
            // In the table "pelun-colorparts" means that the screen under test stays, so for the
            // picker it is replaced by the picker's own name.
            const std::string expected = std::string(c.scene) == "pelun-colorparts" ? screen : c.scene;
            EXPECT_EQ(scene(), expected);
            EXPECT_EQ(app::state().photosuspend, 0);
            if (expected == screen) {
                auto* after = dynamic_cast<app::Scene*>(app::director().current_module());
                ASSERT_NE(after, nullptr);
                // The count is compared with the one taken before the resume, because a rebuild
                // keeps the scene's name and would not show otherwise.
                EXPECT_EQ(after->builds(), builds + (c.rebuilt ? 1 : 0));
            }
        }
    }
    testsupport::shell_stub().on.shouldShowPasswordScreen = {};
}

TEST_F(ColourTest, BackControlsAndKeysOfTheColourScreens) {
    struct Case {
        const char* screen;
        const char* name;
        std::function<void(app::Scene&)> act;
        const char* to;
    };
    const Case cases[] = {
        {"pelun-colorparts", "back arrow", [](app::Scene& s) { s.backBtnRelease(); }, "pelun-themes"},
        {"pelun-colorparts", "back key", [](app::Scene&) { key("back"); }, "pelun-themes"},
        {"pelun-colorparts", "menu key", [](app::Scene&) { key("menu"); }, "pelun-prefs"},
        {"pelun-colorpicker", "back arrow", [](app::Scene& s) { s.backBtnRelease(); }, "pelun-colorparts"},
        {"pelun-colorpicker", "back key", [](app::Scene&) { key("back"); }, "pelun-colorparts"},
        {"pelun-colorpicker", "menu key", [](app::Scene&) { key("menu"); }, "pelun-prefs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.name);
        open(c.screen);
        auto* screen = dynamic_cast<app::Scene*>(app::director().current_module());
        ASSERT_NE(screen, nullptr);
        // The mark is set by hand after opening, as if a picker had been cancelled, so that the 0
        // at the end can only come from leaving.
        app::state().photosuspend = 1;
        c.act(*screen);
        settle();
        EXPECT_EQ(scene(), c.to);
        EXPECT_EQ(app::state().photosuspend, 0) << "leaving other than for a suspend";
    }
}

TEST_F(ColourTest, ThePickerStartsFromTheStoredColour) {
    using l10n::lg;
    struct Case {
        const char* part;
        const char* stored; // nullptr: no row
        const char* key;
        ColorPickerScene::Working working;
        const char* wheel;
        const char* title_key;
    };
    // The slider runs from 0 to 100, so alpha 188 stands at 188 / 255 * 100, about 73.7. Parts 7
    // and 10 get the grey wheel, the others here the coloured one. The last case has no title to
    // compare, so its key is null.
    const Case cases[] = {
        {"3", nullptr, "!ic3!", {255, 255, 255, 188}, "colorwheel.jpg", "lg_indi_weekdays"},
        {"2", "ff00107f", "!ic2!", {255, 0, 16, 127}, "colorwheel.jpg", "lg_indi_month"},
        {"6", "FFEEDDCC", "!ic6!", {255, 238, 221, 204}, "colorwheel.jpg", "lg_indi_dayinfos"},
        {"7", nullptr, "!ic7!", {0, 0, 0, 45}, "bw_wheel.png", "lg_indi_alpha"},
        {"10", "ffffff80", "!ic10!", {255, 255, 255, 128}, "bw_wheel.png", "lg_indi_alpha_preficons"},
        // A part that is none reads with the first part's start colour.
        {"12", nullptr, "!ic12!", {0x6a, 0x6a, 0x6a, 0x9f}, "colorwheel.jpg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        delete_pref(c.key);
        if (c.stored)
            set_pref(c.key, c.stored);
        settings::theme_screens().colorpart = c.part;
        open("pelun-colorpicker");
        ASSERT_NE(picker(), nullptr);
        EXPECT_EQ(picker()->key(), c.key);
        const auto& w = picker()->working();
        EXPECT_EQ(w.r, c.working.r);
        EXPECT_EQ(w.g, c.working.g);
        EXPECT_EQ(w.b, c.working.b);
        EXPECT_EQ(w.a, c.working.a);
        ASSERT_NE(picker()->slider(), nullptr);
        EXPECT_DOUBLE_EQ(picker()->slider()->value(), c.working.a / 255.0 * 100);
        ASSERT_NE(picker()->wheel(), nullptr);
        const std::string file = picker()->wheel()->path();
        // Only the end of the path is compared, since the wheel may report a folder in front of
        // the file name.
        EXPECT_EQ(file.substr(file.size() - std::string(c.wheel).size()), c.wheel);
        if (c.title_key) {
            bool titled = false;
            for (const ObjectPtr& child : picker()->view()->children())
                if (child->kind() == DisplayObject::Kind::Text &&
                    static_cast<const TextObject&>(*child).text() == lg(c.title_key))
                    titled = true;
            EXPECT_TRUE(titled);
        }
        // Nothing is stored until something is touched.
        close_current();
        EXPECT_EQ(pref(c.key), c.stored ? c.stored : "(none)");
    }
}

TEST_F(ColourTest, TheSliderSetsTheAlphaAndStoresItAtOnce) {
    set_pref("!ic2!", "ff00107f");
    settings::theme_screens().colorpart = "2";
    open("pelun-colorpicker");
    ASSERT_NE(picker(), nullptr);
    auto slider = picker()->slider();
    ASSERT_NE(slider, nullptr);
    const Bounds track = {slider->localToContent(0, 32).x, 0,
                          slider->localToContent(slider->trackWidth(), 32).x, 0};
    const double y = slider->localToContent(0, 32).y;
    struct Case {
        double at; // share of the track
        const char* stored;
        double opacity;
    };
    // The share of the track becomes an alpha by cutting, not rounding: 0.5 * 255 = 127.5 gives 7f
    // and 0.25 * 255 = 63.75 gives 3f. A touch just past the end, at 1.03, is held at ff. The full
    // alpha comes first because 0.5 stores the text the test began with and would otherwise prove
    // nothing.
    const Case cases[] = {{1.0, "ff0010ff", 1.0},
                          {0.5, "ff00107f", 0.5},
                          {0.0, "ff001000", 0.0},
                          {1.03, "ff0010ff", 1.0},
                          {0.25, "ff00103f", 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const Point p{track.xMin + (track.xMax - track.xMin) * c.at, y};
        touch_at(TouchPhase::began, p);
        touch_at(TouchPhase::ended, p);
        EXPECT_EQ(pref("!ic2!"), c.stored);
        ObjectPtr sample = find_named(*picker()->view(), "sample");
        ASSERT_NE(sample, nullptr);
        // The sample takes the share itself and not the stored byte: 127 / 255 is about 0.498 and
        // would fail against 0.5 at this tolerance.
        EXPECT_NEAR(sample->alpha, c.opacity, 1e-9);
    }
    EXPECT_TRUE(m_analytics.hits.empty() ||
                std::none_of(m_analytics.hits.begin(), m_analytics.hits.end(), [](const nlohmann::json& h) {
                    return h.value("category", "") == "ColorPicked";
                }));
}

TEST_F(ColourTest, TheWheelTakesTheColourSeenAtTheTouchAndKeepsTheAlpha) {
    struct Case {
        const char* part;
        const char* stored;
        double fx, fy; // where on the wheel, as shares of its box
    };
    const Case cases[] = {
        {"4", "00000042", 0.5, 0.5},  // the middle of the colour wheel
        {"4", "00000042", 0.95, 0.5}, // its right edge, red
        {"5", "11223344", 0.5, 0.1},  // the top
        {"7", "0000002d", 0.97, 0.5}, // the grey wheel's white end
        {"7", "ff00002d", 0.04, 0.5}, // and its black end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " at " + std::to_string(c.fx) + "," + std::to_string(c.fy));
        const std::string key = std::string("!ic") + c.part + "!";
        set_pref(key, c.stored);
        settings::theme_screens().colorpart = c.part;
        open("pelun-colorpicker");
        ASSERT_NE(picker(), nullptr);
        const Bounds b = picker()->wheel()->contentBounds();
        const Point p{b.xMin + (b.xMax - b.xMin) * c.fx, b.yMin + (b.yMax - b.yMin) * c.fy};
        // The colour is read from the screen before the touch, so the expected value is what the
        // user saw and does not depend on any formula for the wheel.
        const Rgba seen = color_at(p.x, p.y);
        m_analytics.hits.clear();
        touch_at(TouchPhase::began, p);
        touch_at(TouchPhase::ended, p);
        const std::string alpha = std::string(c.stored).substr(6);
        // The first six digits come from the wheel and the last two from the stored text: pure red
        // over "00000042" has to store "ff000042". The 0 passed as alpha is cut off again.
        const std::string expected = core::colour_text(seen.r, seen.g, seen.b, 0).substr(0, 6) + alpha;
        EXPECT_EQ(pref(key), expected);
        // Press and release both reach the wheel, yet only one hit may be recorded for the tap.
        // The record was cleared after opening, so hits from earlier passes do not count.
        ASSERT_EQ(m_analytics.hits.size(), 1u);
        EXPECT_EQ(
            m_analytics.hits[0],
            (nlohmann::json{
                {"category", "ColorPicked"}, {"label", c.part}, {"action", expected}, {"value", expected}}));
        if (std::string(c.part) == "7" && c.fx > 0.9) {
            EXPECT_EQ(expected.substr(0, 2), "ff") << "white selects the white day cells";
        }
        if (std::string(c.part) == "4" && c.fx > 0.9) {
            EXPECT_EQ(expected.substr(0, 2), "ff") << "red at the wheel's right";
        }
    }
}
