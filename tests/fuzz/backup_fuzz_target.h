/*
 * One input of the backup reader's fuzz run: the bytes as an incoming backup
 * file, validated and, when complete, restored; then as an older Android
 * backup and as a theme text. Shared by the libFuzzer program and the
 * deterministic corpus run of the normal tests.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace backupfuzz {

// Runs one input. Aborts when the database is unsound afterwards; returns 0.
int run_one_input(const std::uint8_t* data, std::size_t size);

} // namespace backupfuzz
