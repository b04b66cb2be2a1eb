/*
 * The app-wide system listener (start, suspend, resume, exit) and the three
 * small requests that go out with every ad configuration request: the
 * server's switch for error logging, the newest blog version and the
 * community address.
 */
#pragma once

#include "platform/runtime/event.h"

#include <optional>
#include <string>

namespace app {

// Clears `suspendTime` and registers the listener; once per run.
void install_system_listener();
// Removes the listener and cancels the resume timer (a new run, in tests).
void remove_system_listener();
// Cancels the pending resume timer, if any.
void cancelResumeTimer();
// True while the resume timer waits.
bool resume_timer_pending();

// The full address of a path on the app's server.
std::string server_url(const std::string& path);
// The failure test of the ad configuration, log-status and blog-version
// answers: the error flag, a status other than 200, or the body
// "No input file specified.\n".
bool server_answer_failed(const platform::Event& answer);

void request_log_status();
void request_blog_version();
// The empowerment page's address `customCommunityURL`: taken only from an
// answer with status 200 whose text is one https address; any other answer
// puts the default back (no address: the page of the app), and a network
// error leaves the address as it is.
void request_community_url();
std::optional<std::string> community_url_from_answer(int status, const std::string& body);
// The three requests, in this order.
void run_companion_requests();

} // namespace app
