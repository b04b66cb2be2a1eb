/*
 * The user name editor `pelun-username`: gives a new user her name, or an
 * existing user a new one. The user management opens it with the change
 * that open_username makes: its params carry 0 for a new user, else the id
 * of the user to rename.
 * It is the one place that keeps user names unique: a name is any
 * non-empty text, stored and compared exactly as typed (case, blanks,
 * quotes, emoji and right-to-left text included), and always reaches the
 * database as a bound parameter.
 */
#pragma once

#include "core/scenes.h"
#include "users/userscene.h"

namespace users {

// The change that opens the name editor: for a new user (0) or to rename
// the user with that id.
app::SceneChange open_username(long long id);

class UserNameScene : public UserScene {
  public:
    // The confirm button.
    void confirm();
    const platform::native::TextFieldPtr& name_field() const { return m_field; }
    // The id being renamed; 0 for a new user.
    long long editing() const { return m_id; }

  protected:
    // Reads the id from the change's params before the title bar is drawn,
    // which names it; a rebuild of the same editor, which passes none,
    // keeps it.
    void prepare(const platform::Json& params) override;
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::usermanagement; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool rebuilds_on_resize() const override { return false; }

  private:
    platform::native::TextFieldPtr m_field;
    long long m_id = 0;
};

} // namespace users
