/*
 * Values as the database and the language texts take them. The app stores
 * every value as text and callers hand over texts and numbers alike (a user
 * id may be the number 0 or the text "0", a preference value the number 28
 * or the text "28"). TextValue accepts either and keeps the stored text form:
 * a whole number without a fraction ("5"), any other number in its shortest
 * decimal form ("150.5").
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The decimal text of a number as the app stores and shows it.
std::string number_text(double value);
std::string number_text(long long value);

// Reads a whole text as a number (leading and trailing blanks allowed, as the
// engine's tonumber does); nothing when the text is not a number.
std::optional<double> to_number(std::string_view text);

class TextValue {
public:
    TextValue(std::string text) : m_text(std::move(text)) {}
    TextValue(std::string_view text) : m_text(text) {}
    TextValue(const char* text) : m_text(text ? text : "") {}
    TextValue(int value) : m_text(number_text(static_cast<long long>(value))) {}
    TextValue(long value) : m_text(number_text(static_cast<long long>(value))) {}
    TextValue(long long value) : m_text(number_text(value)) {}
    TextValue(double value) : m_text(number_text(value)) {}

    const std::string& str() const { return m_text; }
    operator const std::string&() const { return m_text; }

private:
    std::string m_text;
};

} // namespace core
