/*
 * The hidden screen `pelun-settestadstring` of the test-ads mode: it edits
 * the device-wide test ad string "!tadstr!", the text that stands in for
 * the server's ad configuration while the mode is on. The string is stored
 * as typed; it takes effect at the next start. The texts are fixed English
 * texts and there is one look for every theme.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/textfield.h"

#include <string>

namespace settings {

class SetTestAdStringScene : public app::Scene {
  public:
    // What the field shows when nothing is stored.
    static constexpr const char* k_default = "0*90*10*2880*0*1*aa*bb";

    const platform::native::TextFieldPtr& field() const { return m_field; }
    // A touch that ends on the button: stores and leaves, or asks again.
    void set_pressed();
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool rebuilds_on_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::native::TextFieldPtr m_field;
};

} // namespace settings
