/*
 * A fresh phone-sized stage for the benchmarks that draw the platform's own
 * widgets: the resource and documents folders and the renderer set once per
 * process, then a virtual clock and an empty 1080×1920 display each time.
 */
#pragma once

namespace benchsupport {

// Starts the runtime and the display anew; the folders and the renderer are
// set only the first time.
void fresh_stage();

} // namespace benchsupport
