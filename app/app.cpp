/*
 * The app above the platform. Until the app shell exists it installs a
 * plain start screen so that both backends can be tried.
 */
