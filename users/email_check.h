/*
 * The e-mail address test of the passcode screens: whether a typed text
 * holds, anywhere in it, an address of the form name@domain.tld, where name
 * and domain are runs of ASCII letters, digits, ".", "%", "+" and "-" and
 * tld is two to four ASCII letters or digits. Text before and after the
 * address is allowed; the whole text, untrimmed, is what the screens store.
 */
#pragma once

#include <string_view>

namespace users {

bool passes_email_test(std::string_view text);

} // namespace users
