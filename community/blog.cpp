/*
 * The subscriber blog (see blog.h).
 */
#include "community/blog.h"

#include "ads/banner.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "community/look.h"
#include "community/webpage.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/newsletter.h"
#include "core/passcode.h"
#include "core/scenes.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/native/webview.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace community {

using namespace platform;

// Shows a web page in a native pop-up under a title bar and lets the user end the newsletter
// subscription. The build step remembers the previous scene, opens the pop-up and adds the bars;
// the back control, the back key, the page's close link and a confirmed unsubscribe all end in
// leave(), which returns to that scene. The pop-up is not part of the view, so each way out has to
// close it itself, and the scene holds it only weakly. Callbacks that can outlive the scene check
// a guard or capture no scene pointer.
BlogScene::~BlogScene() {
    close_popup();
}

// Cancels the pop-up only if the one on screen is still the one this scene opened, so another
// opened since is left alone. Repeated calls do nothing more, which lets the ways out, the removal
// and the destructor all call it.
void BlogScene::close_popup() {
    if (auto popup = m_popup.lock(); popup && native::webPopup() == popup)
        native::cancelWebPopup();
    m_popup.reset();
}

void BlogScene::build(Group& view, const Json&) {
    // leave() loads the banner again on the way out.
    app::shell_host().hideAds();
    const std::optional<std::string> prev = app::director().getPrevScene();
    m_back_to = prev && !prev->empty() ? *prev : core::scenes::pelun;

    // The page background, a little darker where its red part is full.
    core::Colour back = core::theme().listpageback;
    // White (255, 255, 255) becomes (235, 235, 235). Red needs no lower bound, being 255 here, but
    // green and blue may be below 20 and are held at 0.
    if (back.r == 255) {
        back.r -= 20;
        back.g = std::max(0, back.g - 20);
        back.b = std::max(0, back.b - 20);
    }
    const DisplayMetrics& m = Display::metrics();
    auto page = Display::newRect(&view, 0, 0, m.contentWidth, m.contentHeight - m.screenOriginY);
    ui::fill_with(*page, back);
    page->name = "blog background";

    const app::RunState& s = app::state();
    if (s.usingNewCommunityButton) {
        native::WebPopupOptions options;
        options.baseUrl = Folder::Resource;
        // The listener is needed before the pop-up exists, so it captures a shared slot that is
        // filled once showWebPopup returns. The slot holds a weak pointer, so the listener does
        // not keep its own web view alive.
        auto popup = std::make_shared<std::weak_ptr<native::WebView>>();
        // The page's own close link leaves the blog as the back control
        // does: a title bar over an empty page would be a dead end. A load
        // error closes the pop-up only. The scene is left after the
        // listener has returned.
        options.urlRequest = [this, popup](const Event& e) {
            // Ordinary navigation passes through; only a load error or an address that begins with
            // engine:close goes on to close the pop-up.
            if (!e.data.contains("errorCode") && e.text("url").rfind("engine:close", 0) != 0)
                return true;
            close_web_popup_soon(popup->lock());
            if (!e.data.contains("errorCode"))
                after(1, [this] { leave(); });
            return false;
        };
        *popup = native::showWebPopup(0, 90, 768, 934, k_blog_page, options);
        m_popup = *popup;
    } else {
        m_popup = native::showWebPopup(0, 90, 768, 934, redirect_url(15, core::now_seconds()));
    }
    add_bars(view);
}

void BlogScene::add_bars(Group& view) {
    const core::ThemeColours& theme = core::theme();
    const double bar_y = ui::kit().movenavbarfromtop;
    TitleBar bar;
    bar.text = l10n::lg("lg_p_comm");
    bar.look = TitleLook::classic;
    bar.classic.title_size = 32 * text_factor();
    add_title_bar(view, bar);

    // The classic button picture in both looks, 1.7 times as wide.
    const bool modern = ui::is_theme50();
    GroupPtr button = Display::newGroup(&view);
    ImagePtr image = Display::newImage(button.get(), theme.listbtn, Folder::Resource);
    image->x = image->y = 0;
    image->xScale = 1.7;
    TextOptions o;
    o.text = l10n::lg("lg_unsubscribe");
    o.font = app::state().systemFontBold;
    o.fontSize = 22 * text_factor();
    TextPtr label = Display::newText(button.get(), o);
    const Rgba c = modern ? Rgba{255, 255, 255, 255} : button_label_colour();
    label->setTextColor(c.r, c.g, c.b, c.a);
    label->x = label->y = 0;
    const double w = image->width() * 1.7;
    // Shrinks a long translation to 85 percent of the button width, keeping its proportions: on a
    // button 200 wide the limit is 170, so a label of 340 is scaled by 0.5. Shorter labels keep
    // their size.
    if (label->width() > w * 0.85 && label->width() > 0)
        label->xScale = label->yScale = w * 0.85 / label->width();
    // Half the widened picture plus 10 is taken off the right visible edge: with that edge at 768
    // and a width of 170, x is 768 - 85 - 10 = 673.
    button->x = ui::min_vis_x() + ui::visible_width() - w / 2 - 10;
    button->y = bar_y;
    button->name = "unsubscribe button";
    button->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            unsubscribe_pressed();
        return true;
    });
    m_unsubscribe = button;
}

void BlogScene::unsubscribe_pressed() {
    if (!core::hasInternet()) {
        native::showAlert(l10n::lg("lg_chat_network2"), l10n::lg("lg_pwr_network"), {l10n::lg("lg_ok")});
        return;
    }
    // The reply may arrive after the scene is gone. The guard is taken before the request, and the
    // success callback touches the scene only after checking it; the failure callback captures
    // nothing.
    const platform::Guard shown = guard();
    core::removeSubscriptionEmail(
        app::state().subscriptionEmail,
        [this, shown] {
            // The server confirmed: the subscription ends whether or not the
            // blog is still shown.
            app::RunState& s = app::state();
            // The run state changes first, then both preferences. Each failed write is reported on
            // its own and stops neither the other write nor the return to the previous screen.
            s.isSubscribed = false;
            s.subscriptionEmail.clear();
            if (!core::db_insertpref(0, core::keys::issubsc, "0"))
                core::tell_not_saved();
            if (!core::db_insertpref(0, core::keys::subsc, ""))
                core::tell_not_saved();
            if (shown.alive() && view())
                leave();
        },
        [] { native::showAlert(l10n::lg("something_wrong"), l10n::lg("no_server"), {l10n::lg("lg_ok")}); });
}

void BlogScene::leave() {
    close_popup();
    removeall();
    // The delayed call captures this copy rather than the scene, so it does not depend on the
    // scene still existing when it runs.
    const std::string target = m_back_to;
    Runtime::get().perform_with_delay(1, [target](const Event&) {
        ads::reloadBanner();
        app::director().changeScene(target);
    });
}

void BlogScene::backBtnRelease() {
    leave();
}

bool BlogScene::onKeyEvent(const Event& event) {
    // Acts on release only, so one key press leaves once. The end key stands in for back on the
    // simulator.
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "back" || (app::state().isSimulator && key == "end")) {
        leave();
        return true;
    }
    return false; // the menu key does nothing here
}

void BlogScene::onSystemEvent(const Event& event) {
    // The pop-up is closed before the lock scene is requested, as removing the view's objects
    // alone would not take it off the screen. This path goes to the password scene instead of
    // through leave().
    if (lock_takes_over(event)) {
        close_popup();
        removeall();
        app::director().changeScene(core::scenes::getpassword);
        return;
    }
    Scene::onSystemEvent(event);
}

void BlogScene::on_remove(app::RemoveReason) {
    native::setKeyboardFocus(nullptr);
    // Every way out closes the pop-up first; this keeps it so for a removal
    // from outside as well.
    close_popup();
    m_unsubscribe.reset();
}

} // namespace community
