/*
 * The introduction pop-up of the intelligent reminders (see
 * derir_valueintroductionpopup.h).
 */
#include "reminders/derir_valueintroductionpopup.h"

#include "core/scenes.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/runtime/runtime.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

namespace reminders::derirValueIntroductionPopup {

using namespace platform;
using l10n::lg;

namespace {

struct Intro {
    PopupFrame frame;
    ContinueCallback callback;
    // Timer reading in milliseconds from the moment the pop-up opened; when_ready() measures from
    // it.
    double built_at = 0;
};

Intro& intro() {
    static Intro i;
    return i;
}

// A control that reacts only once the pop-up has stood for a moment, so a
// touch meant for the calendar beneath does not answer it.
std::function<void()> when_ready(std::function<void()> fn) {
    // The time is checked at the touch, not when the handler is made. With the pop-up opened at
    // 5000, a touch at 5150 is dropped for good and one at 5200 runs fn.
    return [fn] {
        if (Runtime::get().getTimer() - intro().built_at >= k_buttons_after_ms)
            fn();
    };
}

} // namespace

GroupPtr show(ContinueCallback callback) {
    Intro& in = intro();
    // Done before the open check, so a second show() can redirect the Continue button of a pop-up
    // already standing. An empty callback leaves the stored one.
    if (callback)
        in.callback = std::move(callback);
    if (in.frame.is_open())
        return in.frame.group_ptr();
    // The frame's own handler is not wrapped in when_ready(), so it acts without the delay that
    // the cross and Continue have.
    in.frame.open("intelligent reminders introduction", [] {
        core::audiotap();
        hide();
    });
    // Set only on a real opening; a repeated show() returns earlier and does not restart the
    // delay.
    in.built_at = Runtime::get().getTimer();
    Group& g = *in.frame.group();
    const double left = in.frame.left(), top = in.frame.top(), size = in.frame.size();
    const double cx = in.frame.centre_x();
    const double us = ui::unstretch_scale();
    const bool modern = modern_look();

    ImagePtr picture = Display::newImageRect(&g, "graphics/theme0/notification_icon_large.png",
                                             Folder::Resource, size * 0.3, size * 0.3 * us);
    picture->x = cx;
    picture->y = top + size * 0.05 + size * 0.15 * us;
    picture->name = "introduction picture";
    add_close_button(g, left + size - 40, top + 40 * us, when_ready([] {
                         core::audiotap();
                         hide();
                     }));

    const Rgba colour = modern ? ui::rgba(core::theme().listcattext) : ui::rgba(core::theme().listtextcolor);
    // Starts 15 below the picture, whose centre is half its height, size * 0.15 * us, above its
    // lower edge.
    const double heading_top = picture->y + size * 0.15 * us + 15;
    TextPtr heading = add_text(g, lg("lg_meet_int_remind"), left + size * 0.05, heading_top, size * 0.9, 36,
                               colour, TextAlign::center, true);
    heading->name = "introduction heading";
    // Placed by the heading's measured height, so a translation that wraps onto more lines pushes
    // this text down instead of running into it.
    add_text(g, lg("lg_derir_never_miss"), left + size * 0.05, heading_top + heading->height() + 15,
             size * 0.9, 28, colour, TextAlign::center);

    const double bh = size * 0.13;
    const double by = top + size - bh * 1.1;
    GroupPtr button = add_wide_button(g, lg("lg_derir_continue"), cx, by, size * 0.9, bh, 30, when_ready([] {
                                          core::audiotap();
                                          // The callback is copied and the pop-up closed before
                                          // the call, because the callback leaves the scene
                                          // beneath. With none stored, Continue merely closes.
                                          ContinueCallback cb = intro().callback;
                                          hide();
                                          if (cb)
                                              cb(core::scenes::derir_introduction);
                                      }),
                                      "introduction continue");
    // The partner symbol beside the label.
    const std::string symbol = white_list_theme() ? "graphics/theme0/derir_symbol_black_small.png"
                                                  : "graphics/theme0/derir_symbol_white_small.png";
    // The white list theme takes the black symbol, the others the white one. It is a child of the
    // button's group, yet placed with the same cx and by as the button itself.
    ImagePtr mark = Display::newImageRect(button.get(), symbol, Folder::Resource, 40, 40 * us);
    // The button reaches size * 0.45 to the right of cx. The symbol's centre lies 40 inside that
    // edge, and being 40 wide it keeps 20 free beside it.
    mark->x = cx + size * 0.45 - 40;
    mark->y = by;
    mark->name = "partner symbol";
    return in.frame.group_ptr();
}

// The callback stays stored, so a later show() without one still has somewhere for Continue to
// lead.
void hide() {
    intro().frame.close();
}

bool is_open() {
    return intro().frame.is_open();
}

// built_at needs no clearing, as the next opening sets it anew.
void reset() {
    hide();
    intro().callback = {};
}

} // namespace reminders::derirValueIntroductionPopup
