/*
 * The first-start help page `pelun-firststart`, which a new user sees once
 * before the month calendar: a short help text and an OK button that opens
 * the calendar. The calendar's first build ends the first start.
 */
#pragma once

#include "app/scene.h"
#include "platform/display/display.h"

namespace community {

class FirstStartScene : public app::Scene {
  public:
    // What a tap on OK does.
    void confirm();

    platform::TextPtr help_text() const { return m_text; }
    platform::ShapePtr ok_button() const { return m_ok; }

    bool onKeyEvent(const platform::Event&) override { return false; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override { return {}; }

  private:
    platform::TextPtr m_text;
    platform::ShapePtr m_ok;
};

} // namespace community
