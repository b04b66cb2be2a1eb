/*
 * The loopback community server as a program of its own, for the driver
 * scenarios: it serves the account commands, the community pages and the
 * pages of the app's server that the community screens load, with the
 * salts of this build's settings, until it gets SIGTERM or SIGINT.
 *
 *   fake_community [--account EMAIL:PASSWORD:NICK:IDHEX]... [--news-file FILE]
 *                  [--log FILE] [--newsletter ANSWER]
 *
 * It prints "listening on URL" once it listens. --news-file names a file
 * whose text is the answer to the calendar's news request, read anew at
 * each request; --log appends each account command ("cmd mail", the other
 * fields left out) to a file.
 */
#include "community/settings.h"
#include "support/fake_community.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void stop(int) {
    g_stop = 1;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, sep);)
        parts.push_back(part);
    return parts;
}

} // namespace

int main(int argc, char** argv) {
    std::string news_file, log_file, newsletter = "success";
    std::vector<testsupport::CommunityAccount> accounts;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--news-file") {
            news_file = value;
        } else if (flag == "--log") {
            log_file = value;
        } else if (flag == "--newsletter") {
            newsletter = value;
        } else if (flag == "--account") {
            const auto parts = split(value, ':');
            if (parts.size() < 4) {
                std::cerr << "fake_community: --account EMAIL:PASSWORD:NICK:IDHEX\n";
                return 2;
            }
            accounts.push_back({parts[0], parts[1], parts[2], parts[3]});
        } else {
            std::cerr << "fake_community: unknown option " << flag << "\n";
            return 2;
        }
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);

    const community::CommunitySettings& s = community::settings();
    testsupport::FakeCommunityServer server(s.salt1, s.salt2);
    for (const auto& a : accounts)
        server.add_account(a);
    server.set_newsletter_answer(newsletter);
    if (!news_file.empty())
        server.news = [news_file] {
            std::ifstream in(news_file);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        };
    if (!log_file.empty())
        server.on_command = [log_file](const testsupport::CommunityCommand& c) {
            std::ofstream out(log_file, std::ios::app);
            auto field = [&](const char* name) {
                auto it = c.find(name);
                return it == c.end() ? std::string() : it->second;
            };
            out << field("cmd") << " " << field("mail") << "\n";
        };
    std::cout << "listening on " << server.base_url() << std::endl;
    while (!g_stop)
        ::pause();
    return 0;
}
