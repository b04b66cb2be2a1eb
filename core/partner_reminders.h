/*
 * The partner reminder service layer `derirManager` as the reminder planner
 * sees it. In this build the partner service is never switched live: the
 * layer installed by default answers `getIsLive` with false, so the planner
 * keeps every reminder in the local plan. The partner screens install the
 * full layer through set_derirManager once it exists.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace core {

// The parameters of a partner reminder: the days left until the event.
struct PartnerReminderParams {
    int daysUntilEvent = 0;
};

class PartnerReminders {
  public:
    virtual ~PartnerReminders() = default;
    // True when the partner reminder service is switched live.
    virtual bool getIsLive() = 0;
    // The partner SDK's signed-in state.
    virtual bool isLoggedIn() = 0;
    // kind "period", "ovulation" or "pill".
    virtual void cancelReminder(const std::string& kind) = 0;
    virtual void setReminder(const std::string& kind, std::optional<PartnerReminderParams> params) = 0;
};

// The layer of this build: not live; signed in only in the simulator (the
// partner SDK is not loaded anywhere else); cancelling and setting do nothing.
class PartnerRemindersNotLive final : public PartnerReminders {
  public:
    bool getIsLive() override { return false; }
    bool isLoggedIn() override;
    void cancelReminder(const std::string&) override {}
    void setReminder(const std::string&, std::optional<PartnerReminderParams>) override {}
};

// The layer in use (the not-live one unless another was installed).
PartnerReminders& derirManager();
// Installs a layer; null puts the not-live one back.
void set_derirManager(std::unique_ptr<PartnerReminders> layer);

} // namespace core
