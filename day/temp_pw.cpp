/*
 * The temperature picker variant (see temp_pw.h).
 */
#include "day/temp_pw.h"

#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "day/day.h"
#include "day/fixedbar.h"
#include "l10n/languages.h"

#include <algorithm>
#include <cctype>

namespace day {

using namespace platform;
using l10n::lg;

namespace {

constexpr int k_lowest = 94, k_highest = 104;

} // namespace

TempWheels temp_wheels_of(const std::string& reading) {
    const auto number = core::to_number(reading);
    if (!number || *number < k_lowest || *number > k_highest)
        return {};
    TempWheels wheels;
    wheels.degrees = static_cast<int>(*number);
    // The hundredths are the first two digits after the point, as written;
    // a reading without a point has none.
    const auto point = reading.find('.');
    std::string digits;
    if (point != std::string::npos)
        for (std::size_t i = point + 1; i < reading.size() && digits.size() < 2; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(reading[i])))
                break;
            digits += reading[i];
        }
    digits.resize(2, '0');
    wheels.hundredths = digits;
    return wheels;
}

void TempPwScene::build_editor(Group& view) {
    // The classic look in every theme, on black.
    for (const ObjectPtr& child : view.children())
        if (child->name == "background")
            child->setFillColor(0, 0, 0, 255);
    FixedBarOptions bar;
    bar.title = lg("lg_tempfull");
    bar.backImage = "graphics/theme0/backButton_back.png";
    bar.onBack = [this] { backBtnRelease(); };
    bar.trashImage = "graphics/theme0/trash_btn2.png";
    bar.onTrash = [this] { trashBtnRelease(); };
    add_fixed_bar(view, bar);

    // The day's reading, else the start reading of the temperature editor.
    const TempWheels start =
        temp_wheels_of(core::db_getvalue(fordate(), core::keys::ba, core::db_templatest(fordate())));
    native::PickerOptions wheel;
    wheel.top = 260;
    wheel.width = 220;
    wheel.height = 350;
    wheel.rowHeight = 70;
    wheel.fontSize = 50;
    wheel.font = app::state().systemFontBold;
    native::PickerColumn degrees;
    for (int d = k_lowest; d <= k_highest; ++d)
        degrees.labels.push_back(std::to_string(d));
    degrees.startIndex = start.degrees - k_lowest + 1;
    wheel.left = 384 - 40 - 220;
    wheel.columns = {degrees};
    m_degrees = native::newPickerWheel(&view, wheel);
    m_degrees->name = "degrees";

    native::PickerColumn hundredths;
    for (int h = 0; h <= 99; ++h)
        hundredths.labels.push_back((h < 10 ? "0" : "") + std::to_string(h));
    hundredths.startIndex = std::stoi(start.hundredths) + 1;
    wheel.left = 384 + 40;
    wheel.columns = {hundredths};
    m_hundredths = native::newPickerWheel(&view, wheel);
    m_hundredths->name = "hundredths";

    TextOptions o;
    o.text = ".";
    o.font = app::state().systemFontBold;
    o.fontSize = 120;
    TextPtr point = Display::newText(&view, o);
    point->setTextColor(255, 255, 255);
    point->x = 384;
    point->y = wheel.top + wheel.height / 2 - 20;
    point->name = "point";

    o.text = lg(core::prefs().temperature != "0" ? "lg_p_celcius" : "lg_p_fahrenheit");
    o.fontSize = 40;
    TextPtr unit = Display::newText(&view, o);
    unit->setTextColor(255, 255, 255);
    unit->x = 384;
    unit->y = wheel.top + wheel.height + 60;
    unit->name = "unit";
}

std::string TempPwScene::wheels_value() const {
    if (!m_degrees || !m_hundredths)
        return {};
    const std::string degrees = m_degrees->getValues().front().value;
    // The wheels reach 104.99, but a reading stays within 94.00 to 104.00,
    // the range that the temperature editor and the charts hold to.
    if (degrees == std::to_string(k_highest))
        return degrees + ".00";
    return degrees + "." + m_hundredths->getValues().front().value;
}

void TempPwScene::backBtnRelease() {
    core::audiotap();
    const std::string value = wheels_value();
    // A value the database refuses keeps the wheels and the screen.
    if (!value.empty() && !core::db_insert(fordate(), core::keys::ba, value)) {
        tell_not_saved();
        return;
    }
    if (m_degrees)
        m_degrees->removeSelf();
    if (m_hundredths)
        m_hundredths->removeSelf();
    m_degrees.reset();
    m_hundredths.reset();
    leave();
}

void TempPwScene::trashBtnRelease() {
    // Leaves without storing or deleting anything.
    core::audiotap();
    leave();
}

void TempPwScene::on_remove(app::RemoveReason) {
    m_degrees.reset();
    m_hundredths.reset();
}

} // namespace day
