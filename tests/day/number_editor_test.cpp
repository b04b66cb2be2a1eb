/*
 * What the temperature and weight editors share: the typed entry with its
 * range alert, told once however the field ends, and a typed number kept
 * on the way out.
 */
#include "day_fixture.h"

#include "platform/native/textfield.h"

#include <gtest/gtest.h>

#include <functional>

using namespace daytest;

namespace {

class NumberEditorTest : public DayFixture {
  protected:
    day::NumberEditor* editor(const std::string& scene) { return module<day::NumberEditor>(scene); }
    // Gives "(none)" when the day has no value of that kind, which no stored number can equal.
    static std::string stored(const char* kind) {
        if (core::db_ifset("2026-01-10", kind) != 1)
            return "(none)";
        return core::db_getvalue("2026-01-10", kind, "");
    }
};

// One row per editor: its scene, the kind its value is stored under, a typed number above its
// range, and the text it shows once the alert has been answered.
struct Editor {
    const char* scene;
    const char* kind;
    const char* too_high;
    std::string lowest_shown;
};

const Editor k_editors[] = {
    {"pelun-temp", "!ba!", "105", "94.00 F"},
    {"pelun-weight", "!we!", "600", "55 lb"},
};

} // namespace

TEST_F(NumberEditorTest, OneWrongValueGivesOneRangeAlert) {
    // Two ways for the field to end. Submitting may also take the focus away, so one wrong value
    // could be reported by both events; exactly one alert is allowed.
    struct Ending {
        const char* name;
        std::function<void(const native::TextFieldPtr&)> end;
    };
    const Ending endings[] = {
        {"the return key", [](const native::TextFieldPtr& f) { f->submit(); }},
        {"the focus moves away", [](const native::TextFieldPtr&) { native::setKeyboardFocus(nullptr); }},
    };
    for (const auto& e : k_editors) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(e.scene) + ", " + ending.name);
            // With both settings at "0" the editors work in F and lb, the units of the expected
            // texts and of the numbers typed in.
            core::prefs().temperature = "0";
            core::prefs().weight = "0";
            open(e.scene, 2026, 1, 10);
            day::NumberEditor* ed = editor(e.scene);
            ASSERT_NE(ed, nullptr);
            ed->open_entry();
            // The second ending moves the focus away, so the field has to hold it first.
            native::setKeyboardFocus(ed->field());
            // Emptied first, so that the typed digits are the whole entry.
            ed->field()->setText("");
            ASSERT_TRUE(ed->field()->type_text(e.too_high));
            ending.end(ed->field());
            settle(50);
            ASSERT_EQ(native::alerts().size(), 1u) << "one wrong value, one alert";
            native::answerAlert(1);
            settle(50);
            EXPECT_TRUE(native::alerts().empty());
            // The number above the range is not kept: the editor shows its lowest value instead,
            // and the entry field is hidden again.
            EXPECT_EQ(ed->value_text(), e.lowest_shown);
            EXPECT_FALSE(ed->field()->isVisible);
        }
    }
}

// The number is neither submitted nor does the test move the focus; leaving alone must take it
// over. The temperature is stored with two decimals, so "98.7" becomes "98.70", while the weight
// stays "150.5".
TEST_F(NumberEditorTest, ATypedNumberIsKeptOnTheWayOut) {
    struct Case {
        const char* scene;
        const char* kind;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"pelun-temp", "!ba!", "98.7", "98.70"},
        {"pelun-weight", "!we!", "150.5", "150.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        core::prefs().temperature = "0";
        core::prefs().weight = "0";
        open(c.scene, 2026, 1, 10);
        day::NumberEditor* ed = editor(c.scene);
        ASSERT_NE(ed, nullptr);
        ed->open_entry();
        ed->field()->setText(c.typed);
        ed->backBtnRelease();
        settle();
        EXPECT_EQ(scene(), "pelun-chday");
        EXPECT_EQ(stored(c.kind), c.stored);
    }
}
