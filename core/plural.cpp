/*
 * Plural rules and the selectors of counted texts (see plural.h).
 */
#include "core/plural.h"

#include <algorithm>
#include <array>

namespace core {

namespace {

constexpr std::array<std::string_view, 6> k_names{"zero", "one", "two", "few", "many", "other"};
// The form of a text shown without a count.
constexpr std::string_view k_alone = "alone";

// The operands of a number as the CLDR rules name them: n the absolute
// value, i its integer digits, v the number of fraction digits written, f
// those digits as a number and t the same without trailing zeros. Integer
// digits beyond nine are kept only for the remainders (i % 10, i % 100), and
// `i_exact` says whether i is the whole integer part.
struct Operands {
    unsigned long long i = 0;
    bool i_exact = true;
    int v = 0;
    unsigned long long f = 0;
    unsigned long long t = 0;

    bool integral() const { return f == 0; }
    // n = value, for the whole values that the rules compare n with.
    bool n_is(unsigned long long value) const { return integral() && i_exact && i == value; }
    bool i_is(unsigned long long value) const { return i_exact && i == value; }
    unsigned i_mod(unsigned m) const { return static_cast<unsigned>(i % m); }
    unsigned f_mod(unsigned m) const { return static_cast<unsigned>(f % m); }
};

// One digit at s[pos], ASCII or Arabic-Indic (U+0660 .. U+0669, D9 A0 .. D9 A9
// in UTF-8); its value and its length in bytes, or nothing.
std::optional<std::pair<int, int>> digit_at(std::string_view s, std::size_t pos) {
    if (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
        return std::make_pair(s[pos] - '0', 1);
    if (pos + 1 < s.size() && static_cast<unsigned char>(s[pos]) == 0xD9) {
        const auto b = static_cast<unsigned char>(s[pos + 1]);
        if (b >= 0xA0 && b <= 0xA9)
            return std::make_pair(static_cast<int>(b - 0xA0), 2);
    }
    return std::nullopt;
}

std::optional<Operands> operands_of(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    Operands o;
    std::size_t pos = 0;
    int integer_digits = 0;
    constexpr unsigned long long k_cap = 1000000000ULL; // nine digits
    while (auto d = digit_at(s, pos)) {
        o.i = o.i * 10 + static_cast<unsigned long long>(d->first);
        if (o.i >= k_cap) {
            o.i %= k_cap;
            o.i_exact = false;
        }
        pos += static_cast<std::size_t>(d->second);
        ++integer_digits;
    }
    if (pos < s.size()) {
        // The decimal point, or the Arabic decimal separator U+066B (D9 AB).
        if (s[pos] == '.')
            pos += 1;
        else if (s.substr(pos, 2) == "\xD9\xAB")
            pos += 2;
        else
            return std::nullopt;
        while (auto d = digit_at(s, pos)) {
            if (o.v < 9)
                o.f = o.f * 10 + static_cast<unsigned long long>(d->first);
            ++o.v;
            pos += static_cast<std::size_t>(d->second);
        }
        if (o.v == 0 || pos < s.size())
            return std::nullopt;
    }
    if (integer_digits == 0 && o.v == 0)
        return std::nullopt;
    o.t = o.f;
    while (o.t != 0 && o.t % 10 == 0)
        o.t /= 10;
    return o;
}

bool in(unsigned value, unsigned low, unsigned high) {
    return value >= low && value <= high;
}

using Rule = PluralCategory (*)(const Operands&);
using C = PluralCategory;

// i = 1 and v = 0: English, German, Dutch, Italian, Catalan, Finnish, Swahili.
C rule_one_integer(const Operands& o) {
    return o.i_is(1) && o.v == 0 ? C::one : C::other;
}
// n = 1: Spanish, Bulgarian, Norwegian, Greek.
C rule_n_one(const Operands& o) {
    return o.n_is(1) ? C::one : C::other;
}
// i = 0,1: French and Portuguese.
C rule_zero_one(const Operands& o) {
    return o.i_is(0) || o.i_is(1) ? C::one : C::other;
}
C rule_romanian(const Operands& o) {
    if (o.i_is(1) && o.v == 0)
        return C::one;
    if (o.v != 0 || o.n_is(0) || (o.integral() && !o.n_is(1) && in(o.i_mod(100), 1, 19)))
        return C::few;
    return C::other;
}
// Croatian and Serbian.
C rule_croatian(const Operands& o) {
    if ((o.v == 0 && o.i_mod(10) == 1 && o.i_mod(100) != 11) || (o.f_mod(10) == 1 && o.f_mod(100) != 11))
        return C::one;
    if ((o.v == 0 && in(o.i_mod(10), 2, 4) && !in(o.i_mod(100), 12, 14)) ||
        (in(o.f_mod(10), 2, 4) && !in(o.f_mod(100), 12, 14)))
        return C::few;
    return C::other;
}
C rule_polish(const Operands& o) {
    if (o.i_is(1) && o.v == 0)
        return C::one;
    if (o.v == 0 && in(o.i_mod(10), 2, 4) && !in(o.i_mod(100), 12, 14))
        return C::few;
    if (o.v == 0 &&
        ((!o.i_is(1) && in(o.i_mod(10), 0, 1)) || in(o.i_mod(10), 5, 9) || in(o.i_mod(100), 12, 14)))
        return C::many;
    return C::other;
}
// Russian and Ukrainian.
C rule_russian(const Operands& o) {
    if (o.v != 0)
        return C::other;
    if (o.i_mod(10) == 1 && o.i_mod(100) != 11)
        return C::one;
    if (in(o.i_mod(10), 2, 4) && !in(o.i_mod(100), 12, 14))
        return C::few;
    return C::many;
}
C rule_macedonian(const Operands& o) {
    if ((o.v == 0 && o.i_mod(10) == 1 && o.i_mod(100) != 11) || (o.f_mod(10) == 1 && o.f_mod(100) != 11))
        return C::one;
    return C::other;
}
C rule_danish(const Operands& o) {
    return o.n_is(1) || (o.t != 0 && (o.i_is(0) || o.i_is(1))) ? C::one : C::other;
}
C rule_persian(const Operands& o) {
    return o.i_is(0) || o.n_is(1) ? C::one : C::other;
}
C rule_czech(const Operands& o) {
    if (o.v != 0)
        return C::many;
    if (o.i_is(1))
        return C::one;
    if (o.i_exact && o.i >= 2 && o.i <= 4)
        return C::few;
    return C::other;
}
C rule_arabic(const Operands& o) {
    if (o.n_is(0))
        return C::zero;
    if (o.n_is(1))
        return C::one;
    if (o.n_is(2))
        return C::two;
    if (o.integral() && in(o.i_mod(100), 3, 10))
        return C::few;
    if (o.integral() && in(o.i_mod(100), 11, 99))
        return C::many;
    return C::other;
}
// Chinese, Japanese, Korean, Indonesian, Thai: one form for every count.
C rule_none(const Operands&) {
    return C::other;
}

// By language number, in the order of the language tables.
constexpr std::array<Rule, 30> k_rules{
    rule_one_integer, // 1 en
    rule_one_integer, // 2 de
    rule_arabic,      // 3 ar
    rule_romanian,    // 4 ro
    rule_zero_one,    // 5 pt
    rule_n_one,       // 6 bg
    rule_zero_one,    // 7 fr
    rule_croatian,    // 8 hr
    rule_one_integer, // 9 nl
    rule_n_one,       // 10 es
    rule_one_integer, // 11 ca
    rule_one_integer, // 12 it
    rule_none,        // 13 zh-cn
    rule_none,        // 14 zh-tw
    rule_polish,      // 15 pl
    rule_one_integer, // 16 fi
    rule_russian,     // 17 uk
    rule_n_one,       // 18 no
    rule_croatian,    // 19 sr
    rule_russian,     // 20 ru
    rule_macedonian,  // 21 mk
    rule_danish,      // 22 da
    rule_none,        // 23 ko
    rule_n_one,       // 24 el
    rule_none,        // 25 id
    rule_persian,     // 26 fa
    rule_czech,       // 27 cz
    rule_none,        // 28 jp
    rule_one_integer, // 29 sw
    rule_none,        // 30 th
};

// "=1": a form for one exact count; its number, or nothing.
std::optional<unsigned long long> exact_count(std::string_view category) {
    if (category.size() < 2 || category.size() > 7 || category[0] != '=')
        return std::nullopt;
    unsigned long long n = 0;
    for (char c : category.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<unsigned long long>(c - '0');
    }
    return n;
}

Rule rule_of(int language) {
    return language >= 1 && language <= 30 ? k_rules[static_cast<std::size_t>(language - 1)]
                                           : rule_one_integer;
}

} // namespace

std::string_view plural_category_name(PluralCategory category) {
    return k_names[static_cast<std::size_t>(category)];
}

std::optional<PluralCategory> plural_category_named(std::string_view name) {
    for (std::size_t k = 0; k < k_names.size(); ++k)
        if (k_names[k] == name)
            return static_cast<PluralCategory>(k);
    return std::nullopt;
}

std::optional<PluralCategory> plural_category(int language, std::string_view number) {
    auto o = operands_of(number);
    if (!o)
        return std::nullopt;
    return rule_of(language)(*o);
}

std::vector<PluralCategory> plural_categories(int language) {
    // Every rule repeats with the last two digits from 20 on, so the whole
    // numbers up to 219 reach every category that any whole number reaches.
    std::array<bool, 6> seen{};
    for (unsigned long long n = 0; n < 220; ++n) {
        Operands o;
        o.i = n;
        seen[static_cast<std::size_t>(rule_of(language)(o))] = true;
    }
    std::vector<PluralCategory> out;
    for (std::size_t k = 0; k < seen.size(); ++k)
        if (seen[k])
            out.push_back(static_cast<PluralCategory>(k));
    return out;
}

PluralScan scan_plural_selectors(std::string_view text) {
    PluralScan scan;
    std::size_t pos = 0;
    while ((pos = text.find("{%", pos)) != std::string_view::npos) {
        if (pos + 3 >= text.size() || text[pos + 2] < '1' || text[pos + 2] > '9' || text[pos + 3] != '|') {
            pos += 2;
            continue;
        }
        PluralSelector sel;
        sel.pos = pos;
        sel.digit = text[pos + 2] - '0';
        const std::size_t close = text.find('}', pos);
        const std::string head = "{%" + std::string(1, text[pos + 2]) + "|...}";
        if (close == std::string_view::npos) {
            scan.problems.push_back(head + ": the forms have no closing \"}\"");
            break;
        }
        std::string_view body = text.substr(pos + 4, close - pos - 4);
        if (body.find("{%") != std::string_view::npos)
            scan.problems.push_back(head + ": a form may not hold another selector");
        std::size_t start = 0;
        for (;;) {
            const std::size_t bar = body.find('|', start);
            std::string_view alternative =
                body.substr(start, bar == std::string_view::npos ? bar : bar - start);
            const std::size_t colon = alternative.find(':');
            if (colon == std::string_view::npos) {
                scan.problems.push_back(head + ": \"" + std::string(alternative) +
                                        "\" needs a category and \":\" before its form");
            } else {
                PluralForm form{std::string(alternative.substr(0, colon)),
                                std::string(alternative.substr(colon + 1))};
                if (!plural_category_named(form.category) && !exact_count(form.category) &&
                    form.category != k_alone)
                    scan.problems.push_back(head + ": \"" + form.category +
                                            "\" is not a plural category (zero, one, two, few, many, other), "
                                            "an exact count (=1) nor \"alone\"");
                else if (std::any_of(sel.forms.begin(), sel.forms.end(),
                                     [&](const PluralForm& f) { return f.category == form.category; }))
                    scan.problems.push_back(head + ": the form \"" + form.category + "\" is given twice");
                sel.forms.push_back(std::move(form));
            }
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
        sel.length = close + 1 - pos;
        scan.selectors.push_back(std::move(sel));
        pos = close + 1;
    }
    return scan;
}

std::string resolve_plural_forms(std::string_view text, const std::vector<std::string>& values,
                                 int language) {
    if (text.find("{%") == std::string_view::npos)
        return std::string(text);
    const PluralScan scan = scan_plural_selectors(text);
    std::string out;
    std::size_t at = 0;
    for (const PluralSelector& sel : scan.selectors) {
        out += text.substr(at, sel.pos - at);
        at = sel.pos + sel.length;
        std::optional<Operands> count;
        if (static_cast<std::size_t>(sel.digit) <= values.size())
            count = operands_of(values[static_cast<std::size_t>(sel.digit) - 1]);
        // A form for the exact count first, then the count's category.
        auto form = std::find_if(sel.forms.begin(), sel.forms.end(), [&](const PluralForm& f) {
            auto n = exact_count(f.category);
            return n && count && count->v == 0 && count->i_is(*n);
        });
        auto with = [&](std::string_view name) {
            return std::find_if(sel.forms.begin(), sel.forms.end(),
                                [&](const PluralForm& f) { return f.category == name; });
        };
        if (form == sel.forms.end())
            form = count ? with(plural_category_name(rule_of(language)(*count))) : with(k_alone);
        if (form == sel.forms.end())
            form = with("other");
        if (form == sel.forms.end()) {
            for (auto f = sel.forms.begin(); f != sel.forms.end(); ++f)
                if (!exact_count(f->category) && f->category != k_alone)
                    form = f;
        }
        if (form != sel.forms.end())
            out += form->text;
    }
    out += text.substr(at);
    return out;
}

} // namespace core
