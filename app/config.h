/*
 * The server configuration `plxconfig`: the record through which the app's
 * server steers the consent texts, the nutrition button, the full-screen info
 * page, the privacy-request switches, the survey switch and the order of the
 * community tabs.
 *
 * At start-up the record gets its built-in defaults, the copy cached in
 * "plxconfig.json" by the last run replaces them, and a fresh copy is asked
 * of the app's server ("/!extras/plxconfig.php"); each valid answer is merged
 * into the record and cached again.
 *
 * Every value is checked for its type where it enters, from the cache file
 * and from the answer alike, so readers can rely on the C++ types below: a
 * value of the wrong type counts as absent (an answer then keeps the value
 * in force or brings back the default, as the merge rule of its key says;
 * the cache gives the default). A text that is not JSON at all changes
 * nothing.
 */
#pragma once

#include "platform/runtime/event.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app {

// One checkbox of a consent pop-up: its label and its links (addresses and
// labels in the same order; either list may be empty).
struct ConsentItem {
    std::string text;
    std::vector<std::string> urls;
    std::vector<std::string> urlTexts;

    bool operator==(const ConsentItem&) const = default;
};

// A consent record. The records for the server backup and the community
// carry no version and no mandatory switch of their own; those two fields
// then keep their defaults and mean nothing.
struct ConsentRecord {
    double version = 1;
    bool mandatory = true;
    std::vector<ConsentItem> list;
    // The introduction; a record without one shows the app's own text,
    // while an empty one shows none.
    std::optional<std::string> header;

    bool operator==(const ConsentRecord&) const = default;
};

struct PlxConfig {
    std::string nutritionButtonText = "Nutrition";
    std::array<double, 3> nutritionButtonColor{48, 204, 59}; // 0 to 255 each
    double fullscreenInfoVersion = 0;
    std::string fullscreenInfoURL;
    ConsentRecord t_and_c;
    ConsentRecord backup_t_and_c;
    ConsentRecord community_t_and_c;
    bool pr_request = false;
    bool pr_delete = false;
    bool use_mas = false;
    double mas_def = 9999;
    std::vector<std::string> com_order{"chat", "empowerment", "survey"};
    std::string com_first = "chat";

    bool operator==(const PlxConfig&) const = default;
};

// The name of the cache file in the documents folder and the server path.
inline constexpr const char* k_plxconfig_file = "plxconfig.json";
inline constexpr const char* k_plxconfig_path = "/!extras/plxconfig.php";

// The record in force for the whole run (global `plxconfig`).
PlxConfig& plxconfig();

// The built-in defaults. The consent links point at the app's server of
// platform::network::server_base_url() and at the app's blog site.
PlxConfig default_plxconfig();

// The whole record as JSON under the record's own key names (the cache
// file's format).
nlohmann::json plxconfig_to_json(const PlxConfig& config);

// Reads a cached record: every key present with its type is taken, every
// other key gets its default. A text that is not a JSON object gives the
// defaults.
PlxConfig plxconfig_from_cache_text(const std::string& text);

// A consent record as it arrives from the server or the cache: an object
// whose fields, where present, have their types ("version" a number,
// "mandatory" a switch, "list" a list of items with a text "text" and lists
// of texts "urls" and "urlTexts", "header" a text). Nothing when it is not
// such a record.
std::optional<ConsentRecord> consent_record_from_json(const nlohmann::json& value);

enum class MergeOutcome {
    merged,  // the answer was a JSON object or list and was merged
    ignored, // not JSON, or a JSON value that is neither object nor list
};

// Merges a server answer into the record by the rules of each key.
MergeOutcome merge_plxconfig_answer(PlxConfig& config, const std::string& body);

// What the server configuration asks of the layers above it. The
// composition root implements it and installs it before the start-up runs;
// tests install a stub.
class ConfigHost {
  public:
    virtual ~ConfigHost() = default;
    // Whether the month calendar has been shown since the last start or resume.
    virtual bool hasShownPelunScene() = 0;
    // Opens the consent pop-up, for a newer consent version arriving after that.
    virtual void showTermsPopup() = 0;
    // Leaves a breadcrumb with the crash reporter.
    virtual void breadcrumb(const std::string& text) = 0;
};

// The composition root installs its host at start; tests install a stub.
// Null takes the host away again.
void set_config_host(ConfigHost* host);
// Throws std::logic_error("app: no config host installed") when none is.
ConfigHost& config_host();

// The start-up steps: defaults, the cached copy, then the request to the
// app's server. The answer is merged and cached when it arrives. Call once.
void load_plxconfig();

// Handles the answer to the request ("networkRequest" event), as
// load_plxconfig's listener does.
void handle_plxconfig_answer(const platform::Event& event);

// Forgets the record (a new run, in tests).
void reset_plxconfig();

} // namespace app
