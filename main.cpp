/*
 * The pelun executable: reads the command line and hands over to the
 * headless driver or the desktop window.
 */
#include "platform/backends/launch.h"

int main(int argc, char** argv) { return platform::launch(argc, argv); }
