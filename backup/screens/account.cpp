/*
 * The backup account's tests and new backup ids (see account.h).
 */
#include "backup/screens/account.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"

#include <openssl/rand.h>

namespace backup::screens {

namespace {

bool is_alnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_address_char(char c) {
    return is_alnum(c) || c == '.' || c == '%' || c == '+' || c == '-';
}

} // namespace

// The test is a scan rather than a regular expression: the library's
// expressions recurse once per character and a long pasted text would
// exhaust the stack.
bool valid_email(std::string_view text) {
    const std::size_t n = text.size();
    for (std::size_t at = 1; at < n; ++at) {
        if (text[at] != '@' || !is_address_char(text[at - 1]))
            continue;
        // After the at sign a run of address characters, holding a dot that
        // is not its first character and is followed by two letters or digits.
        for (std::size_t d = at + 1; d < n && is_address_char(text[d]); ++d) {
            if (d >= at + 2 && text[d] == '.' && d + 2 < n && is_alnum(text[d + 1]) && is_alnum(text[d + 2]))
                return true;
        }
    }
    return false;
}

bool valid_backup_id(std::string_view text) {
    return text.size() >= k_backup_id_min;
}

std::optional<std::string> new_backup_id() {
    // 100 random bits as 20 characters of the base-32 alphabet without the
    // letters that read like digits (i, l, o, u): short enough to read off
    // a field and write down, long enough never to be guessed.
    static const char alphabet[] = "0123456789abcdefghjkmnpqrstvwxyz";
    unsigned char bytes[13];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        core::core_log("backup id: the secure random source failed; no id is proposed");
        return std::nullopt;
    }
    std::string id;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char b : bytes) {
        bits = (bits << 8) | b;
        count += 8;
        while (count >= 5 && id.size() < k_new_backup_id_length) {
            count -= 5;
            id += alphabet[(bits >> count) & 31];
        }
    }
    return id;
}

std::string stored_or_new_backup_id() {
    std::string id = core::db_getvaluepref(0, core::keys::pelbid, "");
    if (id.empty())
        id = new_backup_id().value_or("");
    return id;
}

} // namespace backup::screens
