/*
 * The rename screen `pelun-changesymptomname` of one symptom: the user's
 * own name, or the empty text to get the translated name back.
 */
#pragma once

#include "core/scenes.h"
#include "day/editor_frame.h"
#include "platform/native/textfield.h"

#include <string>

namespace day {

// The rename screen of one symptom: the user's own name, or the empty text
// to get the translated name back.
class ChangeSymptomNameScene : public EditorScene {
  public:
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void confirm();
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override { return "Change Symptom"; }
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.45; }
    std::string parent_scene() const override { return core::scenes::symptoms; }
    bool has_trash() const override { return false; }
    bool rebuilds_on_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    // False when the database refused the name.
    bool store_name(const std::string& name);
    void close_field();
    platform::native::TextFieldPtr m_field;
};

} // namespace day
