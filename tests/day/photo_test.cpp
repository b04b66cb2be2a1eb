/*
 * The day photo against a real documents folder and the photo-picker
 * stand-in: a picked JPEG is stored as "Images/dphoto-<day>.jpg" at the
 * screen's size, shown and deleted; the choice differs on Android and iOS;
 * the library waits for the storage permission on Android; and a resume
 * after the picker keeps the screen only after a short absence, while a long
 * one brings the passcode screen as on every other screen.
 */
#include "day_fixture.h"

#include "app/services.h"
#include "core/dates.h"
#include "core/fileops.h"
#include "day/photo.h"
#include "day/storagepermissionchecker.h"
#include "platform/device/files.h"
#include "platform/device/permissions.h"
#include "platform/device/photos.h"
#include "platform/device/settings.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace daytest;

namespace {

// A picture of our own: a sky from blue to orange with a round yellow sun
// and a green strip of ground, written as a JPEG.
void write_test_photo(const std::string& path, int w, int h) {
    // Pixels lie row by row from the top, one 32-bit value each, with alpha in the highest byte
    // and then red, green and blue.
    Pixmap pm;
    pm.width = w;
    pm.height = h;
    // The cast comes before the multiplication, so the product is computed as size_t and not as
    // int.
    pm.pixels.resize(static_cast<std::size_t>(w) * h);
    // For the 300 x 400 picture used here the sun has its centre at (210, 120) and a radius of 45
    // pixels.
    const double sun_x = w * 0.7, sun_y = h * 0.3, sun_r = std::min(w, h) * 0.15;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Runs from 0 in the top row to just under 1 in the bottom row, so every channel stays
            // within 0 to 255 and the shifts below cannot spill into a neighbour.
            const double t = static_cast<double>(y) / h;
            std::uint32_t r = static_cast<std::uint32_t>(40 + 200 * t);
            std::uint32_t g = static_cast<std::uint32_t>(90 + 60 * t);
            std::uint32_t b = static_cast<std::uint32_t>(200 - 150 * t);
            if (std::hypot(x - sun_x, y - sun_y) < sun_r)
                r = 250, g = 220, b = 40;
            // Tested after the sun, so the ground wins where both apply. With 400 rows it begins
            // at row 321.
            if (y > h * 0.8)
                r = 50, g = 150, b = 60;
            pm.pixels[static_cast<std::size_t>(y) * w + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    // A failed ASSERT leaves only this helper; the calling SetUp goes on and the test is marked as
    // failed.
    ASSERT_TRUE(write_image(pm, path, ImageFormat::jpeg));
}

// Picker, permission checker and device are global state outside the fixture, so they are set at
// the start of each test and put back at its end.
class PhotoTest : public DayFixture {
  protected:
    void SetUp() override {
        DayFixture::SetUp();
        reset_photo_picker();
        day::storagePermissionChecker::reset();
        use_device("android");
        m_source = documents() + "/source-photo.jpg";
        // A 3:4 portrait, which the size checks rely on: on the android profile it is stored 512
        // pixels wide and about 683 high.
        write_test_photo(m_source, 300, 400);
    }
    void TearDown() override {
        reset_photo_picker();
        day::storagePermissionChecker::reset();
        // Tests switch the profile and even change single fields of the device, so a fresh android
        // profile is set for whatever runs next.
        set_device(*find_profile("android"));
        DayFixture::TearDown();
    }

    // The profile, the display size and the platform name in the app state have to change
    // together. The display is configured from device(), so set_device comes first.
    static void use_device(const char* name) {
        set_device(*find_profile(name));
        const DeviceProfile& dev = device();
        Display::configure(dev.pixelWidth, dev.pixelHeight, 0);
        app::state().whatplatform = dev.platformName;
    }
    // Replaces the whole list of granted permissions: false leaves an empty list, not just one
    // without storage.
    static void grant_storage(bool granted) {
        ASSERT_TRUE(
            store_device_setting("grantedPermissions", granted ? Json::array({"Storage"}) : Json::array()));
    }

    day::PhotoScene* photo() { return module<day::PhotoScene>("pelun-photo"); }
    // The day is fixed in the name, so tests that look for the file have to open the screen for 10
    // January 2026.
    std::string file() const { return documents() + "/Images/dphoto-2026-01-10.jpg"; }
    bool file_there() const { return std::filesystem::exists(file()); }

    // The app leaves for the picker and comes back after the given seconds.
    void away(double seconds) { away_for(seconds); }

    // Plays the user's choice in the picker; an empty name stands for cancelling. The message is
    // dropped and only success is returned.
    bool hand_back(const std::string& file) {
        std::string message;
        return answer_photo_picker(file, message);
    }

    // The photo of the day by the library button, with the permission held.
    void pick_photo() {
        // Without the permission the Android library button would bring up the explanation instead
        // of the picker, and the check below would fail.
        grant_storage(true);
        open("pelun-photo", 2026, 1, 10);
        photo()->choose_library();
        ASSERT_TRUE(photo_picker_open());
        ASSERT_TRUE(hand_back(m_source));
        settle();
    }

    std::string m_source;
};

} // namespace

// The shape of the photo is kept in every case: 100 x 400 becomes 384 x 1536, still 1:4. Small
// photos are enlarged as well. A zero width of the photo or a screen without size gives 0 x 0
// instead of a division by zero.
TEST(PhotoSizes, StoredAtTheCanvasHeightOrWidth) {
    struct Case {
        const char* name;
        double w, h;
        int screen_w, screen_h;
        double width, height;
    } cases[] = {
        {"tall photo, canvas-shaped screen", 300, 400, 768, 1024, 768, 1024},
        {"wide photo, canvas-shaped screen", 400, 300, 768, 1024, 768, 576},
        {"square photo, canvas-shaped screen", 500, 500, 1536, 2048, 1024, 1024},
        {"tall photo, long screen", 300, 400, 1080, 2160, 512, 512 * 4.0 / 3},
        {"very tall photo, long screen", 100, 400, 1080, 2160, 384, 1536},
        {"wide photo, long screen", 800, 400, 1080, 2160, 512, 256},
        {"no picture", 0, 400, 1080, 2160, 0, 0},
        {"no screen", 300, 400, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const day::PixelSize s = day::stored_photo_size(c.w, c.h, c.screen_w, c.screen_h);
        EXPECT_NEAR(s.width, c.width, 1e-6);
        EXPECT_NEAR(s.height, c.height, 1e-6);
    }
}

TEST(PhotoSizes, ShownAtTheSmallerCanvasFactor) {
    struct Case {
        double w, h, factor;
    } cases[] = {
        {768, 1024, 1 / 1.2},   {384, 512, 2 / 1.2}, {1536, 1024, 0.5 / 1.2},
        {512, 2048, 0.5 / 1.2}, {0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_NEAR(day::shown_photo_factor(c.w, c.h), c.factor, 1e-9);
    }
}

// The order of the decisions matters. A true lock rule locks whatever the picker flag says.
// Otherwise the screen is kept if no passcode is set or the picker was open, and only the
// remaining case, a passcode without the picker, rebuilds it.
TEST(PhotoResume, TheLockRuleAloneDecidesTheLock) {
    using Step = day::PhotoScene::ResumeStep;
    struct Case {
        const char* name;
        bool rule, passcode;
        int photosuspend;
        Step step;
    } cases[] = {
        {"long absence after the picker", true, true, 1, Step::lock},
        {"long absence without the picker", true, true, 0, Step::lock},
        {"short absence after the picker", false, true, 1, Step::keep},
        {"short absence without the picker", false, true, 0, Step::rebuild},
        {"no passcode, after the picker", false, false, 1, Step::keep},
        {"no passcode", false, false, 0, Step::keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(day::PhotoScene::resume_step(c.rule, c.passcode, c.photosuspend), c.step);
    }
}

TEST_F(PhotoTest, APickedPhotoIsStoredShownAndDeleted) {
    pick_photo();
    ASSERT_EQ(scene(), "pelun-photo");
    ASSERT_TRUE(file_there());
    // No partial file may remain beside the finished photo.
    EXPECT_FALSE(std::filesystem::exists(file() + ".part"));
    std::ifstream stored(file(), std::ios::binary);
    // The three bytes have no terminating zero, so the string below is built with an explicit
    // length.
    char magic[3] = {};
    stored.read(magic, 3);
    EXPECT_EQ(std::string(magic, 3), "\xff\xd8\xff") << "a JPEG file";
    // Stored at the screen's resolution: on the 1080 x 2160 phone a 3:4
    // photo becomes 512 pixels wide.
    double w = 0, h = 0;
    ASSERT_TRUE(image_file_size(file(), w, h));
    // 300 x 400 scaled to a width of 512 gives a height of 400 * 512 / 300 = 682.67; the tolerance
    // of 1 covers the rounding to whole pixels.
    EXPECT_NEAR(w, 512, 1);
    EXPECT_NEAR(h, 683, 1);
    EXPECT_EQ(app::state().photosuspend, 0);
    ASSERT_TRUE(photo()->photo_shown());
    // The width expected below is 512 * 1.5 / 1.2 = 640. The height is the tighter limit because
    // of its rounding to 683, which gives about 639.7, hence the tolerance of 2. The centre has to
    // be (384, 512), the middle of the 768 x 1024 canvas.
    const Bounds b = photo()->photo()->contentBounds();
    // 512 x 683 pixels shown at min(768/512, 1024/683) / 1.2 = 1.249.
    EXPECT_NEAR(b.width() * Display::metrics().xScale(), 512 * 1.5 / 1.2, 2);
    EXPECT_NEAR((b.xMin + b.xMax) / 2, 384, 1);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 512, 1);
    // No second photo while one is shown: the choice is gone.
    ASSERT_EQ(run("expect text \"Photos are not part of the backup.\"\n", "photo.pls"), 0);

    // The photo is deleted without a question, and the screen stays open with the choice back in
    // place.
    photo()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-photo");
    EXPECT_FALSE(file_there());
    EXPECT_FALSE(photo()->photo_shown());

    // The trash control on a day without photo deletes nothing and shows the choice again.
    photo()->trashBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-photo");
    EXPECT_FALSE(photo()->photo_shown());
}

TEST_F(PhotoTest, TheNoticeStaysBelowThePhoto) {
    pick_photo();
    ASSERT_TRUE(photo()->photo_shown());
    ObjectPtr notice;
    // Searches the nested groups as well, since the notice need not be a direct child of the view.
    // It is a std::function so that it can call itself.
    std::function<void(const GroupPtr&)> find = [&](const GroupPtr& g) {
        // Children are counted from 1, so the loop includes numChildren().
        for (int i = 1; i <= g->numChildren(); ++i) {
            ObjectPtr c = g->child(i);
            if (c->name == "notice")
                notice = c;
            else if (c->kind() == DisplayObject::Kind::Group)
                find(std::static_pointer_cast<Group>(c));
        }
    };
    find(photo()->view());
    ASSERT_NE(notice, nullptr);
    // At least 20 canvas units lie between the photo's lower edge and the notice, with half a unit
    // allowed for rounding.
    EXPECT_GE(notice->contentBounds().yMin, photo()->photo()->contentBounds().yMax + 20 - 0.5);
}

TEST_F(PhotoTest, ThePhotoBelongsToTheDeviceNotToTheUser) {
    pick_photo();
    ASSERT_TRUE(file_there());
    // Only the user changes here. The file name holds the day and no user id, so the same photo
    // appears for user 2, while the next day looks for another file.
    core::prefs().actuserid = "2";
    open("pelun-photo", 2026, 1, 10);
    EXPECT_TRUE(photo()->photo_shown());
    open("pelun-photo", 2026, 1, 11);
    EXPECT_FALSE(photo()->photo_shown()) << "another day has no photo";
}

// Android offers only the library, centred at 384. On iOS the camera button stands beside it, so
// the library button moves 120 units to the left, to 264.
TEST_F(PhotoTest, TheChoiceOnEachDevice) {
    struct Case {
        const char* device;
        bool simulator;
        bool camera_button;
        double library_x;
    } cases[] = {
        {"android", false, false, 384},
        {"iphone", false, true, 264},
        {"ipad", false, true, 264},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        use_device(c.device);
        open("pelun-photo", 2026, 1, 10);
        // Declared inside the loop, so a button found on one device cannot count for the next.
        ObjectPtr library, camera;
        for (int i = 1; i <= photo()->view()->numChildren(); ++i) {
            ObjectPtr o = photo()->view()->child(i);
            if (o->name == "library")
                library = o;
            if (o->name == "camera")
                camera = o;
        }
        ASSERT_NE(library, nullptr);
        EXPECT_NEAR(library->x, c.library_x, 0.5);
        EXPECT_EQ(camera != nullptr, c.camera_button);
    }
}

// Two rows carry an owner's answer that must have no effect. With "granted" behind a refused
// explanation, only the refusal can keep the picker shut; with "denied" on iOS, the picker opens
// only if the permission is not consulted.
TEST_F(PhotoTest, TheLibraryWaitsForTheStoragePermissionOnAndroid) {
    struct Case {
        const char* name;
        const char* device;
        bool granted;           // held before the tap
        const char* owner;      // the owner's answer to the system request
        int answer;             // button of the explanation; 0: none shown
        bool picker;            // the library opens
        const char* last_alert; // the alert left open, "" for none
    } cases[] = {
        {"held", "android", true, "granted", 0, true, ""},
        {"asked and granted", "android", false, "granted", 1, true, ""},
        {"asked and refused by the system", "android", false, "denied", 1, false, "Choose Photo"},
        {"refused in the explanation", "android", false, "granted", 2, false, "Choose Photo"},
        {"iOS asks nothing", "iphone", false, "denied", 0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_photo_picker();
        // Alerts left open by the case before would spoil the counts, so the native layer is reset
        // and installed anew for each case.
        native::reset();
        native::install();
        use_device(c.device);
        grant_storage(c.granted);
        // Settles in advance how the simulated system request will be answered.
        ASSERT_TRUE(store_device_setting("permissionAnswers", Json{{"Storage", c.owner}}));
        open("pelun-photo", 2026, 1, 10);
        photo()->choose_library();
        if (c.answer) {
            ASSERT_EQ(native::alerts().size(), 1u);
            EXPECT_EQ(native::alerts()[0].title, "Storage Access");
            EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_storage_ph"));
            ASSERT_TRUE(native::answerAlert(c.answer));
            settle(50);
        }
        EXPECT_EQ(photo_picker_open(), c.picker);
        // The flag spares the screen on the next resume, so it may be set only when the picker
        // really opened.
        EXPECT_EQ(app::state().photosuspend, c.picker ? 1 : 0);
        // Looks at the first character: an empty string is false here and means that no alert may
        // be open.
        if (*c.last_alert) {
            ASSERT_EQ(native::alerts().size(), 1u);
            EXPECT_EQ(native::alerts()[0].title, c.last_alert);
            EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_storage_fail"));
        } else {
            EXPECT_TRUE(native::alerts().empty());
        }
        // The Images folder is there before the picker opens.
        EXPECT_EQ(std::filesystem::is_directory(documents() + "/Images"), c.picker);
        // Removed so that the folder check of the next case cannot be met by a folder from this
        // one.
        std::filesystem::remove_all(documents() + "/Images");
    }
}

TEST_F(PhotoTest, NoSourceGivesTheAlertAndNoFlag) {
    // The second case has a photo library, so only the simulator can be the reason for the alert
    // there.
    struct Case {
        const char* name;
        bool library; // the library button, else the camera
        bool has_library, simulator;
    } cases[] = {
        {"device without photo library", true, false, false},
        {"camera in the simulator", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        native::install();
        use_device("iphone");
        // Has to follow use_device, which sets a whole profile and would overwrite these two
        // fields.
        device().hasPhotoLibrary = c.has_library;
        device().environment = c.simulator ? "simulator" : "device";
        open("pelun-photo", 2026, 1, 10);
        if (c.library)
            photo()->choose_library();
        else
            photo()->take_photo();
        EXPECT_FALSE(photo_picker_open());
        // A flag left at 1 without a picker would make the next short resume keep the screen
        // instead of rebuilding it.
        EXPECT_EQ(app::state().photosuspend, 0);
        ASSERT_EQ(native::alerts().size(), 1u);
        EXPECT_EQ(native::alerts()[0].title, "Choose Photo");
        EXPECT_EQ(native::alerts()[0].message, "No Photo");
        EXPECT_EQ(native::alerts()[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(scene(), "pelun-photo");
    }
}

TEST_F(PhotoTest, TheCameraOfAFreshInstallationStoresTheFirstPhoto) {
    use_device("iphone");
    // The test means nothing if the folder already exists, so it stops here in that case.
    ASSERT_FALSE(std::filesystem::exists(documents() + "/Images"));
    open("pelun-photo", 2026, 1, 10);
    photo()->take_photo();
    ASSERT_TRUE(photo_picker_open());
    // The folder is made when the picker opens, before any picture comes back, so the first photo
    // has a place to go.
    EXPECT_TRUE(std::filesystem::is_directory(documents() + "/Images"));
    ASSERT_TRUE(hand_back(m_source));
    settle();
    EXPECT_TRUE(file_there());
    EXPECT_TRUE(photo()->photo_shown());
}

TEST_F(PhotoTest, ACancelledPickerChangesNothing) {
    grant_storage(true);
    open("pelun-photo", 2026, 1, 10);
    // The build count tells a screen that was left alone from one that was rebuilt with the same
    // content.
    const int builds = photo()->builds();
    photo()->choose_library();
    // The empty name cancels the picker: no file, no rebuild, and the flag stays set because no
    // resume has happened.
    ASSERT_TRUE(hand_back(""));
    settle();
    EXPECT_FALSE(file_there());
    EXPECT_EQ(photo()->builds(), builds);
    EXPECT_EQ(app::state().photosuspend, 1) << "cleared at the next resume or when the screen is left";
    photo()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-chday");
    EXPECT_EQ(app::state().photosuspend, 0);
}

TEST_F(PhotoTest, AnUnreadablePictureLeavesNoFile) {
    grant_storage(true);
    open("pelun-photo", 2026, 1, 10);
    photo()->choose_library();
    const std::string broken = documents() + "/broken.jpg";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the picker hands the file over.
    std::ofstream(broken) << "no picture in here";
    ASSERT_TRUE(hand_back(broken));
    settle();
    EXPECT_FALSE(file_there());
    // The failed conversion must not leave its partial file behind either.
    EXPECT_FALSE(std::filesystem::exists(file() + ".part"));
    EXPECT_EQ(scene(), "pelun-photo");
    EXPECT_FALSE(photo()->photo_shown()) << "the rebuilt screen shows the choice again";
    // And the user is told why.
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_cp_pelun"));
    EXPECT_NE(native::alerts()[0].message.find("could not be read"), std::string::npos);
}

TEST_F(PhotoTest, ResumeAfterThePickerLocksOnlyAfterALongAbsence) {
    // The passcode is needed for both outcomes: without one the screen would be kept, neither
    // locked nor rebuilt.
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    struct Case {
        const char* name;
        bool picker;       // the picker is open when the app leaves
        double seconds;    // how long the app is away
        const char* scene; // the screen after the resume
        bool rebuilt;      // the photo screen was built anew
        bool photo_taken;  // the photo handed back after the resume is stored
    } cases[] = {
        {"picker, short absence", true, 10, "pelun-photo", false, true},
        {"picker, just under the limit", true, 59, "pelun-photo", false, true},
        {"picker, long absence", true, 61, "pelun-getpassword", false, false},
        {"picker, far too long", true, 3600, "pelun-getpassword", false, false},
        {"no picker, short absence", false, 10, "pelun-photo", true, false},
        {"no picker, long absence", false, 61, "pelun-getpassword", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grant_storage(true);
        reset_photo_picker();
        // The cases share one day, so the photo of an earlier case would falsify the file check;
        // removing a missing file does no harm.
        std::filesystem::remove(file());
        open("pelun-photo", 2026, 1, 10);
        ASSERT_EQ(scene(), "pelun-photo");
        const int builds = photo()->builds();
        if (c.picker)
            photo()->choose_library();
        away(c.seconds);
        // Checked before settling, so the flag has to be cleared by the resume itself and not by a
        // later step.
        EXPECT_EQ(app::state().photosuspend, 0) << "every resume clears the flag";
        settle();
        EXPECT_EQ(scene(), c.scene);
        // The build count is read only while the photo screen is the current one; after a lock it
        // has been replaced.
        if (std::string(c.scene) == "pelun-photo") {
            EXPECT_EQ(photo()->builds(), builds + (c.rebuilt ? 1 : 0));
        }
        if (c.picker) {
            // The picker accepts the picture even after the lock, but the photo screen that asked
            // for it is gone, so nothing is stored.
            EXPECT_TRUE(hand_back(m_source));
            settle();
            EXPECT_EQ(file_there(), c.photo_taken);
            EXPECT_EQ(scene(), c.scene) << "nothing is shown over the passcode screen";
        }
        if (std::string(c.scene) == "pelun-getpassword")
            app::director().changeScene("pelun");
        settle();
        // Clears the remembered time of the suspend, so that the absence of one case does not
        // carry over into the next.
        app::state().suspendTime.reset();
    }
}

TEST_F(PhotoTest, ThePickerSparesOneResumeOnly) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    grant_storage(true);
    open("pelun-photo", 2026, 1, 10);
    // Sets the flag that the first resume uses up. That resume keeps the screen, and the count of
    // builds is taken only afterwards.
    photo()->choose_library();
    away(10);
    settle();
    ASSERT_EQ(scene(), "pelun-photo");
    const int builds = photo()->builds();
    // The next short absence without the picker rebuilds the screen ...
    away(10);
    settle();
    EXPECT_EQ(photo()->builds(), builds + 1);
    // ... and a long one shows the passcode screen.
    away(120);
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
}

// The picture comes back before the resume here. It is stored in both cases, even if the passcode
// screen follows, unlike a picture that arrives after the lock.
TEST_F(PhotoTest, APhotoThatArrivesWhileAwayWaitsForTheResume) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    struct Case {
        const char* name;
        double seconds;
        const char* scene;
    } cases[] = {
        {"short absence", 10, "pelun-photo"},
        {"long absence", 90, "pelun-getpassword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grant_storage(true);
        reset_photo_picker();
        std::filesystem::remove(file());
        open("pelun-photo", 2026, 1, 10);
        photo()->choose_library();
        // Suspend and resume are called separately, because the picture has to arrive between
        // them.
        suspend();
        ASSERT_TRUE(hand_back(m_source));
        // The clock is moved on in milliseconds, the cases give seconds.
        Runtime::get().advance(c.seconds * 1000);
        resume();
        settle();
        EXPECT_EQ(scene(), c.scene) << "the screen still heard the resume";
        EXPECT_TRUE(file_there());
        if (std::string(c.scene) == "pelun-photo") {
            EXPECT_TRUE(photo()->photo_shown());
        } else {
            app::director().changeScene("pelun");
        }
        settle();
        app::state().suspendTime.reset();
    }
}

TEST_F(PhotoTest, KeysAndBackLeaveAndClearTheFlag) {
    app::state().androidbackbutton = 1;
    grant_storage(true);
    struct Case {
        const char* way;
        const char* target;
    } cases[] = {{"back control", "pelun-chday"}, {"back", "pelun-chday"}, {"menu", "pelun-prefs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        reset_photo_picker();
        open("pelun-photo", 2026, 1, 10);
        photo()->choose_library();
        // Makes sure that there is a flag to clear; otherwise the last check of the loop would
        // pass on its own.
        ASSERT_EQ(app::state().photosuspend, 1);
        if (std::string(c.way) == "back control") {
            photo()->backBtnRelease();
        } else {
            Event e{"key"};
            e.data["phase"] = "up";
            e.data["keyName"] = c.way;
            // True means that the screen handled the key itself.
            EXPECT_TRUE(Runtime::get().dispatch(e));
        }
        settle();
        EXPECT_EQ(scene(), c.target);
        EXPECT_EQ(app::state().photosuspend, 0);
    }
}

TEST_F(PhotoTest, TheDayScreenShowsThePhotoRowFilled) {
    pick_photo();
    // Opened after the photo is stored, so the day's rows are built with the file in place.
    open("pelun-chday", 2026, 1, 10);
    bool found = false;
    for (const auto& r : chday()->myData())
        if (r.idtask == day::task_photo) {
            found = true;
            EXPECT_EQ(r.subtitle, l10n::lg("lg_d_remtookpilli"));
        }
    // Without this the test would pass if the photo row were missing, since the check in the loop
    // would never run.
    EXPECT_TRUE(found);
}

TEST_F(PhotoTest, ShotsOfBothLooks) {
    for (const char* dev : {"android", "iphone"}) {
        use_device(dev);
        for (const char* theme : {"19", "50"}) {
            set_theme(theme);
            // Removes the photo of the round before, so that the first picture shows the choice
            // and not a photo.
            std::filesystem::remove(file());
            open("pelun-photo", 2026, 1, 10);
            const std::string base = std::string("$OUT/pelun-photo-") + dev + "-" + theme;
            ASSERT_EQ(run("shot " + base + "-choice.png\n", "shot.pls"), 0);
            // Needed for the android rounds, where the library button would otherwise ask for the
            // permission first.
            grant_storage(true);
            reset_photo_picker();
            photo()->choose_library();
            ASSERT_TRUE(hand_back(m_source));
            settle();
            ASSERT_TRUE(photo()->photo_shown());
            ASSERT_EQ(run("shot " + base + "-photo.png\n", "shot.pls"), 0);
        }
    }
}
