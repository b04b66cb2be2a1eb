/*
 * The memory of the benchmark's own process: the resident set now, and its
 * peak since the peak was last started anew (Linux keeps it in VmHWM and
 * starts it again when "5" is written to clear_refs).
 */
#pragma once

namespace benchsupport {

// The resident set now, in MB.
double resident_mb();
// The peak resident set since the last reset_peak (or the start), in MB.
double peak_resident_mb();
// Starts the peak anew at the resident set of now.
void reset_peak();

} // namespace benchsupport
