/*
 * The sign-up scene `derir-introduction` of the intelligent reminders: the
 * user types a phone number (country code first) and enables the partner
 * service. A successful sign-in opens the reminder settings. The number is
 * handed to the partner service and kept nowhere in the app. Reached only
 * from the introduction pop-up, so never in this build.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/textfield.h"

namespace reminders {

class DerirIntroductionScene : public app::Scene {
  public:
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

    // The enable button and the terms link.
    void enable();
    void open_terms();
    const platform::native::TextFieldPtr& phone_field() const { return m_phone; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::pelun; }
    bool rebuilds_on_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::native::TextFieldPtr m_phone;
};

} // namespace reminders
