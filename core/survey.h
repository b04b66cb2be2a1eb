/*
 * The survey request. An outside survey service decides from a few facts of
 * the diary (installation id, location, the latest period starts, how many
 * entries the last three months hold, the first-start time) whether to offer
 * the user a survey. The record is encrypted with AES-256-CBC under the
 * survey key, sent to the survey server, and its answer kept as the survey
 * state that the month calendar reads for its invitation.
 *
 * The survey server's address and the key are settings with built-in
 * defaults; the file "build-settings.json" in the resource folder may
 * replace them ({"surveyServer": "...", "surveyKey": "..."}). The key is
 * never written to the log.
 *
 * The record describes the user's cycle and where she is: it leaves the
 * device only over https (a server setting of another scheme is refused),
 * follows no redirect, and only once she has consented to the processing of
 * her data (the accepted consent version, see data_processing_consent()).
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace core {

inline constexpr const char* k_build_settings_file = "build-settings.json";
inline constexpr const char* k_survey_path = "/rec.php";
// A "defer" answer pauses the requests this long.
inline constexpr double k_survey_defer_seconds = 7 * 86400;

struct SurveySettings {
    // The survey server's base address (https), without a closing "/".
    std::string server = "https://survey.pelun.example";
    // The AES-256 key: 32 printable ASCII characters.
    std::string key = "Pln7:survey-record-key/2014#A9xQ";
};

// The settings in force: the defaults, replaced by the settings file the
// first time they are asked for.
SurveySettings& survey_settings();
// Reads the settings file again (after the resource folder changed).
void reload_survey_settings();
// True when a key can serve as the survey key.
bool valid_survey_key(const std::string& key);

// The survey state: "unchecked" (no answer in this run, or cleared),
// "defer", "reject" or "success" with the link of the survey.
struct MASResponse {
    std::string state = "unchecked";
    std::optional<std::string> link;
};

// Builds and sends the survey record when it is due and the user has
// consented to the processing of her data; both arguments may be absent.
// The answer arrives later and updates the survey state.
void generateMASData(std::optional<double> latitude = std::nullopt,
                     std::optional<double> longitude = std::nullopt);
// The survey state record itself; an answer changes the record in force.
std::shared_ptr<MASResponse> getMASResponse();
// Puts a new record with state "unchecked" in force; a record obtained
// earlier keeps its contents.
void clearMASResponse();

// The steps of the request, for the request itself and for tests.
// The survey record of the active user for today.
nlohmann::json build_mas_record(std::optional<double> latitude, std::optional<double> longitude);
// The 16 bytes of the vector followed by the AES-256-CBC cipher text of the
// text (PKCS#7 padding), in standard Base64 on one line; "" when the key is
// not 32 bytes or the cipher fails.
std::string encrypt_mas_message(const std::string& plain, const std::string& key);
// The reverse, for the survey server's side in tests; nothing when the text
// does not decrypt.
std::optional<std::string> decrypt_mas_message(const std::string& base64, const std::string& key);
// Base64 text made safe for a query value ("+", "/" and "=" percent-encoded).
std::string query_escape(const std::string& text);
// Handles a complete answer text of the survey server.
void handle_mas_answer(const std::string& answer);

} // namespace core
