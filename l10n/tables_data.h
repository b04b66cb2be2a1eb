/*
 * The language tables as the build embeds them: the generator reads the
 * table files, checks them against the key inventory and writes them out as
 * constant arrays, so applying a table at run time is a straight pass of
 * assignments with no file access and no parsing.
 */
#pragma once

#include <span>

namespace l10n::data {

struct Text {
    const char* key;
    const char* text;
};

struct List {
    const char* key;
    std::span<const char* const> items;
};

struct Table {
    const char* module; // "" for the live module, "four" for the four-language module
    int number;         // 0 for the language-independent texts
    const char* code;
    const char* operation;
    const char* translator; // "" when none is named
    std::span<const Text> texts;
    std::span<const List> lists;
};

enum class Kind { list, text, global, screen };

struct Key {
    Kind kind;
    const char* name;
    unsigned placeholders;       // bit n set: "%n" allowed
    int entries;                 // lists: the number of entries
    const char* default_wording; // nullptr when readers carry none
};

std::span<const Table> tables();
const Table& global_texts();
std::span<const Key> keys();

} // namespace l10n::data
