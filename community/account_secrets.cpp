/*
 * The protected form of the account secrets (see account_secrets.h), with
 * OpenSSL's libcrypto.
 */
#include "community/account_secrets.h"

#include "app/state.h"
#include "core/base64.h"
#include "platform/device/credentials.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <map>
#include <memory>
#include <vector>

namespace community {

namespace {

// Encrypts and decrypts short secrets with AES-256-GCM under one random key per credential store.
// Writing goes through key_for_writing, which reuses the key that stored_key finds or makes a new
// one; reading uses stored_key alone and so never creates a key. Both directions share one byte
// layout, nonce then cipher text then tag, and pass the preference key as additional authenticated
// data, so both calls must name the same preference. Failures come back as an empty optional,
// while an empty string is a valid value.
constexpr std::size_t k_key_bytes = 32;
constexpr std::size_t k_nonce_bytes = 12;
constexpr std::size_t k_tag_bytes = 16;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Keys made in a run whose credential store could not be written, by the
// store's path: the values stay readable for the rest of the run, and the
// user signs in again after the next start.
std::map<std::string, std::string>& memory_keys() {
    // Function-local, so the map is built on first use and is shared by the lookup, the fallback
    // write and forget_memory_key.
    static std::map<std::string, std::string> keys;
    return keys;
}

// Finds the key without making one. The in-memory key wins over the store, since it exists only
// after a failed write and values of this run may already be encrypted with it. An entry that is
// no Base64 text or does not decode to exactly 32 bytes counts as no key.
std::optional<std::string> stored_key() {
    platform::CredentialStore store = platform::credentials();
    if (auto it = memory_keys().find(store.path()); it != memory_keys().end())
        return it->second;
    std::optional<std::string> text = store.get(k_account_key_name);
    if (!text)
        return std::nullopt;
    std::optional<std::string> key = core::base64_decode(*text);
    if (!key || key->size() != k_key_bytes)
        return std::nullopt;
    return key;
}

// Makes a key when stored_key finds none, which includes a malformed entry: that entry is then
// overwritten, and values encrypted under an earlier key no longer decrypt.
std::optional<std::string> key_for_writing() {
    if (auto key = stored_key())
        return key;
    std::string key(k_key_bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1)
        return std::nullopt;
    platform::CredentialStore store = platform::credentials();
    if (!store.set(k_account_key_name, core::base64_encode(key))) {
        app::console("community: the account key could not be kept in the credential store; "
                     "the password will be asked for again after the next start");
        // Without this entry the next call would make a different key, and the value about to be
        // written could not be read back even in this run.
        memory_keys()[store.path()] = key;
    }
    return key;
}

const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

bool is_protected_form(std::string_view stored) {
    return stored.rfind(k_protected_prefix, 0) == 0;
}

std::optional<std::string> protect_secret(std::string_view pref_key, const std::string& plain) {
    const std::optional<std::string> key = key_for_writing();
    if (!key)
        return std::nullopt;
    // A fresh nonce for each call: GCM loses its protection when a nonce repeats under the same
    // key, so it must not be cached or derived from the value.
    std::string nonce(k_nonce_bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    std::string out = nonce;
    // GCM does not pad, so the cipher text is as long as the plain text: 10 bytes of plain text
    // give 12 + 10 + 16 = 38 bytes, with the tag at offset 22.
    out.resize(k_nonce_bytes + plain.size() + k_tag_bytes);
    auto* cipher = reinterpret_cast<unsigned char*>(out.data()) + k_nonce_bytes;
    int len = 0;
    const std::string aad(pref_key);
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce set. The update with a null output feeds in the preference key, which is
    // authenticated but not stored, and has to precede the plain text.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(k_nonce_bytes), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), static_cast<int>(aad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, bytes(plain), static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(k_tag_bytes),
                            cipher + plain.size()) != 1)
        return std::nullopt;
    return std::string(k_protected_prefix) + core::base64_encode(out);
}

std::optional<std::string> unprotect_secret(std::string_view pref_key, std::string_view stored) {
    if (!is_protected_form(stored))
        return std::nullopt;
    const std::optional<std::string> raw = core::base64_decode(stored.substr(k_protected_prefix.size()));
    // 28 bytes is the smallest valid form, that of an empty value; the check also keeps the
    // subtraction for the cipher size from wrapping below zero.
    if (!raw || raw->size() < k_nonce_bytes + k_tag_bytes)
        return std::nullopt;
    const std::optional<std::string> key = stored_key();
    if (!key)
        return std::nullopt;
    const std::size_t cipher_size = raw->size() - k_nonce_bytes - k_tag_bytes;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    std::string plain(cipher_size, '\0');
    std::string tag = raw->substr(k_nonce_bytes + cipher_size);
    const std::string aad(pref_key);
    int len = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // Mirrors the encryption steps. The nonce is read from the first 12 bytes of the raw data, and
    // the expected tag must be set before the final call, which compares it. Until then the
    // decrypted bytes are unverified and must not leave this function.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(k_nonce_bytes), nullptr) !=
            1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(*raw)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), static_cast<int>(aad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, bytes(*raw) + k_nonce_bytes, static_cast<int>(cipher_size)) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(k_tag_bytes), tag.data()) != 1)
        return std::nullopt;
    int tail = 0;
    // The tag check: a value of another key, device or preference fails here.
    if (EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) != 1)
        return std::nullopt;
    return plain;
}

void forget_memory_key() {
    memory_keys().clear();
}

} // namespace community
