/*
 * The time and badge pickers of the reminder settings (see
 * derir_pickerpopups.h).
 */
#include "reminders/derir_pickerpopups.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/picker.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"
#include "ui/picker.h"

#include <algorithm>

namespace reminders {

using namespace platform;
using l10n::lg;

namespace {

// One picker pop-up: the frame, the latest callback and the open wheels.
struct Picker {
    PopupFrame frame;
    // Outlives closing: a later show() without a callback uses this one again, until another
    // replaces it or reset_pickers() clears it.
    std::function<void()> callback;
    // At most one of wheels50 and wheel is filled while a picker is open, and which one it is
    // tells selected() and select() where to look.
    std::vector<ui::PickerPtr> wheels50;
    native::PickerWheelPtr wheel;
};

std::string ok_label() {
    const std::string& t = lg("lg_ok");
    return t.empty() ? std::string("OK") : t;
}

// Text that is no number yields the fallback; a fraction is cut off. The range is not checked
// here.
int number_of(const std::string& text, int fallback) {
    auto n = core::to_number(text);
    return n ? static_cast<int>(*n) : fallback;
}

// The frame's close cross, its OK button and the box left for the wheels.
struct WheelBox {
    double left, top, width, height;
};

// The frame opens first because the group and the measures are read from it. The same close
// handler serves the frame and the cross. With size 600 and us 1 the button is 78 high and the
// returned box is 504 wide and 387.4 high, from top + 80 to top + 467.4, clear of the button
// beneath.
WheelBox build_frame(Picker& p, const std::string& name, std::function<void()> close,
                     std::function<void()> ok) {
    p.frame.open(name, close);
    Group& g = *p.frame.group();
    const double left = p.frame.left(), top = p.frame.top(), size = p.frame.size();
    const double us = ui::unstretch_scale();
    add_close_button(g, left + size - 40, top + 40 * us, close);
    const double bh = size * 0.13;
    add_wide_button(g, ok_label(), p.frame.centre_x(), top + size - bh * 0.9, size * 0.6, bh, 32, ok,
                    name + " ok");
    return {left + size * 0.08, top + 80 * us, size * 0.84, size - 80 * us - bh * 1.7};
}

// Both kinds go, because the next show() may build the other kind and selected() asks wheels50
// first.
void drop_wheels(Picker& p) {
    p.wheels50.clear();
    p.wheel.reset();
}

// After this selected() answers 1 for each column, so a choice has to be read before closing.
void close_picker(Picker& p) {
    p.frame.close();
    drop_wheels(p);
}

// The selected entry of wheel k (0-based): the UI kit's wheel or a column
// of the platform's wheel.
int selected(const Picker& p, std::size_t k) {
    // Entries count from 1. A missing column or a picker without wheels answers 1, the first
    // entry, so callers need no check of their own.
    if (!p.wheels50.empty())
        return k < p.wheels50.size() ? p.wheels50[k]->getIndex() : 1;
    if (p.wheel) {
        const auto values = p.wheel->getValues();
        return k < values.size() ? values[k].index : 1;
    }
    return 1;
}

void select(Picker& p, std::size_t k, int entry) {
    if (!p.wheels50.empty()) {
        if (k < p.wheels50.size())
            p.wheels50[k]->setIndex(entry);
    } else if (p.wheel) {
        // The platform's wheel counts its columns from 1 while k counts from 0.
        p.wheel->selectValue(static_cast<int>(k) + 1, entry);
    }
}

// The wheels of a pop-up: side by side in the box, each column its share.
void build_wheels(Picker& p, const WheelBox& box, const std::vector<std::vector<std::string>>& columns,
                  const std::vector<int>& starts, const std::vector<double>& shares) {
    // starts and shares are read at the same index as columns, so each needs an entry for every
    // column.
    Group& g = *p.frame.group();
    if (modern_look()) {
        double x = box.left;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            // Every column but the last gives up 10 of its share as a gap. In a box 504 wide with
            // two halves, the first is 242 wide and the second starts at 252 with its full 252.
            const double w = box.width * shares[k] - (k + 1 < columns.size() ? 10 : 0);
            std::vector<Json> entries(columns[k].begin(), columns[k].end());
            ui::newPicker::Made made = ui::newPicker::create(&g, x, box.top, w, box.height, entries);
            made.picker->setIndex(starts[k]);
            p.wheels50.push_back(made.picker);
            x += box.width * shares[k];
        }
        return;
    }
    // Here one wheel object holds all the columns, where the modern look makes a picker for each.
    native::PickerOptions o;
    o.left = box.left;
    o.top = box.top;
    o.width = box.width;
    o.height = box.height;
    o.fontSize = 36;
    o.rowHeight = 50;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        native::PickerColumn c;
        c.labels = columns[k];
        c.startIndex = starts[k];
        c.width = box.width * shares[k];
        o.columns.push_back(c);
    }
    p.wheel = native::newPickerWheel(&g, o);
}

Picker& time_picker() {
    static Picker p;
    return p;
}

Picker& badge_picker() {
    static Picker p;
    return p;
}

// Remembered from show() for ok(), which needs to know which list of kinds an entry number refers
// to.
int& badge_pregnant() {
    static int flag = 0;
    return flag;
}

} // namespace

namespace derirTimePickerPopup {

void show(std::function<void()> callback) {
    Picker& p = time_picker();
    if (callback)
        p.callback = std::move(callback);
    // The open wheels are kept with whatever is turned to; only the callback may have changed.
    if (p.frame.is_open()) {
        p.frame.open("time picker", {});
        return;
    }
    auto close = [] {
        core::audiotap();
        hide();
    };
    WheelBox box = build_frame(p, "time picker", close, [] { ok(); });
    std::vector<std::string> hours, minutes;
    // Hours and minutes start at 0 but entries at 1, so hour 7 is entry 8. hour(), minute() and
    // choose() convert by the same one.
    for (int h = 0; h < 24; ++h)
        hours.push_back(core::numbersToLang(h));
    for (int m = 0; m < 60; ++m)
        minutes.push_back(core::numbersToLang(core::makeprezero(m)));
    const core::Prefs& pr = core::prefs();
    const int h = number_of(pr.NfHour, 7), m = number_of(pr.NfMinute, 0);
    // The word for hours comes last, so hours and minutes are columns 0 and 1 under either look
    // and the readers need no distinction.
    if (modern_look())
        build_wheels(p, box, {hours, minutes}, {h + 1, m + 1}, {0.5, 0.5});
    else
        build_wheels(p, box, {hours, minutes, {lg("lg_not_hour")}}, {h + 1, m + 1, 1}, {0.25, 0.25, 0.5});
}

void hide() {
    close_picker(time_picker());
}

bool is_open() {
    return time_picker().frame.is_open();
}

int hour() {
    return selected(time_picker(), 0) - 1;
}

int minute() {
    return selected(time_picker(), 1) - 1;
}

void choose(int h, int m) {
    select(time_picker(), 0, h + 1);
    select(time_picker(), 1, m + 1);
}

void ok() {
    Picker& p = time_picker();
    // Once closed there are no wheels to read, and going on would store 0:00 over the user's time.
    if (!p.frame.is_open())
        return;
    core::audiotap();
    const int h = std::clamp(hour(), 0, 23), m = std::clamp(minute(), 0, 59);
    // The modern look stores the numbers as they are (7:5), the others
    // zero-padded (07:05); the change mark compares the texts, so "7:0"
    // and 07:00 differ.
    const bool modern = !p.wheels50.empty();
    const std::string hh = modern ? std::to_string(h) : core::makeprezero(h);
    const std::string mm = modern ? std::to_string(m) : core::makeprezero(m);
    core::Prefs& pr = core::prefs();
    // Put together before the new values overwrite the two fields, or the comparison below would
    // never find a change.
    const std::string old = pr.NfHour + ":" + pr.NfMinute;
    pr.NfHour = hh;
    pr.NfMinute = mm;
    if (hh + ":" + mm != old)
        core::saveanychange("1");
    // Written even when the time is unchanged; only the change mark depends on a difference. On
    // failure the user is told, and the new time stays in the preferences in memory.
    if (!core::db_insertpref(pr.actuserid, core::keys::nft, hh + ":" + mm))
        core::tell_not_saved();
    // Copied and run after hide(), so the callback finds the picker closed and may call show()
    // with a new callback without replacing the function that is running.
    std::function<void()> callback = p.callback;
    hide();
    if (callback)
        callback();
}

} // namespace derirTimePickerPopup

namespace derirBadgePickerPopup {

// Turns stored digits into a wheel entry. The pregnant list holds the kinds 1, 5 and 6, so 5 is
// entry 2 and 6 is entry 3; otherwise kinds 1 to 4 are their own entries. The last matching digit
// wins, "24" giving 4, and a kind from the other list falls back to entry 1.
int start_entry(const std::string& stored, int isPregnant) {
    int entry = 1;
    if (isPregnant == 1) {
        for (char c : stored) {
            if (c == '5')
                entry = 2;
            else if (c == '6')
                entry = 3;
        }
        return entry;
    }
    for (char c : stored)
        if (c >= '2' && c <= '4')
            entry = c - '0';
    return entry;
}

void show(int isPregnant, std::function<void()> callback) {
    Picker& p = badge_picker();
    badge_pregnant() = isPregnant == 1 ? 1 : 0;
    if (callback)
        p.callback = std::move(callback);
    if (p.frame.is_open()) {
        p.frame.open("badge picker", {});
        return;
    }
    auto close = [] {
        core::audiotap();
        hide();
    };
    WheelBox box = build_frame(p, "badge picker", close, [] { ok(); });
    const l10n::OptionList& badges = l10n::option_lists().myBadges;
    std::vector<std::string> labels;
    // The order of these kinds fixes the entry numbers that start_entry() and ok() convert, so a
    // change here needs the same change in both.
    for (int n : badge_pregnant() ? std::vector<int>{1, 5, 6} : std::vector<int>{1, 2, 3, 4})
        labels.push_back(core::numbersToLang(l10n::option_entry(badges, n)));
    const std::string stored = core::db_getvaluepref(core::prefs().actuserid, core::keys::bg, "1");
    build_wheels(p, box, {labels}, {start_entry(stored, badge_pregnant())}, {1.0});
}

void hide() {
    close_picker(badge_picker());
}

bool is_open() {
    return badge_picker().frame.is_open();
}

int entry() {
    // Stays 1-based, unlike hour() and minute(), because the entries stand for kinds that start at
    // 1.
    return selected(badge_picker(), 0);
}

void choose(int e) {
    select(badge_picker(), 0, e);
}

void ok() {
    Picker& p = badge_picker();
    if (!p.frame.is_open())
        return;
    core::audiotap();
    int i = std::max(1, entry());
    // Marked on every OK, even with the same kind chosen; the time picker compares first.
    core::saveanychange("1");
    // Reverses start_entry() for the pregnant list: entry 2 becomes kind 5 and entry 3 kind 6,
    // while entry 1 is kind 1 in both lists.
    if (badge_pregnant() == 1 && i > 1)
        i += 3;
    core::prefs().actbadge = std::to_string(i);
    if (!core::db_insertpref(core::prefs().actuserid, core::keys::bg, std::to_string(i)))
        core::tell_not_saved();
    // The same order as in the time picker: copy, close, then call.
    std::function<void()> callback = p.callback;
    hide();
    if (callback)
        callback();
}

} // namespace derirBadgePickerPopup

// Hiding alone keeps the callbacks, which would let a later show() without one call into the
// previous run.
void reset_pickers() {
    derirTimePickerPopup::hide();
    derirBadgePickerPopup::hide();
    time_picker().callback = {};
    badge_picker().callback = {};
    badge_pregnant() = 0;
}

} // namespace reminders
