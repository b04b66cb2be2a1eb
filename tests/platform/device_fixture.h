/*
 * A small fixture for the device-service tests: a fresh temporary folder
 * holding the documents and temporary folders, a virtual clock, a device
 * profile, and helpers to write the device settings file and to read files.
 */
#pragma once

#include "platform/device/files.h"
#include "platform/device/notifications.h"
#include "platform/device/permissions.h"
#include "platform/device/photos.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace device_test {

namespace fs = std::filesystem;
using platform::Json;

// 2024-03-30 12:00:00 UTC, the day before Europe's clocks go forward.
constexpr double k_start_epoch = 1711800000;

// Gives each test an empty folder of its own and a clock that stands still until advance moves it,
// so answers that a service gives later come just when a test asks for them. A test usually picks
// a profile, writes the settings file and then calls the service.
class DeviceFixture : public ::testing::Test {
  protected:
    // The order matters: the current folders are saved before set_folders replaces them, and
    // docs() works only once m_root is set.
    void SetUp() override {
        m_folder = std::make_unique<testsupport::TempFolder>("pelun-device-test");
        m_root = m_folder->path();
        m_saved_folders = platform::folders();
        platform::set_folders(PELUN_RESOURCE_DIR, docs().string(), (m_root / "tmp").string());
        platform::Runtime::get().reset(std::make_unique<platform::VirtualClock>(k_start_epoch));
        use_profile("android");
        platform::set_interface_language("");
        platform::reset_for_tests();
    }
    // Services are reset while the test's folders still stand; the saved folders are then assigned
    // directly, without set_folders, which would create folders and set modes.
    void TearDown() override {
        platform::reset_for_tests();
        platform::set_interface_language("");
        platform::set_device(*platform::find_profile("android"));
        platform::Runtime::get().reset(std::make_unique<platform::VirtualClock>(k_start_epoch));
        platform::folders() = m_saved_folders;
        m_folder.reset();
    }

    fs::path root() const { return m_root; }
    fs::path docs() const { return m_root / "docs"; }

    // The name must be a known profile, as the pointer found is dereferenced. The reference
    // returned lets a test change one field of the current device.
    static platform::DeviceProfile& use_profile(const std::string& name) {
        platform::set_device(*platform::find_profile(name));
        return platform::device();
    }

    // Replaces the whole file, so nothing from an earlier case remains.
    void write_settings(const Json& j) {
        std::ofstream(docs() / platform::k_device_settings_file) << j.dump();
    }

    // A missing file reads as an empty string.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static void advance(double ms) { platform::Runtime::get().advance(ms); }

  private:
    std::unique_ptr<testsupport::TempFolder> m_folder;
    fs::path m_root;
    platform::Folders m_saved_folders;
};

} // namespace device_test
