/*
 * How the statistics leave the app by mail: the history list and the cycle
 * history as plain text, the two charts as a JPEG picture of the chart
 * attached to a short text. The phone builds hand the message to the mail
 * composer with no recipient; the desktop build opens a mailto address
 * instead, with the text encoded into it (the charts offer no mail there).
 */
#pragma once

#include "platform/display/display.h"

#include <string>

namespace stats {

// The body of a mailto address: every line feed becomes carriage return and
// line feed, then every byte that is not an ASCII letter, digit or space
// becomes "%" and two upper-case hexadecimal digits, then every space "%20".
std::string url_encode(const std::string& text);

// Opens the mail composer with the text as plain body, or in the desktop
// build the mailto address made of the prefix and the encoded text.
void mail_text(const std::string& subject, const std::string& body, const std::string& mailto_prefix);

// Captures the screen area (content units) and saves it as a JPEG file of
// that name in the documents folder; false when it could not be saved.
bool capture_jpeg(const platform::Bounds& area, const std::string& file_name);

// Opens the mail composer with the text as plain body and the JPEG file of
// the documents folder attached as a picture.
void mail_picture(const std::string& subject, const std::string& body, const std::string& file_name);

} // namespace stats
