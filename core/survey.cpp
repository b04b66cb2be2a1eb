/*
 * The survey request: the record, its encryption with OpenSSL's libcrypto,
 * the request to the survey server and the survey state.
 */
#include "core/survey.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/ascii.h"
#include "platform/device/files.h"
#include "platform/net/http.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <vector>

namespace core {

namespace {

// Decides whether a survey request is due, builds a JSON record from the local database, encrypts
// it, sends it as a query value and turns the answer into stored marks and a state in memory.
// generateMASData drives this path and handle_mas_answer ends it. The marks that handle_mas_answer
// writes under mas and masdef are the ones the next generateMASData reads before doing anything
// else. The settings and the response record live in function-local statics that are filled on
// first use.
constexpr std::size_t k_key_bytes = 32;
// This is also the AES block size, so it serves below as the room for padding and as the unit a
// cipher text must be a multiple of.
constexpr std::size_t k_iv_bytes = 16;

// Frees the context on every way out, so the early returns of the two cipher functions need no
// clean-up.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Returns the pointer by reference so that clearMASResponse can put another record in its place.
// Callers of getMASResponse share the record itself and see what handle_mas_answer writes into it.
std::shared_ptr<MASResponse>& response_in_force() {
    static std::shared_ptr<MASResponse> response = std::make_shared<MASResponse>();
    return response;
}

// The length test refuses a bare scheme with no host after it; the scheme may be in capitals.
bool is_https(const std::string& url) {
    return platform::ascii_lower(url.substr(0, 8)) == "https://" && url.size() > 8;
}

// Each setting is checked on its own, so a refused server does not discard a good key. A missing
// file leaves the defaults without a log line.
SurveySettings read_settings_file() {
    SurveySettings settings;
    std::string text;
    if (!platform::read_file(k_build_settings_file, platform::Folder::Resource, text))
        return settings;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // is caught by the next test.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        core_log("build settings: the file is not a JSON object and is ignored");
        return settings;
    }
    if (auto it = j.find("surveyServer");
        it != j.end() && it->is_string() && !it->get<std::string>().empty()) {
        std::string server = it->get<std::string>();
        // k_survey_path brings its own "/". A value that is only a scheme shrinks to "https:" here
        // and is then refused.
        while (!server.empty() && server.back() == '/')
            server.pop_back();
        if (is_https(server))
            settings.server = server;
        else
            core_log("build settings: the survey server must be an https address; the built-in one stays");
    }
    if (auto it = j.find("surveyKey"); it != j.end()) {
        if (it->is_string() && valid_survey_key(it->get<std::string>()))
            settings.key = it->get<std::string>();
        else
            core_log("build settings: the survey key is not 32 printable characters; the built-in key stays");
    }
    return settings;
}

std::optional<SurveySettings>& settings_slot() {
    static std::optional<SurveySettings> slot;
    return slot;
}

// Every started group of 3 bytes takes 4 characters: 16 bytes give 4 * (18 / 3) = 24.
// EVP_EncodeBlock also writes a closing NUL, which it does not count and which falls on the
// string's own terminator.
std::string base64_encode(const unsigned char* data, std::size_t size) {
    std::string out(4 * ((size + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::optional<std::vector<unsigned char>> base64_decode(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t size = static_cast<std::size_t>(n);
    // Each closing "=" stands for one byte that was never there: 24 characters ending in "=="
    // decode to 18 bytes and are cut to 16.
    if (text.size() >= 1 && text[text.size() - 1] == '=')
        --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=')
        --size;
    out.resize(size);
    return out;
}

// Entries of the active user with day keys from..to: all of them, and those of kind "!ba!".
std::pair<long long, long long> count_window(const std::string& user, const std::string& from,
                                             const std::string& to) {
    // Both ends of the range count, and the comparison relies on day keys sorting in date order.
    // SUM over no rows is NULL, which COALESCE turns into 0. The kind is bound first because its
    // placeholder stands first.
    auto st = db().prepare("SELECT COUNT(*), COALESCE(SUM(CASE WHEN kind = ? THEN 1 ELSE 0 END), 0) "
                           "FROM data WHERE userid = ? AND day >= ? AND day <= ?");
    st.bind_all({core::keys::ba, user, from, to});
    if (!st.step())
        return {0, 0};
    return {st.integer(0), st.integer(1)};
}

} // namespace

// Space (0x20) to "~" (0x7e) pass; control bytes and every byte of a non-ASCII character fail. The
// length is counted in bytes.
bool valid_survey_key(const std::string& key) {
    return key.size() == k_key_bytes &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

SurveySettings& survey_settings() {
    auto& slot = settings_slot();
    if (!slot)
        slot = read_settings_file();
    return *slot;
}

// The new settings are assigned into the same slot, so a reference from an earlier
// survey_settings() shows the new values.
void reload_survey_settings() {
    settings_slot() = read_settings_file();
}

std::shared_ptr<MASResponse> getMASResponse() {
    return response_in_force();
}

void clearMASResponse() {
    response_in_force() = std::make_shared<MASResponse>();
}

nlohmann::json build_mas_record(std::optional<double> latitude, std::optional<double> longitude) {
    const std::string user = prefs().actuserid;
    nlohmann::json record;
    record["r"] = db_getvaluepref(0, core::keys::rnd_id).value_or(make_installation_id());
    // An absent coordinate goes out as 0, so the array holds two numbers in every case.
    record["g"] = nlohmann::json::array({latitude.value_or(0), longitude.value_or(0)});

    nlohmann::json starts = nlohmann::json::array();
    // Newest first; with fewer than four starts the array is shorter, and with none it is empty.
    auto st = db().prepare("SELECT day FROM data WHERE userid = ? AND kind = ? ORDER BY day DESC LIMIT 4");
    st.bind_all({user, core::keys::sp});
    while (st.step())
        starts.push_back(st.text(0));
    record["p"] = starts;

    const std::string today = day_key_of(now_seconds());
    nlohmann::json t = nlohmann::json::array();
    nlohmann::json u = nlohmann::json::array();
    // Three adjoining windows of 30 days, the latest first: today-29 to today, today-59 to
    // today-30, today-89 to today-60. No day is counted twice, and both arrays keep this order.
    for (int w = 0; w < 3; ++w) {
        const std::string from = add_days(today, -(29 + 30 * w));
        const std::string to = add_days(today, -(30 * w));
        auto [all, temperatures] = count_window(user, from, to);
        u.push_back(all);
        t.push_back(temperatures);
    }
    record["t"] = t;
    record["u"] = u;

    if (auto first = db_getvaluepref(0, core::keys::fst))
        record["f"] = *first;
    else
        record["f"] = static_cast<long long>(std::floor(now_seconds()));
    return record;
}

std::string encrypt_mas_message(const std::string& plain, const std::string& key) {
    if (key.size() != k_key_bytes)
        return {};
    // A fresh random vector makes equal records give different messages. If no random bytes can be
    // had the call fails, as the zeros in the array must not be used.
    std::array<unsigned char, k_iv_bytes> iv{};
    if (RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1)
        return {};
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return {};
    const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
    // OpenSSL takes bare pointers and reads 32 key bytes and 16 vector bytes, which is why the key
    // length is checked first.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_bytes, iv.data()) != 1)
        return {};
    // The vector first, then the cipher text (at most one block of padding more).
    std::vector<unsigned char> message(k_iv_bytes + plain.size() + k_iv_bytes);
    std::copy(iv.begin(), iv.end(), message.begin());
    int written = 0, last = 0;
    if (EVP_EncryptUpdate(ctx.get(), message.data() + k_iv_bytes, &written,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        return {};
    // Writes the last, padded block. A text of 100 bytes gives 112 of cipher text and a message of
    // 128; a text of 32 bytes gains a whole block and gives 48.
    if (EVP_EncryptFinal_ex(ctx.get(), message.data() + k_iv_bytes + written, &last) != 1)
        return {};
    message.resize(k_iv_bytes + static_cast<std::size_t>(written + last));
    return base64_encode(message.data(), message.size());
}

std::optional<std::string> decrypt_mas_message(const std::string& base64, const std::string& key) {
    if (key.size() != k_key_bytes)
        return std::nullopt;
    auto bytes = base64_decode(base64);
    // The shortest message is the vector and one block, 32 bytes, because even an empty text is
    // padded to a full block.
    if (!bytes || bytes->size() < 2 * k_iv_bytes || bytes->size() % k_iv_bytes != 0)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_bytes, bytes->data()) != 1)
        return std::nullopt;
    // OpenSSL may write up to one block more than the cipher text's length, and the room taken by
    // the vector in bytes->size() is exactly that block.
    std::string plain(bytes->size(), '\0');
    int written = 0, last = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (EVP_DecryptUpdate(ctx.get(), out, &written, bytes->data() + k_iv_bytes,
                          static_cast<int>(bytes->size() - k_iv_bytes)) != 1)
        return std::nullopt;
    // The padding is checked here, so this is where a wrong key mostly shows.
    if (EVP_DecryptFinal_ex(ctx.get(), out + written, &last) != 1)
        return std::nullopt;
    plain.resize(static_cast<std::size_t>(written + last));
    return plain;
}

std::string query_escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 8);
    // The unsigned type matters: std::isalnum must not get a negative value, and the shift must
    // give an index from 0 to 15. "+" is 0x2B and becomes "%2B".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The old deferral mark goes first, so only a new "defer" leaves one. The words are tried in the
// order "defer", "no", "http" and the first one found decides: "Defer, no survey" is a deferral.
// An unknown answer is logged and leaves the state as it was.
void handle_mas_answer(const std::string& answer) {
    core::bookkeeping(db_deletepref(0, core::keys::masdef));
    const std::string lower = platform::ascii_lower(answer);
    MASResponse& state = *response_in_force();
    if (lower.find("defer") != std::string::npos) {
        core::bookkeeping(
            db_insertpref(0, core::keys::masdef, static_cast<long long>(std::floor(now_seconds()))));
        state.state = "defer";
        state.link.reset();
    } else if (lower.find("no") != std::string::npos) {
        // While this mark is stored, generateMASData returns at its first test.
        core::bookkeeping(db_insertpref(0, core::keys::mas, "1"));
        state.state = "reject";
        state.link.reset();
    } else if (lower.find("http") != std::string::npos) {
        // The link is taken from the original answer, not the lower-case copy, since paths may
        // depend on case. White space such as a closing line break is dropped.
        std::string link;
        for (unsigned char c : answer)
            if (!std::isspace(c))
                link += static_cast<char>(c);
        state.state = "success";
        state.link = link;
    } else {
        core_log("survey: an answer without a known word: " + answer);
    }
}

void generateMASData(std::optional<double> latitude, std::optional<double> longitude) {
    if (db_getvaluepref(0, core::keys::mas, "0") == "1")
        return;
    // A deferral at second 1000000 blocks requests until 1604800, when seven days have passed. A
    // mark later than the present, as after the clock was set back, blocks too.
    if (auto deferred = to_number(db_getvaluepref(0, core::keys::masdef, "0")))
        if (*deferred > 0 && now_seconds() - *deferred < k_survey_defer_seconds)
            return;
    if (!shell_use_mas())
        return;
    if (!data_processing_consent())
        return;

    const SurveySettings& settings = survey_settings();
    // survey_settings() hands out a reference that can be changed, so the address is checked again
    // here and not only when the file is read.
    if (!is_https(settings.server)) {
        core_log("survey: the survey server is not an https address; nothing is sent");
        return;
    }
    const std::string plain =
        build_mas_record(latitude, longitude).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string message = encrypt_mas_message(plain, settings.key);
    // A finished message holds at least the vector and one block, so an empty text can only mean
    // failure.
    if (message.empty()) {
        core_log("survey: the record could not be encrypted");
        return;
    }
    // The Base64 text holds "+", "/" and "="; escaped, a "+" is not read as a space.
    const std::string url = settings.server + k_survey_path + "?q=" + query_escape(message);
    platform::network::RequestParams params;
    params.redirects = platform::network::Redirects::none;
    platform::network::request(
        url, "GET",
        [](const platform::Event& e) {
            if (e.text("phase") != "ended")
                return;
            if (e.data.value("isError", false)) {
                core_log("survey: network error: " + e.text("errorMessage"));
                return;
            }
            handle_mas_answer(e.text("response"));
        },
        std::move(params));
}

} // namespace core
