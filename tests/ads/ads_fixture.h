/*
 * The fixture of the ad tests: a temporary documents folder with a real
 * database, the virtual clock at a fixed time, an Android phone, the ad
 * state, the SDK stand-ins and the display at their start values, and a
 * consent version of 1 from the server configuration.
 */
#pragma once

#include "ads/ads.h"
#include "ads/reset.h"
#include "core/db.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/ads_sdk.h"
#include "platform/sdk/crash_reporters.h"
#include "platform/sdk/partners_sdk.h"
#include "support/core_fixture.h"
#include "support/host_stubs.h"

#include <optional>
#include <string>

namespace testsupport {

inline constexpr double k_test_epoch = 1768467600; // 2026-01-15 10:00 Berlin

class AdsFixture : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        use_virtual_clock(k_test_epoch);
        open_database();
        platform::set_device(*platform::find_profile("android"));
        ads::reset_for_tests();
        platform::reset_for_tests();
        ad_host().install();
        auto& host = ad_host().on;
        host.consent_version = [this] { return consent_version; };
        host.current_scene = [this] { return scene; };
        host.termsPopupVisible = [this] { return terms_visible; };
        host.termsPopupBackupCommunityVisible = [this] { return backup_terms_visible; };
        host.breadcrumb = [this](const std::string& text) { crumbs.push_back(text); };
    }
    void TearDown() override {
        platform::network::cancel_all();
        ads::reset_for_tests();
        platform::reset_for_tests();
        CoreFixture::TearDown();
    }
    void advance(double ms) { platform::Runtime::get().advance(ms); }

    std::optional<double> consent_version = 1;
    std::string scene = "pelun";
    bool terms_visible = false;
    bool backup_terms_visible = false;
    std::vector<std::string> crumbs;
};

} // namespace testsupport
