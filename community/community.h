/*
 * What the community and onboarding screens hand the app at start-up: the
 * first-start screens, the calendar's small companion screens (help page,
 * news link page), the community sign-in and community screens, the web
 * page scenes, the subscriber blog, the partner e-mail and the about slides
 * under their scene names. The account client is `loginManager`
 * (loginmanager.h); the host through which they reach other subsystems is
 * in hooks.h.
 */
#pragma once

namespace community {

// Registers the screens of this folder with the scene manager. Calling it
// again changes nothing.
void install();

} // namespace community
