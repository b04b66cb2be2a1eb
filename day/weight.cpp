/*
 * The weight editor `pelun-weight` (see weight.h).
 */
#include "day/weight.h"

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

#include <vector>

namespace day {

using l10n::lg;

namespace {

// The older stored form "11 st 7 lbs": the first and third fields, each
// where it is a number.
std::optional<double> read_stone_text(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    // The added space closes the last field, which would otherwise never be pushed.
    for (char ch : text + " ") {
        if (ch == ' ') {
            // Repeated spaces produce no empty fields, so the positions read below stay right.
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    if (fields.empty())
        return std::nullopt;
    double pounds = 0;
    // One stone is 14 pounds: "11 st 7 lbs" gives 11 * 14 + 7 = 161. The words at positions 1 and
    // 3 are not checked.
    if (auto st = core::to_number(fields[0]))
        pounds += *st * 14;
    if (fields.size() > 2)
        if (auto lb = core::to_number(fields[2]))
            pounds += *lb;
    return pounds;
}

} // namespace

std::string WeightScene::title() const {
    return lg("lg_weight");
}

std::string WeightScene::title_icon() const {
    return ui::theme50_folder() + "weight.png";
}

// Limits apply to the held number. Stone mode holds pounds, so it shares 55 to 500 with pound mode
// and its tap step of 7 is half a stone. The kilogram limits are the same range converted. m_unit
// must already be set by start_value.
WeightScene::Scale WeightScene::scale() const {
    Scale s;
    s.lowest = m_unit == Unit::kilograms ? 24.9 : 55;
    s.highest = m_unit == Unit::kilograms ? 226.8 : 500;
    s.decimals = 1;
    s.swipe_travel = m_unit == Unit::kilograms ? 200 : m_unit == Unit::pounds ? 400 : 36;
    s.tap_step = m_unit == Unit::kilograms ? 1.14 : m_unit == Unit::pounds ? 0.5 : 7;
    s.increments = {0.1, 0.1, 0.1, 0.5, 1};
    s.joystick_decimals = 1;
    s.more_key = "lg_higher";
    s.more_fallback = "Higher";
    s.less_key = "lg_lower";
    s.less_fallback = "Lower";
    s.unit_label = m_unit == Unit::kilograms ? " kg" : m_unit == Unit::pounds ? " lb" : " st";
    s.field_name = "weight entry";
    s.kind = core::keys::we;
    return s;
}

std::string WeightScene::start_value() {
    const auto previous = app::director().getPrevScene();
    set_back(previous && *previous == core::scenes::stat_weight ? core::scenes::stat_weight
                                                                : core::scenes::chday);
    const std::string& setting = core::prefs().weight;
    // Settings other than "0" and "1" fall to stone.
    m_unit = setting == "0" ? Unit::pounds : setting == "1" ? Unit::kilograms : Unit::stone;
    std::string stored = core::db_getvalue(fordate(), core::keys::we, "");
    // With nothing set for the day, the latest weight is offered instead, and 166 pounds if that
    // is empty or zero.
    if (core::db_ifset(fordate(), core::keys::we) != 1) {
        stored = core::db_weightlatest(fordate());
        // value_or(1) lets text that is not a plain number through, so an older "11 st 7 lbs"
        // reaches read_stone_text below instead of being replaced.
        if (stored.empty() || core::to_number(stored).value_or(1) == 0)
            stored = "166.00";
    }
    // A plain number is tried first, then the stone form; 166 stays if neither can be read.
    double pounds = 166;
    if (auto n = core::to_number(stored))
        pounds = *n;
    else if (auto st = read_stone_text(stored))
        pounds = *st;
    // Held text is kilograms only in kilogram mode: 166 * 0.45359237 = 75.296, held with one
    // decimal.
    return m_unit == Unit::kilograms ? add_zeros(pounds * 0.45359237, 1) : core::number_text(pounds);
}

std::string WeightScene::shown_text(const std::string& held) const {
    switch (m_unit) {
    case Unit::kilograms:
        return held + " kg";
    case Unit::pounds:
        return core::numbersToLang(held) + " lb";
    case Unit::stone:
        break;
    }
    return pounds_to_stone(core::to_number(held).value_or(0));
}

// Stone mode puts the converted stone text in the field, since the held pounds would mislead
// there; the other units show the bare held number.
std::string WeightScene::field_text(const std::string& held) const {
    return m_unit == Unit::stone ? shown_text(held) : held;
}

std::string WeightScene::held_of(double value) const {
    return core::number_text(value);
}

std::optional<double> WeightScene::typed_value(const std::string& text) const {
    // Stone are typed as whole stone and held as pounds.
    auto v = core::to_number(text);
    // Typing "11" gives 154 pounds. Text that is no number stays nullopt.
    if (v && m_unit == Unit::stone)
        *v *= 14;
    return v;
}

// In stone mode the typed text is in stone while value is already in pounds, so the held text must
// come from value.
std::string WeightScene::held_from_typed(const std::string& text, double value) const {
    // Pounds and kilograms are kept as typed.
    return m_unit == Unit::stone ? core::number_text(value) : text;
}

bool WeightScene::store(const std::string& held) {
    // Empty held text means no weight, so the day's entry is deleted instead of a zero being
    // written.
    if (held.empty())
        return core::db_delete(fordate(), core::keys::we);
    // Undoes the conversion of start_value: 75.3 kg / 0.45359237 is stored as 166.0 pounds.
    if (m_unit == Unit::kilograms)
        return core::db_insert(fordate(), core::keys::we,
                               add_zeros(core::to_number(held).value_or(0) / 0.45359237, 1));
    return core::db_insert(fordate(), core::keys::we, held);
}

} // namespace day
