/*
 * What the theme screens share: the hand-over values between the theme
 * list, the upload form, the gallery, the colour parts and the colour
 * picker (those that the calendar reads as well live in the app shell's
 * run-time state: `themespart`, `dothemescreenshot`, `showpreview`,
 * `showpreviewoldtheme`), the individual theme's stored colours, the
 * calendar preview that the two colour screens start, the way those two
 * screens hear the system, and the address rules of the app's theme pages.
 */
#pragma once

#include "app/scene.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace settings {

// The individual theme's number.
inline constexpr const char* k_individual_theme = "18";
// Its wallpaper, one per device, and the capture of the calendar that the
// upload sends.
inline constexpr const char* k_wallpaper_file = "Images/dphoto-wallpaper.jpg";
inline constexpr const char* k_screenshot_file = "Images/screenshot.jpg";

struct ThemeScreens {
    // The colour part that the colour picker edits, "1" to "10".
    std::string colorpart = "1";
    // The theme that was active when the upload form handed over.
    std::string remembertheme;
    // The query of the upload form's tagged link, as the upload sends it on.
    std::string themeuploadreststring;
    // The gallery download: "0" pending, "1" done, "-1" failed.
    std::string gotnet_themes = "0";
};
ThemeScreens& theme_screens();

// The key of colour part n ("!ic4!").
std::string colour_key(const std::string& part);
// The active user's stored colour of part n (1 to 10), or its start value.
std::string individual_colour(int part);

// Shows the calendar in the individual theme until the next touch; mode "1"
// returns to the colour parts, "2" to the colour picker. The screen removes
// itself first, and the calendar opens after 10 ms.
void start_theme_preview(app::Scene& screen, const std::string& mode);

// The two colour screens of the individual theme, the colour parts and the
// colour picker, hear the system alike: a suspend runs the app's exit work;
// a resume that the photo library caused keeps the screen as it is, one
// that the passcode lock takes over gives way to the lock screen, and with
// a passcode set the screen is built anew under its scene name `self`.
class ColourScreen : public app::Scene {
  public:
    void onSystemEvent(const platform::Event& event) override;

  protected:
    explicit ColourScreen(std::string self) : m_self(std::move(self)) {}

  private:
    std::string m_self;
};

// The eye button that the two colour screens put at the right of the title
// bar; a touch on it runs on_touch as soon as it begins.
void add_preview_button(platform::Group& view, std::function<void()> on_touch);

// Makes the active user's theme the given one: the mirror, the stored
// preference and the colour globals.
void set_active_theme(const std::string& theme);

// The app's own theme page, where tagged links are listened to: a page of
// the app's server below "/themes/", over https (plain http only when the
// server is a loopback address, as in a test set-up).
bool is_app_theme_page(std::string_view url);

// The upload form's query passed on with every parameter in its order, each
// name and value decoded once and percent-encoded again, so that nothing in
// it can reach the request line as anything but one parameter's text; a
// piece without a name ("&&", "=x") carries nothing and is dropped.
std::string upload_query(std::string_view query);

// True for a theme id of the gallery: one to eighteen decimal digits.
bool is_theme_id(std::string_view id);

} // namespace settings
