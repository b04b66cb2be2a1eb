/*
 * The pelun executable: puts the app together and hands over to the
 * platform, which reads the command line and runs the headless driver or
 * the desktop window; when the run has ended, the app is taken down while
 * everything its screens use still exists.
 */
#include "platform/backends/launch.h"
#include "root/root.h"

int main(int argc, char** argv) {
    root::install_services();
    root::install();
    const int status = platform::launch(argc, argv);
    root::shut_down();
    return status;
}
