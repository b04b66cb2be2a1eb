/*
 * The temperature editor `pelun-temp` (see temp.h).
 */
#include "day/temp.h"

#include "app/director.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "day/chday.h"
#include "l10n/languages.h"
#include "ui/kit.h"

namespace day {

using l10n::lg;

namespace {

// Formats to two decimals and reads that text back, so the number equals what the held text will
// carry. If the text cannot be read, v comes back unrounded.
double round2(double v) {
    return core::to_number(add_zeros(v, 2)).value_or(v);
}

// The factor is 5/9: 99.5 F gives 67.5 * 5/9 = 37.5 C.
double f_to_c(double f) {
    return round2((f - 32) * 0.5555555555555556);
}

double c_to_f(double c) {
    return round2(c * 9 / 5 + 32);
}

} // namespace

std::string TempScene::title() const {
    return lg("lg_tempfull");
}

std::string TempScene::title_icon() const {
    return ui::theme50_folder() + "temp.png";
}

// Limits and steps are in the unit being edited, so 94 to 104 F becomes 34.44 to 40 C. It reads
// m_celsius, which start_value sets; before that the scale is Fahrenheit.
TempScene::Scale TempScene::scale() const {
    Scale s;
    s.lowest = m_celsius ? f_to_c(94) : 94;
    s.highest = m_celsius ? f_to_c(104) : 104;
    s.decimals = 2;
    s.swipe_travel = 2000;
    s.tap_step = m_celsius ? 0.18 : 0.1;
    const double step = m_celsius ? 0.01 : 0.1;
    s.increments = {step, step, step, step, step};
    // Fahrenheit steps show one decimal, Celsius steps two.
    s.joystick_decimals = m_celsius ? 2 : 1;
    s.more_key = "lg_warmer";
    s.more_fallback = "Warmer";
    s.less_key = "lg_colder";
    s.less_fallback = "Colder";
    s.unit_label = unit_text();
    s.range_suffix = " " + unit_text();
    s.field_name = "temperature entry";
    s.kind = core::keys::ba;
    return s;
}

std::string TempScene::start_value() {
    const auto previous = app::director().getPrevScene();
    set_back(previous && *previous == core::scenes::stat_temp ? core::scenes::stat_temp
                                                              : core::scenes::chday);
    // Only "0" selects Fahrenheit; another setting, even an empty one, means Celsius.
    m_celsius = core::prefs().temperature != "0";
    const std::string stored = core::db_getvalue(fordate(), core::keys::ba, core::db_templatest(fordate()));
    // The database text is Fahrenheit in both modes. Unreadable text starts at 99.5 F, held as
    // "37.50" in Celsius.
    const double f = core::to_number(stored).value_or(99.5);
    return held_of(m_celsius ? f_to_c(f) : round2(f));
}

std::string TempScene::shown_text(const std::string& held) const {
    return (m_celsius ? held : core::numbersToLang(held)) + unit_text();
}

std::string TempScene::held_of(double value) const {
    return add_zeros(value, 2);
}

std::string TempScene::normalised(const std::string& held) const {
    return held_of(core::to_number(held).value_or(0));
}

bool TempScene::store(const std::string& held) {
    const double value = core::to_number(held).value_or(0);
    // Celsius goes back to Fahrenheit here, so "37.50" is stored as 99.50; Fahrenheit text is
    // stored as held.
    return core::db_insert(fordate(), core::keys::ba, m_celsius ? add_zeros(c_to_f(value), 2) : held);
}

} // namespace day
