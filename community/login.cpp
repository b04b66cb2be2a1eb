/*
 * The sign-in screen (see login.h).
 */
#include "community/login.h"

#include "ads/banner.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "community/hooks.h"
#include "community/loginmanager.h"
#include "community/look.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/newsletter.h"
#include "core/passcode.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/kit.h"

#include <algorithm>
#include <regex>

namespace community {

using namespace platform;

namespace {

// Runs one form that serves both signing in and registering: switching the mode shows or hides
// fields, renames the buttons and lays everything out again. A press on the upper button checks
// the typed text locally, stores the account and hands a request to loginManager, which does the
// talking to the server. Results return through callbacks tied to the life of the screen. The
// native fields do not belong to the view group, so the ways of taking the screen down, and a
// rebuild too, go through remove_fields().
bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Looks at ASCII only and needs one of each kind: "abc1" passes, while "abcd", "1234" and an empty
// text fail.
bool has_digit_and_letter(std::string_view text) {
    bool digit = false, letter = false;
    for (char c : text) {
        digit = digit || (c >= '0' && c <= '9');
        letter = letter || is_ascii_letter(c);
    }
    return digit && letter;
}

// An empty stored entry counts as no passcode. onSystemEvent() asks this to decide whether suspend
// and resume must take the screen away.
bool passcode_set() {
    return !core::db_getvaluepref(0, core::keys::pw, "").empty();
}

// Without a connection nothing is sent (the test answers yes in this build).
bool online() {
    if (core::hasInternet())
        return true;
    native::showAlert(l10n::lg("lg_chat_network2"), l10n::lg("lg_pwr_network"), {l10n::lg("lg_ok")});
    return false;
}

// A registration subscribes the account's address to the newsletter. The
// address and the flag are stored only once the server took it: until then
// the subscription in force stays as it was.
void subscribe_after_registration(const std::string& email) {
    // An address that is already subscribed is not uploaded again. The comparison is exact; the
    // address arrives here in lower case from send_registration().
    const app::RunState& s = app::state();
    if (!s.subscriptionEmail.empty() && s.subscriptionEmail == email)
        return;
    // The answer can arrive after the screen has gone, since the caller leaves for the calendar
    // right away. The callback therefore holds its own copy of the address, fetches the state
    // afresh and touches nothing of the screen.
    core::uploadSubscriptionEmail(email, [email] {
        app::RunState& st = app::state();
        st.subscriptionEmail = email;
        if (!core::db_insertpref(0, core::keys::subsc, email))
            core::tell_not_saved();
        st.isSubscribed = true;
        if (!core::db_insertpref(0, core::keys::issubsc, "1"))
            core::tell_not_saved();
    });
}

} // namespace

bool passes_community_email_test(std::string_view text) {
    static const std::regex pattern("[A-Za-z0-9.%+\\-]+@[A-Za-z0-9.%+\\-]+\\.[A-Za-z0-9]{2,4}");
    return std::regex_search(text.begin(), text.end(), pattern);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string LoginScene::title() const {
    return l10n::lg("lg_pw_login");
}

// Needs m_field_h, so build() computes that first. The position given here is provisional:
// layout() sets the final x and y.
native::TextFieldPtr LoginScene::add_field(const std::string& placeholder, bool secure) {
    const double w = ui::visible_width() * 0.8;
    native::TextFieldPtr field =
        native::newTextField(ui::min_vis_x() + ui::visible_width() * 0.1, 0, w, m_field_h);
    field->placeholder = placeholder;
    field->isSecure = secure;
    field->fontSize = (app::state().whatdevice == "iPad" ? 48 : 44) * text_factor();
    field->font = app::state().systemFont;
    if (ui::is_theme50())
        field->textColor = ui::rgba(core::theme().listcattext);
    return field;
}

// Creates the controls at provisional places and leaves the rest to set_mode(), which labels them
// and lays them out.
void LoginScene::build(Group& view, const Json&) {
    // A change to this same scene builds it again in the same module.
    remove_fields();
    host().tagEngagement("community", "attempt");
    m_mode = Mode::sign_in;
    const double factor = text_factor();
    // The height is one and a half times the font size that add_field() uses: with a factor of 1
    // that is 72 on an iPad and 66 elsewhere.
    m_field_h = (app::state().whatdevice == "iPad" ? 48 : 44) * factor * 1.5;

    m_email = add_field(l10n::lg("lg_pwr_email"), false);
    m_email->inputType = native::InputType::email;
    m_email->maxLength = ui::k_address_length;
    m_email->setText(loginManager::getUserEmail());
    m_email->name = "e-mail field";
    m_nickname = add_field(l10n::lg("lg_pwr_nickname"), false);
    m_nickname->maxLength = ui::k_name_length;
    m_nickname->name = "nickname field";
    m_password = add_field(l10n::lg("lg_pw_password"), true);
    m_password->maxLength = ui::k_passcode_length;
    m_password->setText(loginManager::getUserPassword());
    m_password->name = "password field";
    // Starts empty, unlike the password field above, so a password filled in from storage must
    // still be typed once more before a registration passes.
    m_repeat = add_field(l10n::lg("lg_pw_passwordrep"), true);
    m_repeat->maxLength = ui::k_passcode_length;
    m_repeat->name = "password repeat field";

    TextOptions o;
    o.text = l10n::lg("lg_have_chat_already");
    o.font = app::state().systemFont;
    o.fontSize = 25 * factor;
    m_hint = Display::newText(&view, o);
    ui::fill_with(*m_hint, page_text_colour());
    m_hint->name = "hint";

    const double centre = ui::min_vis_x() + ui::visible_width() / 2;
    ButtonLook upper;
    upper.width = ui::visible_width() * 0.75;
    upper.height = 60;
    ButtonLook lower = upper;
    lower.width = upper.width / 2;
    if (!ui::is_theme50()) {
        // The picture is loaded only to learn its size and removed again at once. The factors
        // stretch it to the wanted size: a picture 300 wide for a button 450 wide gives 1.5. A
        // size of zero is taken as 1 to keep the divisions defined.
        const ImagePtr probe = Display::newImage(nullptr, core::theme().listbtn, Folder::Resource);
        const double iw = probe->width() > 0 ? probe->width() : 1;
        const double ih = probe->height() > 0 ? probe->height() : 1;
        probe->removeSelf();
        upper.image_width_factor = upper.width / iw;
        // Both buttons have the same height, so they share this factor; only their widths differ.
        upper.image_height_factor = lower.image_height_factor = upper.height / ih;
        lower.image_width_factor = lower.width / iw;
    }
    m_upper = make_button(view, l10n::lg("lg_sign_in"), centre, 0, upper, [this] { upper_pressed(); });
    m_upper->name = "upper button";
    m_lower = make_button(view, l10n::lg("lg_register"), centre, 0, lower, [this] { lower_pressed(); });
    m_lower->name = "lower button";

    // Reuses the options of the hint, so the link gets the same font and size.
    o.text = l10n::lg("lg_pwr_pwrecover");
    m_link = Display::newText(&view, o);
    m_link->setTextColor(0, 0, 255);
    m_link->name = "password recovery";
    // Acts on the release only, but answers true for every phase of the touch.
    m_link->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            link_pressed();
        return true;
    });
    // The width of 10 is a placeholder; layout() fits the line to the width of the link.
    m_underline = Display::newRect(&view, 0, 0, 10, 2);
    m_underline->setFillColor(0, 0, 255);
    m_underline->name = "password recovery underline";

    // Must come last: it reaches the fields, the hint, both buttons, the link and the underline,
    // so they all have to exist by now.
    set_mode(Mode::sign_in);
}

// Hidden fields keep their text, so changing to registration and back loses nothing that was
// typed. The new layout is needed because hidden fields give up their place.
void LoginScene::set_mode(Mode mode) {
    m_mode = mode;
    const bool reg = mode == Mode::register_account;
    m_nickname->isVisible = reg;
    m_repeat->isVisible = reg;
    m_hint->isVisible = !reg;
    if (TextPtr label = button_label(*m_upper))
        label->setText(l10n::lg(reg ? "lg_submit" : "lg_sign_in"));
    if (TextPtr label = button_label(*m_lower))
        label->setText(l10n::lg(reg ? "lg_cancel" : "lg_register"));
    m_upper->name = reg ? "submit button" : "sign-in button";
    m_lower->name = reg ? "cancel button" : "register button";
    layout();
}

// The shown fields one under the other, then the hint, the buttons and the link.
void LoginScene::layout() {
    const double centre = ui::min_vis_x() + ui::visible_width() / 2;
    const double gap = m_field_h * 0.45;
    double y = ui::min_vis_y() + 150 + m_field_h / 2;
    for (const native::TextFieldPtr& field : {m_email, m_nickname, m_password, m_repeat}) {
        field->x = centre;
        // A hidden field takes no room, so when signing in the password moves up directly below
        // the e-mail.
        if (!field->isVisible)
            continue;
        field->y = y;
        y += m_field_h + gap;
    }
    const bool reg = m_mode == Mode::register_account;
    m_hint->x = centre;
    // Placed from the password field and not from y, since in registration y has already moved
    // past the repeat field. The hint is hidden then and adds nothing to y.
    m_hint->y = m_password->y + m_field_h / 2 + gap;
    if (!reg)
        y = m_hint->y + m_hint->height() + gap;
    const double button_h = 60;
    double upper_step = button_h / 2, button_step = button_h * 1.6, link_step = button_h * 1.4;
    // The registration's longer form would push the link into the ad
    // banner's band at the foot of the screen: the gap above the buttons and
    // the gaps between the buttons and the link give up what it takes, each
    // in its share and never below a small gap.
    const double limit = ui::min_vis_y() + ui::visible_height() - 100 - 4;
    // How far the lower edge of the link would pass the limit with the full gaps; zero or less
    // means that everything fits.
    const double over = y + upper_step + button_step + link_step + m_link->height() / 2 - limit;
    // What each gap can give up. With a field height of 66 these are 33, 24 and 30, together 87.
    // If the form is 29 too long, a third of each goes: 11, 8 and 10, so the steps 30, 96 and 84
    // become 19, 88 and 74. Even a full cut leaves the upper button one gap below the last field
    // in registration.
    const double spares[] = {m_field_h / 2, button_step - button_h * 1.2, link_step - button_h * 0.9};
    const double spare = spares[0] + spares[1] + spares[2];
    if (over > 0 && spare > 0) {
        const double cut = std::min(over, spare);
        upper_step -= cut * spares[0] / spare;
        button_step -= cut * spares[1] / spare;
        link_step -= cut * spares[2] / spare;
    }
    m_upper->y = y + upper_step;
    m_lower->y = m_upper->y + button_step;
    m_link->x = centre;
    m_link->y = m_lower->y + link_step;
    m_underline->set_size(m_link->width(), 2);
    m_underline->x = centre;
    m_underline->y = m_link->y + m_link->height() / 2 + 2;
}

// Changes visibility only and leaves the positions as layout() set them. Showing brings back just
// the fields of the current mode. The pointers are tested because remove_fields() empties them.
void LoginScene::show_fields(bool shown) {
    const bool reg = m_mode == Mode::register_account;
    if (m_email)
        m_email->isVisible = shown;
    if (m_password)
        m_password->isVisible = shown;
    if (m_nickname)
        m_nickname->isVisible = shown && reg;
    if (m_repeat)
        m_repeat->isVisible = shown && reg;
}

void LoginScene::upper_pressed() {
    core::audiotap();
    if (m_mode == Mode::sign_in)
        sign_in();
    else
        register_account();
}

// The lower button only switches the mode: it reads "register" while signing in and "cancel" while
// registering.
void LoginScene::lower_pressed() {
    core::audiotap();
    set_mode(m_mode == Mode::sign_in ? Mode::register_account : Mode::sign_in);
}

void LoginScene::link_pressed() {
    core::audiotap();
    loginManager::requestPassword();
}

void LoginScene::refuse(const std::string& title_key) {
    native::showAlert(l10n::lg(title_key), l10n::lg("lg_pw_tryagain"), {l10n::lg("lg_ok")});
}

// The local checks come before the connection test, and nothing is stored until all have passed.
// refuse() returns nothing, which lets each check report and leave in one statement.
void LoginScene::sign_in() {
    const std::string email = m_email->text();
    const std::string password = m_password->text();
    if (!passes_community_email_test(email))
        return refuse("lg_pwr_notvalid");
    if (password.empty())
        return refuse("lg_pw_nopw");
    if (!online())
        return;
    // The address and password are stored before the request goes out, because the account client
    // reads them back from storage to compute its proof when the answer comes.
    const std::string e = ascii_lower(email);
    loginManager::setUserEmail(e);
    loginManager::setUserPassword(password);
    loginManager::setLoginCallback(
        [this](bool completed) {
            // After a false the screen stays, ready for another attempt.
            if (!completed)
                return;
            // The account client opens the community screen next.
            loginManager::setLoginCallback({});
            removeall();
        },
        guard());
    loginManager::RequestParams params;
    params.email = e;
    params.password = password;
    // Captures nothing of the screen and so needs no guard. It belongs to the login command and
    // runs on that answer, not on the initcheck answer that completes the sign-in.
    params.onComplete = [](const loginManager::Completion& answer) {
        if (!answer.isError)
            host().tagEngagement("community", "success");
    };
    loginManager::request("login", params);
}

// Runs the checks in order and stops at the first that fails, then asks for the consent unless it
// is already stored. Only send_registration() stores or sends the account.
void LoginScene::register_account() {
    native::setKeyboardFocus(nullptr);
    const std::string email = m_email->text();
    const std::string password = m_password->text();
    if (!passes_community_email_test(email))
        return refuse("lg_pwr_notvalid");
    // Four bytes are the least: "Ann" is refused, "Anna" passes.
    if (m_nickname->text().size() <= 3)
        return refuse("lg_invalid_nickname");
    if (password.empty())
        return refuse("lg_pw_nopw");
    if (password != m_repeat->text())
        return refuse("lg_pw_notsame");
    if (!has_digit_and_letter(password))
        return refuse("lg_pw_let_num");

    if (app::state().isSimulator)
        if (!core::db_insertpref(0, core::keys::tm_com, "0"))
            core::tell_not_saved(); // the simulator always asks
    // Only a stored "1" skips the pop-up; a missing entry reads as "0" and asks.
    if (core::db_getvaluepref(0, core::keys::tm_com, "0") == "1") {
        send_registration();
        return;
    }
    // The native fields would draw over the consent pop-up.
    show_fields(false);
    native::setKeyboardFocus(nullptr);
    // The fields come back whatever the answer is, so after a refusal the form stands as it was
    // typed. The callback works on this screen, hence the tie to its life.
    host().termsPopupBackupCommunity_show("community", while_alive([this](bool accepted) {
                                              show_fields(true);
                                              if (accepted)
                                                  send_registration();
                                          }),
                                          true);
}

// Reads the fields again instead of taking parameters, as it may run well after the button press,
// once the consent is given. It repeats none of the checks except the one for a connection, so
// register_account() has to come first.
void LoginScene::send_registration() {
    if (!online())
        return;
    const std::string e = ascii_lower(m_email->text());
    const std::string password = m_password->text();
    const std::string nickname = m_nickname->text();
    loginManager::setUserEmail(e);
    loginManager::setUserPassword(password);
    loginManager::setNickName(nickname);
    loginManager::RequestParams params;
    params.email = e;
    params.password = password;
    params.nickname = nickname;
    // The account client shows the registration pop-up before this runs,
    // so the pop-up stays on top of the calendar.
    params.onComplete = while_alive([this, e](const loginManager::Completion& answer) {
        // The account client shows the alert for an error answer itself; the form stays for
        // another try.
        if (answer.isError)
            return;
        host().tagEngagement("community", "success");
        if (answer.command == "register")
            subscribe_after_registration(e);
        // Comes last because it removes this screen.
        leave_to_calendar();
    });
    loginManager::request("register", params);
}

void LoginScene::leave_to_calendar() {
    removeall();
    ads::reloadBanner();
    app::change_scene_soon(core::scenes::pelun);
}

void LoginScene::backBtnRelease() {
    leave_to_calendar();
}

// Reacts to the release of a key only, so one press leaves once. On the simulator "#" also counts
// as back. True is returned only for a key that was used.
bool LoginScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "back" || (app::state().isSimulator && key == "#")) {
        leave_to_calendar();
        return true;
    }
    return false;
}

// With a passcode set, suspending removes the screen and resuming leads to the passcode scene.
// Without one the form stays, along with what was typed. The app's exit work runs on every
// suspend, with or without a passcode.
void LoginScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        app::shell_host().dowhenappexit();
        if (passcode_set())
            removeall(app::RemoveReason::comefromsuspend);
    } else if (type == "applicationResume" && passcode_set()) {
        // The suspend branch may have removed the view already, so the removal is not simply
        // repeated.
        if (view())
            removeall();
        remove_listeners();
        app::director().changeScene(core::scenes::getpassword);
    }
}

LoginScene::~LoginScene() {
    remove_fields();
}

// May be called repeatedly: each pointer is emptied once its field is removed, so build(),
// on_remove() and the destructor need not know which of them came first.
void LoginScene::remove_fields() {
    for (native::TextFieldPtr* field : {&m_email, &m_nickname, &m_password, &m_repeat}) {
        if (*field)
            (*field)->removeSelf();
        field->reset();
    }
}

void LoginScene::on_remove(app::RemoveReason) {
    // The keyboard focus is given up while the fields still exist.
    native::setKeyboardFocus(nullptr);
    remove_fields();
    // No callback of a removed screen stays with the account client.
    loginManager::setLoginCallback({});
}

} // namespace community
