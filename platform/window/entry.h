/*
 * The one entry point of the window module (libpelun_window.so). The
 * program loads the module with dlopen when it opens a window and calls
 * this; everything else the module uses comes from the program itself,
 * which exports the platform layer's symbols for it.
 */
#pragma once

extern "C" {
// Opens the window and runs the loop until the window is closed or the app
// leaves. Returns the exit status.
int pelun_window_run();
}

// The file name of the module, found beside the program.
#define PELUN_WINDOW_MODULE "libpelun_window.so"
// The name of the entry point, as dlsym looks it up.
#define PELUN_WINDOW_ENTRY "pelun_window_run"
