/*
 * The pelun executable: puts the app together and hands over to the
 * platform, which reads the command line and runs the headless driver or
 * the desktop window.
 */
#include "platform/backends/launch.h"
#include "root/root.h"

int main(int argc, char** argv) {
    root::install_services();
    root::install();
    return platform::launch(argc, argv);
}
