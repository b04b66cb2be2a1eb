/*
 * The further ad SDK managers, none of which shows an ad in this build:
 * Vungle (switched off), the older Vungle manager through the generic ads
 * library (never loaded), AppLovin and Unity Ads (reached only through the
 * premium rotation, which is off), Appodeal (its build switch is off), the
 * engine's own ad mediation (never started) and Kiip rewards (never
 * started). Each follows the common ad manager rules: inert without its
 * plug-in, acting only once its SDK has reported its start.
 */
#pragma once

#include "platform/runtime/event.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ads {

class VungleManager {
  public:
    VungleManager();
    bool hasLoaded(const std::string& type, int index = 1) const;
    void showInterstitial(int index = 1);
    void showNative(int index = 1);
    void init();
    void newSession();
    void optIn();
    void optOut();
    std::string getPluginVersion() const;

    bool ready() const { return m_vungleReady; }
    bool nativeAllowed() const { return m_nativeAllowed; }
    // The start text handed to the SDK.
    std::string start_text() const;
    std::vector<std::string> interstitialPlacements, nativePlacements;

  private:
    void on_event(const nlohmann::json& event);
    bool switch_on() const;
    bool m_vungleReady = false;
    bool m_nativeAllowed = false;
    std::map<std::string, bool> m_playable;
};

class VungleManagerV4 {
  public:
    bool hasLoaded() const;
    void show(const std::string& type);
    void showInterstitial();
    void init();
    void newSession() {}
    void showNative() {}
};

class ApplovinManager {
  public:
    bool hasLoaded(const std::string& type) const;
    void load(const std::string& type);
    void show(const std::string& type);
    void hide(const std::string& type);
    void hasConsent(bool flag);
    void init();
    void destroy() { m_ready = false; }
    bool ready() const { return m_ready; }

  private:
    void on_event(const nlohmann::json& event);
    bool m_ready = false;
};

class UnityAdsManager {
  public:
    bool hasLoaded(const std::string& type) const;
    void load(const std::string& type);
    void show(const std::string& type);
    void hasConsent(bool flag);
    void init();
    void destroy() { m_ready = false; }
    bool ready() const { return m_ready; }

  private:
    void on_event(const nlohmann::json& event);
    std::string game_id() const;
    bool m_ready = false;
};

class AppodealManager {
  public:
    AppodealManager();
    ~AppodealManager();
    AppodealManager(const AppodealManager&) = delete;
    AppodealManager& operator=(const AppodealManager&) = delete;
    bool hasLoaded(const std::string& type) const;
    void load(const std::string& type);
    void show(const std::string& type);
    void destroy();
    void hide(const std::string& type);
    void init();
    bool ready() const { return m_ready; }
    bool retrying() const;

  private:
    void on_event(const nlohmann::json& event);
    void start_retry();
    bool m_ready = false;
    std::map<std::string, bool> m_pending;
    platform::TimerId m_retry = 0;
};

class EngineAdsManager {
  public:
    void show();
    void hide();
    void hideBanner();
    void showBanner();
    void init();
    bool ready() const { return m_ready; }
    bool bannerWanted() const { return m_bannerWanted; }

  private:
    void on_event(const nlohmann::json& event);
    bool m_ready = false, m_starting = false, m_bannerWanted = false;
};

class KiipManager {
  public:
    void startSession();
    void endSession();
    void showPoptart(const std::string& momentId);
    void saveMoment(const std::string& momentId, double value = 0);
    void init();
    bool isLoaded(const std::string& momentId);
    bool isActive() const { return m_active; }
    // The SDK's answer to a saved moment: a reward, or none.
    void moment_finished(const std::string& momentId, bool reward);

  private:
    bool m_active = false;
    std::map<std::string, bool> m_reward;
};

VungleManager& vungleManager();
ApplovinManager& applovinManager();
UnityAdsManager& unityAdsManager();
AppodealManager& appodealManager();
EngineAdsManager& engineAdsManager();
KiipManager& kiipManager();
VungleManagerV4& vungleManagerV4();

void reset_sdk_managers();

} // namespace ads
