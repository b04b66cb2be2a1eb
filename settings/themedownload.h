/*
 * The download of a shared theme from the gallery into the individual
 * theme: the theme text from "/themes/_download_theme.php?themeid=...", then
 * its wallpaper "/themes/images/theme_<id>.jpg".
 *
 * A download changes the user's theme only once it is whole and sound: the
 * theme text must be a theme (a "data" element, every colour given as eight
 * hexadecimal digits, a theme id of digits only), and the wallpaper is
 * fetched, limited in size, into a file of its own and read back as a JPEG
 * picture before anything is stored. Only then are the colours stored and
 * the wallpaper put in place of the old one; a theme that has no wallpaper
 * on the server (status 404) takes the old one away, as the shared theme
 * has none. Any failure on the way leaves the stored colours, the wallpaper
 * and the start colours as they were.
 *
 * The download belongs to no screen: it ends (`gotnet_themes` "1" or "-1")
 * also after the gallery has gone, so a theme that arrives late is still
 * stored; only the gallery, while it watches, makes the theme active.
 */
#pragma once

#include <string>
#include <string_view>

namespace settings {

// The largest answers taken: a theme text, and a wallpaper picture.
inline constexpr std::size_t k_theme_text_limit = 64u << 10;
inline constexpr std::size_t k_wallpaper_limit = 8u << 20;
// The file the wallpaper is fetched into before it is checked.
inline constexpr const char* k_wallpaper_download_file = "Images/dphoto-wallpaper-download.jpg";

// The theme id that a theme text names, when the text is a theme fit to be
// stored: its "data" element present, every colour element that has a value
// eight hexadecimal digits and the id digits only. A text without an id
// keeps the id of the last download (fallback_id). Nothing otherwise.
struct ThemeCheck {
    bool ok = false;
    std::string id;
    std::string why; // for the log, when not ok
};
ThemeCheck check_theme_text(std::string_view text, const std::string& fallback_id);

// Starts the download of the theme with that id (digits only; any other id
// fails at once). Sets `gotnet_themes` "0" now and "1" or "-1" when it ends.
// False when a download is already under way; nothing is started then.
bool download_theme(const std::string& id);

// True while a download is under way.
bool theme_download_running();

} // namespace settings
