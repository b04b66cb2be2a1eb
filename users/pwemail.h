/*
 * The recovery address screen `pelun-pwemail`: sets the address "!empw!"
 * to which the lock screen has a forgotten passcode mailed, on its own,
 * without touching the passcode or the fingerprint switch. No screen opens
 * it; it is reached by its scene name (a news link, say) and returns to the
 * settings hub. It looks the same in every theme: the theme's bar and back
 * pictures. Leaving it with the address field empty reminds the user that
 * no passcode could be recovered.
 */
#pragma once

#include "core/scenes.h"
#include "users/userscene.h"

namespace users {

class PwEmailScene : public UserScene {
  public:
    void save();
    void backBtnRelease() override;

    const platform::native::TextFieldPtr& email_field() const { return m_email; }
    const platform::native::TextFieldPtr& repeat_field() const { return m_repeat; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool rebuilds_on_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::native::TextFieldPtr m_email, m_repeat;
};

} // namespace users
