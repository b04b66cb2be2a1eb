/*
 * The reset screen `pelun-reset`: two resets, each after a confirmation.
 * The preferences reset puts the active user's settings back to the
 * first-start defaults and keeps every entry, every other user and every
 * file; the reset of all data replaces the database by a new one with one
 * "Default User" and removes the photos, the wallpaper and the calendar
 * capture from the folder "Images". Cancel changes nothing.
 *
 * When the database cannot be replaced, the reset of all data stops before
 * it changes anything: the diary stays as it was and the user is told once.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"

#include <memory>
#include <string>

namespace settings {

class ResetScene : public app::Scene {
  public:
    enum class Choice { none, preferences, all_data };

    // A touch that ends on one of the two buttons: the confirmation comes up.
    void ask(Choice choice);
    // The answer of either confirmation alert.
    void onComplete(const platform::Event& event);
    Choice choice() const { return m_choice; }
    void backBtnRelease() override;

    // The message of the failed reset of all data.
    static const char* k_failed_message;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }

  private:
    void reset_preferences();
    void reset_all_data();
    platform::GroupPtr add_button(platform::Group& view, const std::string& text, double y, Choice choice);

    Choice m_choice = Choice::none;
    bool m_all_data_done = false;
};

} // namespace settings
