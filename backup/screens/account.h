/*
 * The backup account on the app's server as the backup screens handle it:
 * the e-mail address test, the backup id's rule and the new backup ids that
 * the screens propose.
 *
 * The account is kept in the device-wide preferences "!pelbem!" (the
 * address, as typed) and "!pelbid!" (the backup id). Together they name the
 * user's backups on the server, so the id is as good as a password: a new
 * one comes from the system's secure random source, never from a guessable
 * generator.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace backup::screens {

// The shortest backup id the screens accept, in bytes.
inline constexpr std::size_t k_backup_id_min = 16;

// True when the text holds, anywhere in it, one or more of the characters
// A-Z a-z 0-9 . % + -, an at sign, one or more of them again, a dot and two
// to four ASCII letters or digits. The whole text is then the address.
bool valid_email(std::string_view text);

// True when the text has at least k_backup_id_min bytes.
bool valid_backup_id(std::string_view text);

// The length of a new backup id.
inline constexpr std::size_t k_new_backup_id_length = 20;

// A new backup id: 20 characters of a base-32 alphabet (100 bits) from the
// system's secure random source. Nothing when that source fails: the
// screens then propose no id rather than a weak one.
std::optional<std::string> new_backup_id();

// The stored backup id, or a new one when none is stored (not stored here;
// "" when the random source failed).
std::string stored_or_new_backup_id();

} // namespace backup::screens
