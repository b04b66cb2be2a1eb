/*
 * The partner e-mail `pelun-partneremail`: a plain-text message in the
 * user's language that tells a partner the coming fertile days and
 * ovulation, the coming period days and the mood and symptoms of the last
 * three days. The scene composes it, hands it to the mail composer without
 * a recipient (the desktop build opens a "mailto:" address instead) and
 * returns to the calendar 200 ms after it was entered.
 *
 * The older variant `pelun-partneremail copy`, which nothing opens, has no
 * overdue line, starts its period lines at the unwrapped count (today or
 * in the past when the period is due or overdue) and always uses the
 * composer.
 */
#pragma once

#include "app/scene.h"

#include <string>
#include <string_view>

namespace community {

enum class PartnerMailVariant { current, older };

// The message body for the active user today.
std::string partner_mail_body(PartnerMailVariant variant);
// A day of the message: "05-Mar-2014".
std::string partner_mail_date(std::string_view day_key);
// The encoding of the desktop address: line feeds become CR LF, every byte
// but ASCII letters, digits and blanks "%" and two upper-case hexadecimal
// digits, and blanks "%20".
std::string url_encode(std::string_view text);
// `createPartnereMail`: composes the message and hands it over.
void createPartnereMail(PartnerMailVariant variant);

class PartnerEmailScene : public app::Scene {
  public:
    explicit PartnerEmailScene(PartnerMailVariant variant = PartnerMailVariant::current)
        : m_variant(variant) {}

    // The scene keeps no listener while it is shown.
    bool onKeyEvent(const platform::Event&) override { return false; }
    void onSystemEvent(const platform::Event&) override {}

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    bool listens_for_resize() const override { return false; }

  private:
    void back_to_calendar_soon(double ms);

    PartnerMailVariant m_variant;
};

} // namespace community
