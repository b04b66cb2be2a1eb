/*
 * The pelun executable: installs the app and hands over to the platform,
 * which reads the command line and runs the headless driver or the desktop
 * window.
 */
#include "app/app.h"
#include "app/wiring.h"
#include "platform/backends/launch.h"

int main(int argc, char** argv) {
    app::install_services();
    app::install();
    return platform::launch(argc, argv);
}
