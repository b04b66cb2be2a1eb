/*
 * Appending records to the SDK stand-ins' log files.
 */
#include "platform/sdk/sdk_log.h"

#include "platform/device/files.h"
#include "platform/runtime/runtime.h"

namespace platform::sdk {

namespace {
constexpr std::uintmax_t k_rotate_bytes = 1024 * 1024;
}

bool append_record(const std::string& file, Json record) {
    record["time"] = Runtime::get().clock().epoch_seconds();
    if (auto size = file_size(file, Folder::Documents); size && *size > k_rotate_bytes)
        // A log that cannot be set aside grows on; the record is still appended.
        (void)rename_file(file, file + ".1", Folder::Documents);
    return static_cast<bool>(append_file(file, Folder::Documents,
                                         record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"));
}

} // namespace platform::sdk
