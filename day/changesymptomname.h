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

// The change that opens the rename screen on the symptom with that id (from
// 1 on) and its shown name; the screen reads both from the change's params.
app::SceneChange open_changesymptomname(int id, const std::string& name);

// The rename screen of one symptom: the user's own name, or the empty text
// to get the translated name back.
class ChangeSymptomNameScene : public EditorScene {
  public:
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void confirm();
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    // Takes the symptom's id and shown name from the change that opens the
    // screen; a rebuild of the same screen, which passes none, keeps them.
    void prepare(const platform::Json& params) override;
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
    int m_id = 0;
    std::string m_name;
};

} // namespace day
