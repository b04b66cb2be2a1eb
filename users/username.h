/*
 * The user name editor `pelun-username`: gives a new user her name, or an
 * existing user a new one. The user management opens it with the hand-over
 * value `dummywert`: 0 for a new user, else the id of the user to rename.
 * It is the one place that keeps user names unique: a name is any
 * non-empty text, stored and compared exactly as typed (case, blanks,
 * quotes, emoji and right-to-left text included), and always reaches the
 * database as a bound parameter.
 */
#pragma once

#include "users/userscene.h"

namespace users {

class UserNameScene : public UserScene {
  public:
    // The confirm button.
    void confirm();
    const platform::native::TextFieldPtr& name_field() const { return m_field; }
    // The id being renamed; 0 for a new user.
    long long editing() const { return m_id; }

  protected:
    // Reads the hand-over before the title bar is drawn, which names it.
    void prepare(const platform::Json& params) override;
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return "pelun-usermanagement"; }
    std::string menu_scene() const override { return "pelun-prefs"; }
    bool rebuilds_on_resize() const override { return false; }

  private:
    platform::native::TextFieldPtr m_field;
    long long m_id = 0;
};

} // namespace users
