/*
 * The theme upload (`dothemeupload`): sends the active user's individual
 * theme to the app's server as a new shared theme. First the theme request
 * (POST "/themes/_upload_theme.php" with the ten colours as headers); when
 * its answer holds "OK!" and "#sqlid:" and the server's number of the new
 * theme, the calendar capture and the wallpaper follow, each as a PUT of its
 * file, both at once. The first picture that arrives well ends the wait with
 * the server's message; the capture is deleted once the server has taken it.
 *
 * The upload belongs to no screen: its answers reach only the activity
 * indicator, an alert and the capture file, so it runs on after the theme
 * list that started it is gone. Whatever the server answers, the activity
 * indicator goes off.
 */
#pragma once

#include <string>
#include <string_view>

namespace settings {

// What an answer of the theme request says.
struct ThemeUploadAnswer {
    bool ok = false;     // "OK!", "#sqlid:" and a number after it
    std::string message; // the text before "#sqlid:"
    std::string id;      // the server's number of the new theme
};
ThemeUploadAnswer read_theme_upload_answer(std::string_view body);

// Starts the upload with the query that the upload form handed over.
void dothemeupload();

} // namespace settings
