/*
 * The e-mail address test, written out by hand: a regular expression engine
 * that recurses per character could overflow its stack on a long pasted text.
 */
#include "users/email_check.h"

namespace users {

namespace {

bool alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool address_char(char c) {
    return alnum(c) || c == '.' || c == '%' || c == '+' || c == '-';
}

} // namespace

bool passes_email_test(std::string_view text) {
    const std::size_t n = text.size();
    for (std::size_t at = 1; at < n; ++at) {
        if (text[at] != '@' || !address_char(text[at - 1]))
            continue;
        // One or more address characters, then a point and at least two
        // letters or digits (the rest of the text may follow).
        for (std::size_t dot = at + 2; dot + 2 < n; ++dot) {
            if (!address_char(text[dot - 1]))
                break;
            if (text[dot] == '.' && alnum(text[dot + 1]) && alnum(text[dot + 2]))
                return true;
        }
    }
    return false;
}

} // namespace users
