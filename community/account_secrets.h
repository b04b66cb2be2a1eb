/*
 * The protected form of the community password and sign-in token in the
 * preferences. A value is encrypted with AES-256-GCM under a key of this
 * installation that the platform's secure credential store holds (outside
 * the documents folder, so that it travels with no copy or backup), and
 * bound to its preference key, so that one protected value cannot stand in
 * for another. The stored text is "p1:" and the Base64 text of the 12-byte
 * nonce, the cipher text and the 16-byte tag; the colon is no Base64
 * character, so a protected value is always told apart from the plain
 * Base64 form that older versions stored.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace community {

inline constexpr std::string_view k_protected_prefix = "p1:";
// The name of the installation's key in the credential store.
inline constexpr const char* k_account_key_name = "communityAccountKey";

// The protected form of a value for a preference key; nothing when no key
// could be made or the cipher failed.
std::optional<std::string> protect_secret(std::string_view pref_key, const std::string& plain);
// The value of a protected form; nothing when it is no protected form, or
// when it does not decrypt with this installation's key (a value restored
// from another device, a damaged value).
std::optional<std::string> unprotect_secret(std::string_view pref_key, std::string_view stored);
bool is_protected_form(std::string_view stored);

// Forgets the key kept in memory for a store that could not be written
// (a new run, in tests).
void forget_memory_key();

} // namespace community
