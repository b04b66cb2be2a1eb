/*
 * The privacy settings `pelun-privacy-settings`: the user's data-protection
 * rights. Two requests to the maker, for the information held about the
 * user and for its deletion, are composed as mails and handed to the
 * device's mail program for the user to send; the server configuration
 * decides which of the two buttons exist. The withdrawal of every consent
 * given in the consent pop-ups is always offered: it sets the accepted
 * terms version and the backup and community consents to "0" and goes to
 * the calendar at once, which then asks for the consent again.
 *
 * The settings hub opens the screen and the screen returns there.
 */
#pragma once

#include "core/scenes.h"
#include "users/userscene.h"

#include <string>

namespace users {

class PrivacySettingsScene : public UserScene {
  public:
    enum class Request { data, deletion };

    // The request and deletion buttons: the mail link is handed to the system.
    void send_request(Request kind);
    // The withdrawal button: asks, then withdraws.
    void revoke();

    // The mail body before it is encoded for the link, and the whole link.
    static std::string request_body(Request kind);
    static std::string request_link(Request kind);
    // The link encoding of a body: line breaks as CR LF, then every byte
    // but an ASCII letter, digit or space as "%" and two upper-case hex
    // digits, then every space as "%20".
    static std::string encode_for_link(const std::string& body);
    // The line near the bottom: "AID: ", the advertising id where it may be
    // shown, and "-io" on iOS or "-ad" on Android.
    static std::string id_line();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }

  private:
    void withdraw();
};

} // namespace users
