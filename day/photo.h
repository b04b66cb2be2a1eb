/*
 * The day photo `pelun-photo`: one photo for the shown day, picked from the
 * device's photo library or, where the device offers a camera button, taken
 * with the camera. It is kept as the JPEG file "Images/dphoto-<day>.jpg" in
 * the documents folder; the file alone is the state (no database row, no
 * user id, not in the backup). The screen shows the photo with the trash
 * control that deletes it, or the choice of library and camera while the day
 * has none, and is built anew after every change of the file.
 *
 * Opening the picker hands the screen to the system, which suspends and
 * resumes the app. The shared flag `photosuspend` marks that one pending
 * result: the resume it causes keeps the screen, so the photo can arrive.
 * The passcode lock still comes first when the app was away long enough for
 * the lock rule; the photo that arrives behind the lock is dropped.
 */
#pragma once

#include "day/editor_frame.h"
#include "platform/device/photos.h"

#include <memory>
#include <string>

namespace day {

// The photo file of a day key, relative to the documents folder.
std::string dayphoto_file(const std::string& day);

// The size in screen pixels at which a picked photo of w x h pixels is
// stored on a screen of the given pixel size: the canvas's height or width
// with the aspect ratio kept.
struct PixelSize {
    double width = 0, height = 0;
};
PixelSize stored_photo_size(double w, double h, int screen_w, int screen_h);
// The factor (of its own pixel size, in screen pixels) at which a stored
// photo of w x h pixels is shown: the smaller of 768 / w and 1024 / h,
// divided by 1.2.
double shown_photo_factor(double w, double h);

class PhotoScene : public EditorScene {
  public:
    // What a resume does.
    enum class ResumeStep {
        lock,    // the passcode screen at once
        rebuild, // the screen anew (a passcode is set, or a photo came while away)
        keep,    // nothing: the pending picker result may still arrive
    };
    // The lock follows the passcode rule alone: the picker's flag does not
    // hold the lock back after a long absence. The flag only spares the
    // rebuild, which would drop the pending result.
    static ResumeStep resume_step(bool lock_rule, bool passcode_set, int photosuspend);

    bool photo_shown() const { return m_photo != nullptr; }
    const platform::ImagePtr& photo() const { return m_photo; }
    // The file of the shown day.
    std::string photo_file() const { return dayphoto_file(fordate()); }

    // The two buttons of the choice.
    void choose_library();
    void take_photo();
    void trashBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

    // True while a picker opened by this screen may still hand its photo here.
    bool result_pending() const { return m_pending != 0; }

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    void on_remove(app::RemoveReason reason) override;

  private:
    void show_photo(platform::Group& view);
    void show_choice(platform::Group& view);
    void show_notice(platform::Group& view);
    platform::ObjectPtr add_button(platform::Group& view, const std::string& classic, const std::string& flat,
                                   double x, double y, std::function<void()> action);
    void open_library();
    void open_picker(platform::PhotoSource source);
    void photo_arrived(const platform::Event& event);
    // Renders the picked photo at the stored size and writes the day's file.
    bool save_photo(const std::string& picked, double w, double h);

    platform::ImagePtr m_photo;
    platform::TextPtr m_notice;
    // The number of the picker whose answer the screen waits for (0: none);
    // an answer of an earlier picker, or one that comes behind the lock, is
    // not taken.
    int m_pending = 0;
    int m_pickers = 0;
    // Between a suspend the screen heard and the next resume.
    bool m_away = false;
    // A photo was saved while the app was away: the resume shows it.
    bool m_saved_while_away = false;
};

} // namespace day
