/*
 * The partner information mail of the older calendars: the coming fertile
 * days and ovulation, the next period days and the mood and symptoms of
 * the last three days, written for the user's partner and handed to the
 * mail composer. Neither calendar has a control that sends it (their
 * partner e-mail button opens the partner e-mail screen); it is kept as
 * the screens' own operation `createPartnereMail`.
 */
#pragma once

#include <string>

namespace legacy {

// The body for today, as plain text.
std::string partner_mail_body();
// A day key written as "05-Mar-2014".
std::string mail_date(const std::string& day_key);
// The symptom list of a stored "!sy!" value: names in id order, each with
// one to three stars for its level and ", ".
std::string symptom_list(const std::string& stored);
// Opens the mail composer with the subject `lg_pn_wzpinfo` and the body.
void createPartnereMail();

} // namespace legacy
