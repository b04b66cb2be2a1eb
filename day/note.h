/*
 * The note editor `pelun-note`: the free-text note of the day in a
 * multi-line text box, stored when the editor is left and deleted when it
 * is left empty. It stores nothing on opening.
 */
#pragma once

#include "day/editor_frame.h"
#include "platform/native/textfield.h"

#include <string>

namespace day {

// The free-text note of the day in a multi-line text box; stored whenever
// the editor is left, deleted when it is left empty.
class NoteScene : public EditorScene {
  public:
    // False when the database refused the write.
    bool updatewert(const std::string& text);
    void trashBtnRelease() override;
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;
    const platform::native::TextFieldPtr& box() const { return m_box; }

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.78; }
    void on_remove(app::RemoveReason reason) override;
    bool rebuilds_on_resize() const override { return false; }

  private:
    void onComplete(const platform::Event& event);
    void close_box();
    platform::native::TextFieldPtr m_box;
};

} // namespace day
