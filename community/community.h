/*
 * What the community and onboarding screens hand the app at start-up: the
 * first-start screens and the calendar's small companion screens (help page,
 * news link page) under their scene names.
 */
#pragma once

namespace community {

// Registers the screens of this folder with the scene manager. Calling it
// again changes nothing.
void install();

} // namespace community
