/*
 * The user profile `pelun-userdata`: an optional birth date, height,
 * weight, ethnicity and country of the active user, each chosen on a
 * wheel. The values are five preferences of the user, all text: the birth
 * date "YYYY-MM-DD" with "----" or "--" for a part not given, the height in
 * whole centimetres, the weight in whole kilograms (whatever unit the
 * labels show), the ethnicity's position in its list and a two-letter
 * country code; "0" and "00" mean not given. The back control stores all
 * five; the back and menu keys leave without storing.
 */
#pragma once

#include "core/scenes.h"
#include "platform/native/picker.h"
#include "ui/picker.h"
#include "users/userscene.h"

#include <string>
#include <utility>
#include <vector>

namespace users {

struct Country {
    const char* code;
    const char* name;
};
// The country wheel after its first entry ("00", not given): 244 countries.
const std::vector<Country>& profile_countries();
// The ethnicity wheel after its first entry: 15 labels.
const std::vector<std::string>& profile_ethnicities();

class UserDataScene : public UserScene {
  public:
    enum Wheel { year, month, day, height, weight, race, country, wheel_count };

    // The stored values that the wheels at their current entries give.
    struct Values {
        std::string birth, height, weight, race, country;
    };
    Values values() const;
    // Entry k (1-based) of a wheel, and the entry it is turned to.
    void turn(Wheel wheel, int entry);
    int entry(Wheel wheel) const;
    int entries(Wheel wheel) const { return static_cast<int>(m_labels[wheel].size()); }
    const std::vector<std::string>& labels(Wheel wheel) const { return m_labels[wheel]; }

    // The back control: stores the profile, then leaves.
    void backBtnRelease() override;

    // The weight label of k kilograms for a weight unit ("0" lbs, "1" kg, else stone).
    static std::string weight_label(int kilograms, const std::string& unit);
    // The first year of the year wheel's last entry: the current year less 8.
    static int last_year();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool rebuilds_on_resize() const override { return false; }

  private:
    void make_labels();
    std::vector<int> start_entries() const;
    void save();
    // The row and column of a wheel in the classic look, mirrored in the
    // right-to-left language.
    std::pair<int, int> column_of(Wheel wheel) const;

    std::vector<std::string> m_labels[wheel_count];
    // Theme 50: one framed wheel each; other themes: one wheel widget a row.
    ui::PickerPtr m_framed[wheel_count];
    platform::native::PickerWheelPtr m_rows[3];
};

} // namespace users
