/*
 * The intercourse entry editor `pelun-multisex-edit`: one entry's comment
 * and its protected and orgasm switches, written only by the save button.
 */
#pragma once

#include "day/editor_frame.h"
#include "platform/native/textfield.h"

#include <string>

namespace day {

// The change that opens the editor on the intercourse entry with that id
// (0: none); `is_new` while that entry was just created empty, so that going
// back drops it. The editor reads both from the change's params.
app::SceneChange open_multisex_edit(long long id, bool is_new = false);

// One intercourse entry: a comment and the protected and orgasm switches,
// written only by the save button. Going back drops an entry that was made
// empty for this visit.
class MultisexEditScene : public EditorScene {
  public:
    const std::string& protected_value() const { return m_protected; }
    const std::string& orgasm_value() const { return m_orgasm; }
    const platform::native::TextFieldPtr& field() const { return m_field; }
    // The id of the entry being edited ("0" for none).
    const std::string& entry_id() const { return m_id; }
    // True while the entry was just created empty for this visit.
    bool is_new() const { return m_new; }
    void toggle_protected();
    void toggle_orgasm();
    void save();
    void backBtnRelease() override;
    void trashBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;

  protected:
    // Takes the entry's id, and whether it was just created, from the change
    // that opens the editor; a rebuild of the same editor, which passes
    // none, keeps them.
    void prepare(const platform::Json& params) override;
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1.13; }
    bool rebuilds_on_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    // Leaves to the list while the day holds an entry of the user, else to
    // the calendar.
    void leave_to_target();
    void paint_switches();

    std::string m_id = "0";
    bool m_new = false;
    std::string m_protected = "0", m_orgasm = "0";
    platform::native::TextFieldPtr m_field;
    platform::ImagePtr m_switch_protected, m_switch_orgasm;
    platform::Group* m_view = nullptr;
};

} // namespace day
