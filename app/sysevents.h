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
// The logging switch of a log-status answer: its second field when that is
// exactly "0" or "1" (blanks and line breaks around it aside), else "1".
std::string log_status_value(const std::string& body);
// The community address of an answer: the answer when it is one https
// address (blanks around it aside), else nothing.
std::optional<std::string> community_address(const std::string& body);
void request_blog_version();
void request_community_url();
// The three requests, in this order.
void run_companion_requests();

} // namespace app
