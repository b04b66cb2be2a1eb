/*
 * The location-data partner managers: X-Mode, Unacast, Cuebiq and Placed,
 * each a small singleton around its SDK that starts once per run and then
 * enables or disables the SDK's collection by the user's consent, and
 * `venpathManager`, the e-mail and location upload through the app's server,
 * which is switched off by a constant in this build.
 */
#pragma once

#include <optional>
#include <string>

namespace ads {

enum class PartnerKind { xmode, unacast, cuebiq, placed };

class LocationSdkManager {
  public:
    explicit LocationSdkManager(PartnerKind kind) : m_kind(kind) {}
    void init();
    void disable();
    void enable();
    // Cuebiq only: written to the log.
    void suspend();
    void resume();

    bool started() const { return m_started; }
    bool plugin() const { return m_plugin; }

  private:
    bool platform_allowed() const;
    PartnerKind m_kind;
    bool m_started = false;
    bool m_plugin = false;
};

LocationSdkManager& xmodeManager();
LocationSdkManager& unacastManager();
LocationSdkManager& cuebiqManager();
LocationSdkManager& placedManager();

// The consent text handed to Cuebiq (the location pop-up's notice).
extern const char* const k_location_legal_text;

namespace venpathManager {
// The upload switch of this build.
inline constexpr bool k_enabled = false;
void sendEmailData(const std::string& email);
void sendLocationData(std::optional<double> latitude, std::optional<double> longitude,
                      std::optional<double> accuracy, std::optional<double> speed = std::nullopt);
// With the switch forced on, for tests of the uploads' form.
void sendEmailDataEnabled(const std::string& email);
void sendLocationDataEnabled(std::optional<double> latitude, std::optional<double> longitude,
                             std::optional<double> accuracy, std::optional<double> speed = std::nullopt);
} // namespace venpathManager

void reset_location_partners();

} // namespace ads
