/*
 * Fixtures of the app shell's tests: the shared headless app
 * (tests/support/headless_app.h) in back-key mode, with the scene
 * manager's view on the stage, the SDK stand-ins at their start values and
 * the unhandled errors collected. Test screens count how often they are
 * made, built and destroyed.
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "support/headless_app.h"

#include <string>
#include <vector>

namespace shelltest {

// The Unix time of 2026-01-15 10:00 in Berlin.
inline constexpr double k_start_epoch = testsupport::k_app_start;

// How many screens of each kind were made and destroyed.
struct SceneCounts {
    int made = 0;
    int destroyed = 0;
};
SceneCounts& counts(const std::string& name);
void clear_counts();

// A screen with a title, a text with its name and a value it keeps in its
// module state.
class CountingScene : public app::Scene {
  public:
    explicit CountingScene(std::string parent = "pelun") : m_parent(std::move(parent)) {}
    ~CountingScene() override;
    int kept = 0; // survives a change of the screen to itself

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override { return "Title " + scene_name(); }
    std::string parent_scene() const override { return m_parent; }

  private:
    std::string m_parent;
    bool m_counted = false;
};

// Registers CountingScene under each name, with the given parent.
void register_counting(const std::vector<std::string>& names, const std::string& parent = "pelun");

class ShellFixture : public testsupport::HeadlessApp {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The alerts' messages, shown one first.
    static std::vector<std::string> alert_messages();
    // Errors that reached the unhandled-error handling.
    const std::vector<std::string>& errors() const { return m_errors; }

  private:
    std::vector<std::string> m_errors;
};

} // namespace shelltest
