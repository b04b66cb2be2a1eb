/*
 * The libFuzzer entry of the backup reader (built with -DPELUN_FUZZ=ON and
 * clang): fuzz_backup CORPUS_DIR.
 */
#include "backup_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return backupfuzz::run_one_input(data, size);
}
