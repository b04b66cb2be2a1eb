/*
 * The mail composer. A phone opens its mail program with the message filled
 * in for the user to send. Here the message is written as a complete
 * RFC 5322 file (".eml") into the folder "Outbox" of the documents folder,
 * which any mail program opens; it carries "X-Unsent: 1" so that mail
 * programs that know the header open it as a draft ready to send.
 *
 * Messages with attachments are MIME multipart/mixed with each attachment
 * in base64; the body is UTF-8 text in quoted-printable. Lines end in CRLF,
 * header fields with non-ASCII text are encoded by RFC 2047, and CR or LF
 * inside a header value are replaced by blanks so that no value can add
 * header fields of its own.
 */
#pragma once

#include "platform/display/display.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::native {

struct MailAttachment {
    std::string filename; // relative to baseDir, such as "Images/photo.jpg"
    Folder baseDir = Folder::Documents;
    std::string type = "application/octet-stream";
};

struct MailOptions {
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::string subject;
    std::string body;
    bool isBodyHtml = false;
    std::vector<MailAttachment> attachments;
};

// native.canShowPopup: "mail" is always available (the outbox is a folder);
// every other pop-up name is not.
bool canShowPopup(const std::string& name);
// native.showPopup("mail", options): writes the message. False when it could
// not be written. An attachment whose file is missing is left out, with a
// line on standard error, as a mail program would refuse only that file.
bool showMailPopup(const MailOptions& options);
// native.showPopup under its own name: "mail" writes the message as above;
// every other name shows nothing and gives false.
bool showPopup(const std::string& name, const MailOptions& options);

// A mail link ("mailto:" addresses, then "?" and the fields subject, body,
// cc and to joined by "&", each percent-encoded) read as the message it asks
// for; nothing when the text is not a mail link. The headless app hands
// such a link to the outbox as the phone hands it to its mail program.
std::optional<MailOptions> mail_from_link(const std::string& url);

// The sender written into From (the user's own address is not known here).
std::string& mail_sender();

struct MailRecord {
    std::string file; // full path of the .eml file
    std::string to;
    std::string subject;
    std::vector<std::string> attachments; // file names as attached
};
// The messages in the outbox, oldest first (also those of earlier runs).
std::vector<MailRecord> outbox();

// Building blocks, exposed for tests.
std::string base64_encode(const std::string& bytes);
std::string encode_header_text(const std::string& utf8); // RFC 2047 when needed
std::string quoted_printable(const std::string& text);   // CRLF line ends
std::string compose_message(const MailOptions& options, double epoch_seconds, std::string& error);

} // namespace platform::native
