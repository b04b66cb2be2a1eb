/*
 * The photo picker stand-in.
 */
#include "platform/device/photos.h"

#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/display/display.h"
#include "platform/runtime/runtime.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Runs at most one photo picker at a time and reports its result as a "completion" event. Opening
// records the source and the listener; a prepared answer from the settings is queued on a timer,
// and both it and the driver end in answer_photo_picker. A chosen picture is first copied to the
// temporary folder, and only a successful copy or a cancel closes the picker and calls the
// listener.
struct Picker {
    bool open = false;
    PhotoSource source = PhotoSource::library;
    Listener listener;
    // Numbers the copies. Finishing a picker leaves it alone, so a later pick does not overwrite
    // an earlier copy.
    int copies = 0;
};

Picker& picker() {
    static Picker p;
    return p;
}

void finish(Event e) {
    // The listener is taken out and the picker closed before the call, so the listener may open
    // another picker itself. Clearing afterwards would wipe that new one.
    Listener listener = std::move(picker().listener);
    picker().listener = nullptr;
    picker().open = false;
    if (listener)
        Runtime::get().run_catching([&] { listener(e); }, "photo picker");
}

} // namespace

bool has_photo_source(PhotoSource source) {
    const DeviceProfile& dev = device();
    if (source == PhotoSource::camera)
        return dev.hasCamera && !is_simulator();
    return dev.hasPhotoLibrary;
}

bool show_photo_picker(PhotoSource source, Listener listener) {
    if (!has_photo_source(source) || picker().open)
        return false;
    picker().open = true;
    picker().source = source;
    picker().listener = std::move(listener);
    // Without a text here the picker stays open until answer_photo_picker is called.
    Json answer = device_setting("photoAnswer");
    if (answer.is_string()) {
        std::string file = answer.get<std::string>();
        Runtime::get().perform_with_delay(0, [file](const Event&) {
            // The picker may have been answered or reset before this timer fired.
            if (!picker().open)
                return;
            std::string message;
            // "cancel" becomes the empty path, which answer_photo_picker takes as a cancel. A
            // relative name is looked up in the documents folder.
            std::string path = file == "cancel" ? std::string() : file;
            if (!path.empty() && fs::path(path).is_relative())
                path = path_for_file(path, Folder::Documents);
            // A failed answer leaves the picker open, which would block every later
            // show_photo_picker, so a second call cancels it.
            if (!answer_photo_picker(path, message)) {
                log_line("photos", message + "; the picker is cancelled");
                answer_photo_picker("", message);
            }
        });
    }
    return true;
}

bool photo_picker_open() {
    return picker().open;
}

bool answer_photo_picker(const std::string& file, std::string& message) {
    if (!picker().open) {
        message = "no photo picker or camera is open";
        return false;
    }
    Event e;
    e.name = "completion";
    e.data["source"] = picker().source == PhotoSource::camera ? "camera" : "library";
    if (file.empty()) {
        e.data["completed"] = false;
        finish(std::move(e));
        return true;
    }
    std::string contents;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !read_file_at(file, contents)) {
        message = "cannot read the picture \"" + file + "\"";
        return false;
    }
    std::string ext = fs::path(file).extension().string();
    // The first pick of "cat.png" becomes "picked-photo-1.png"; a second file without an extension
    // becomes "picked-photo-2.jpg". The number is used up even when the write then fails.
    std::string name = "picked-photo-" + std::to_string(++picker().copies) + (ext.empty() ? ".jpg" : ext);
    if (auto r = write_file(name, Folder::Temporary, contents); !r) {
        message = r.message;
        return false;
    }
    std::string copy = path_for_file(name, Folder::Temporary);
    e.data["completed"] = true;
    e.data["file"] = copy;
    double w = 0, h = 0;
    // A picture whose size cannot be read still completes, but its event has no width or height.
    if (display_services().image_size(copy, w, h)) {
        e.data["width"] = w;
        e.data["height"] = h;
    }
    finish(std::move(e));
    return true;
}

// Drops the listener without calling it and restarts the numbering, so the next copy is number 1
// again.
void reset_photo_picker() {
    picker() = Picker{};
}

} // namespace platform
