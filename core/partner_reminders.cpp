/*
 * The partner reminder layer in use, and the not-live layer of this build.
 */
#include "core/partner_reminders.h"

#include "core/shell_link.h"

namespace core {

namespace {

std::unique_ptr<PartnerReminders>& installed() {
    static std::unique_ptr<PartnerReminders> layer = std::make_unique<PartnerRemindersNotLive>();
    return layer;
}

} // namespace

bool PartnerRemindersNotLive::isLoggedIn() {
    return shell_isSimulator();
}

PartnerReminders& derirManager() {
    return *installed();
}

void set_derirManager(std::unique_ptr<PartnerReminders> layer) {
    installed() = layer ? std::move(layer) : std::make_unique<PartnerRemindersNotLive>();
}

} // namespace core
