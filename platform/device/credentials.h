/*
 * The secure credential store (the phone's keychain or keystore): short
 * secrets by name, such as an access token. They live in one file that only
 * the owner may read (mode 0600, in a folder of mode 0700) outside the
 * documents folder, so they never travel with a copy or backup of the
 * documents. By default the store sits beside the documents folder, in
 * "<documents>-keychain/credentials.json".
 */
#pragma once

#include "platform/device/files.h"

#include <optional>
#include <string>

namespace platform {

class CredentialStore {
  public:
    explicit CredentialStore(std::string path) : m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }

    std::optional<std::string> get(const std::string& key) const;
    FileResult set(const std::string& key, const std::string& value);
    // Deleting a missing key is no error.
    FileResult remove(const std::string& key);

  private:
    std::string m_path;
};

// The store beside the current documents folder.
std::string default_credentials_path();
CredentialStore credentials();

} // namespace platform
