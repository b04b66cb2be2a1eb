/*
 * The world of the screen benchmarks: a fresh documents folder holding the
 * 20-year diary (or one of another length), with a headless app around it (an Android phone, the
 * virtual clock, the native stand-ins, every scene registered, a server
 * address that answers nothing). A benchmark's own world derives from it
 * and adds what its screens need (language, theme, the director).
 */
#pragma once

#include "support/diary_generator.h"

#include <filesystem>
#include <string>

namespace benchsupport {

class DiaryWorld {
  public:
    DiaryWorld(const DiaryWorld&) = delete;
    DiaryWorld& operator=(const DiaryWorld&) = delete;
    benchsupport::DiaryStats stats;
    // The documents folder.
    const std::filesystem::path& folder() const { return m_folder; }

  protected:
    // The folder's name begins with the prefix; the diary spans `years` (none: an empty diary).
    explicit DiaryWorld(const std::string& prefix, int years = 20);
    // Unloads the director and removes the folder.
    virtual ~DiaryWorld();

  private:
    std::filesystem::path m_folder;
};

} // namespace benchsupport
