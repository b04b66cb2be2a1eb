/*
 * Web views and the web pop-up, without an HTML engine. A page is fetched
 * (a file is read; http and https go through the HTTP client, so the loop
 * never waits) and shown as text: the page's title on a bar, its text
 * below, and one tappable line for each link. A navigation, whether a
 * tapped link, the driver's `navigate`, back or a request from code, is
 * first put to the urlRequest listeners, any of which may refuse it.
 */
#include "platform/native/webview.h"

#include "platform/ascii.h"
#include "platform/device/files.h"
#include "platform/native/overlay.h"
#include "platform/net/http.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::native {

namespace {

namespace fs = std::filesystem;

// Takes a navigation through steps that the loop drives: start() gives it a load number and a
// zero-delay timer, the timer has ask() collect the listeners' answers, and load() then reads the
// file or sends the request. The outcome reaches loaded() or failed(), which drop it when its
// number is no longer m_load. loaded() has parse_page() split the HTML, makes the links absolute
// with resolve_url() and calls draw(), which rebuilds the view's display objects. The views share
// one static state, which holds weak references to them and to the pop-up, the listener ids and
// the cut mark.
struct WebState {
    // Oldest first, since make_view() appends; frontWebView() relies on this order. The references
    // are weak, so the list keeps no view alive.
    std::vector<std::weak_ptr<WebView>> views;
    std::weak_ptr<WebView> popup;
    // One counter serves all views, so an id given out by one view never matches a listener of
    // another.
    ListenerId next_listener = 1;
    std::string cut_mark = "\u2026 (page cut)";
};

WebState& state() {
    static WebState s;
    return s;
}

// A view takes in this much of a page's text, a few times what the largest
// screen can show; a title and a link's text are one line each.
constexpr std::size_t k_page_text_most = 8192;
// Both limits count bytes of UTF-8, not characters, and the mark added after a cut comes on top of
// them.
constexpr std::size_t k_line_most = 512;

// Cuts a text to at most `most` bytes, at a line end or a blank in its last
// quarter where there is one, else between two characters.
std::string cut_text(const std::string& text, std::size_t most) {
    // The text must be at least `most` bytes long, which the callers check first. With most = 512,
    // a blank or line end at offsets 384 to 512 becomes the cut; an earlier one would waste too
    // much of the text, so the cut then stays at 512.
    std::size_t cut = most;
    const std::size_t at = text.find_last_of("\n ", most);
    if (at != std::string::npos && at >= most - most / 4)
        cut = at;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back to a byte that starts
    // one keeps the cut from leaving half a character at the end.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string out = text.substr(0, cut);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n'))
        out.pop_back();
    return out;
}

std::string scheme_of(const std::string& url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    for (std::size_t i = 1; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ':')
            return platform::ascii_lower(url.substr(0, i));
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

// Removes "." and ".." segments from an absolute path ("/a/b/../c" → "/a/c").
std::string normalise_path(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string seg;
    while (std::getline(in, seg, '/')) {
        if (seg.empty() || seg == ".")
            continue;
        if (seg == "..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" becomes "/a".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(seg);
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    // Splitting at "/" loses a final slash, so it is put back here. The folder check in load()
    // depends on that: it compares with a prefix that must end in a slash.
    if (out.empty() || (!path.empty() && path.back() == '/'))
        out += "/";
    return out;
}

std::string decode_entities(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        // A name of more than nine characters is not taken for an entity, so a lone "&" stays as
        // text even when a semicolon follows much later.
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string name = s.substr(i + 1, semi - i - 1);
        std::string rep;
        if (name == "amp")
            rep = "&";
        else if (name == "lt")
            rep = "<";
        else if (name == "gt")
            rep = ">";
        else if (name == "quot")
            rep = "\"";
        else if (name == "apos")
            rep = "'";
        else if (name == "nbsp")
            rep = " ";
        else if (name.size() > 1 && name[0] == '#') {
            unsigned long cp = 0;
            try {
                // std::stoul throws when there are no digits, as in "&#x;", or when the number is
                // too large. Both end as 0, which the check below turns into the replacement
                // character U+FFFD.
                cp = (name[1] == 'x' || name[1] == 'X') ? std::stoul(name.substr(2), nullptr, 16)
                                                        : std::stoul(name.substr(1), nullptr, 10);
            } catch (...) {
                cp = 0;
            }
            // Zero, values past the end of Unicode and the surrogate range have no valid UTF-8
            // form, so they must not reach the encoder below.
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
            // Encodes the code point as one to four bytes of UTF-8. For example, "&#8364;" is
            // 0x20AC, which takes the three-byte branch and gives E2 82 AC.
            if (cp < 0x80) {
                rep += static_cast<char>(cp);
            } else if (cp < 0x800) {
                rep += static_cast<char>(0xC0 | (cp >> 6));
                rep += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                rep += static_cast<char>(0xE0 | (cp >> 12));
                rep += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                rep += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                rep += static_cast<char>(0xF0 | (cp >> 18));
                rep += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                rep += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                rep += static_cast<char>(0x80 | (cp & 0x3F));
            }
        } else {
            out += s[i];
            continue;
        }
        out += rep;
        // Goes on after the semicolon without reading the replacement again, so "&amp;lt;" gives
        // the text "&lt;" and not "<".
        i = semi;
    }
    return out;
}

// Collapses blanks within lines and empty lines between them.
std::string tidy(const std::string& raw) {
    std::string out;
    bool space = false, newline = false;
    int newlines = 0;
    for (char c : raw) {
        if (c == '\n') {
            newline = true;
            ++newlines;
            space = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            space = true;
            continue;
        }
        // Blanks and line ends are only noted when met and written once a visible character
        // follows, so none remain at the start or end. Two or more line ends become one empty
        // line: "a \n\n\n b" gives "a\n\nb".
        if (newline && !out.empty())
            out += newlines > 1 ? "\n\n" : "\n";
        else if (space && !out.empty())
            out += ' ';
        newline = space = false;
        newlines = 0;
        out += c;
    }
    return out;
}

// Finds the value of an attribute in the inside of a tag, with entities decoded; empty when it is
// missing. The search runs on a lower-case copy, so `name` must be in lower case, while the value
// is taken from the original tag and keeps its case.
std::string attribute(const std::string& tag, const std::string& name) {
    const std::string l = platform::ascii_lower(tag);
    std::size_t pos = 0;
    while ((pos = l.find(name, pos)) != std::string::npos) {
        const bool starts = pos > 0 && std::isspace(static_cast<unsigned char>(l[pos - 1]));
        std::size_t p = pos + name.size();
        while (p < l.size() && std::isspace(static_cast<unsigned char>(l[p])))
            ++p;
        // A match counts only with a blank before it and "=" after it. This keeps a search for
        // "href" from stopping at "data-href".
        if (!starts || p >= l.size() || l[p] != '=') {
            pos += name.size();
            continue;
        }
        ++p;
        while (p < l.size() && std::isspace(static_cast<unsigned char>(l[p])))
            ++p;
        if (p >= tag.size())
            return {};
        if (tag[p] == '"' || tag[p] == '\'') {
            const char q = tag[p];
            // A value whose closing quote is missing runs to the end of the tag.
            const std::size_t end = tag.find(q, p + 1);
            return decode_entities(
                tag.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1));
        }
        std::size_t end = p;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>')
            ++end;
        return decode_entities(tag.substr(p, end - p));
    }
    return {};
}

// Tells which tags break a line. Names must come in lower case, as parse_page() makes them.
// Opening and closing tags both count, so "<p>a</p><p>b</p>" puts two line ends between a and b,
// which tidy() keeps as an empty line, while "a<br>b" gets a single one.
bool is_block(const std::string& tag) {
    static const char* const k_blocks[] = {
        "p",      "div",    "br",   "li",         "ul",    "ol", "h1",      "h2",      "h3",
        "h4",     "h5",     "h6",   "tr",         "table", "hr", "section", "article", "nav",
        "header", "footer", "form", "blockquote", "pre",   "dd", "dt"};
    for (const char* b : k_blocks)
        if (tag == b)
            return true;
    return false;
}

double text_height(const std::string& text, const std::string& font, double size, double width) {
    return display_services().measure_text(text, font, size, width, TextAlign::left).height;
}

// Cuts a line of a page (its title, a link's text) that no screen could
// show whole.
std::string one_line(std::string text) {
    if (text.size() > k_line_most)
        text = cut_text(text, k_line_most) + "\u2026";
    return text;
}

} // namespace

// Reads the HTML once from front to back and builds no tree: a few flags say where the text goes.
// The raw title, text and link texts are gathered first and tidied only when complete, since
// blanks may be spread over several chunks.
PageContent parse_page(const std::string& html) {
    PageContent page;
    std::string text;
    std::string skip_until; // inside script or style: the closing tag
    bool in_title = false;
    std::string title;
    std::optional<WebView::Link> link;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        if (html[i] != '<') {
            const std::size_t next = html.find('<', i);
            const std::string chunk =
                html.substr(i, next == std::string::npos ? std::string::npos : next - i);
            i = next == std::string::npos ? html.size() : next;
            if (!skip_until.empty())
                continue;
            const std::string decoded = decode_entities(chunk);
            if (in_title)
                title += decoded;
            else {
                // The text of a link goes into the page's text as well as into the link, so the
                // page reads whole without its link lines.
                text += decoded;
                if (link)
                    link->text += decoded;
            }
            continue;
        }
        const std::size_t close = html.find('>', i);
        // A tag that is never closed ends the parse; what was gathered before it is kept.
        if (close == std::string::npos)
            break;
        const std::string tag = html.substr(i + 1, close - i - 1);
        i = close + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        std::string name;
        for (std::size_t k = closing ? 1 : 0; k < tag.size(); ++k) {
            const char c = tag[k];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '>')
                break;
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Within a script or style, other tags are thrown away until the matching closing tag
        // comes, so markup in a script's strings adds no text or links.
        if (!skip_until.empty()) {
            if (closing && name == skip_until)
                skip_until.clear();
            continue;
        }
        if (!closing && (name == "script" || name == "style")) {
            skip_until = name;
            continue;
        }
        if (name == "title") {
            in_title = !closing;
            continue;
        }
        if (name == "a") {
            // Links do not nest: a new "a" tag finishes the open link just as "</a>" does. A link
            // still open at the end of the page is added after the loop.
            if (link) {
                link->text = tidy(link->text);
                page.links.push_back(*link);
                link.reset();
            }
            if (!closing) {
                std::string href = attribute(tag, "href");
                if (!href.empty())
                    link = WebView::Link{{}, href};
            }
            continue;
        }
        if (is_block(name))
            text += "\n";
        else if (name == "td" || name == "th" || name == "img")
            text += " ";
    }
    if (link) {
        link->text = tidy(link->text);
        page.links.push_back(*link);
    }
    page.title = tidy(title);
    page.text = tidy(text);
    // A link without text, such as one around an image, shows its address, so that its line is not
    // blank.
    for (auto& l : page.links)
        if (l.text.empty())
            l.text = l.url;
    return page;
}

std::string resolve_url(const std::string& base, const std::string& href) {
    if (href.empty())
        return base;
    if (!scheme_of(href).empty())
        return href;
    const std::string scheme = scheme_of(base);
    if (scheme.empty())
        return href;
    // Splits the base into origin ("http://host:port" or "file://") and path.
    std::string origin, path;
    const std::size_t after_scheme = scheme.size() + 1;
    if (base.compare(after_scheme, 2, "//") == 0) {
        const std::size_t path_start = base.find('/', after_scheme + 2);
        origin = base.substr(0, path_start);
        path = path_start == std::string::npos ? "/" : base.substr(path_start);
    } else {
        return href; // mailto: and such have no folders to be relative to
    }
    const std::size_t cut = path.find_first_of("?#");
    const std::string path_only = cut == std::string::npos ? path : path.substr(0, cut);
    // Must be tested before the plain "/" case below, which would take the host name for the first
    // folder of a path.
    if (href.rfind("//", 0) == 0)
        return scheme + ":" + href;
    if (href[0] == '#')
        return origin + path_only + href;
    if (href[0] == '?')
        return origin + path_only + href;
    std::string rest, tail;
    // The query and fragment are set aside so that slashes and dots in them are not treated as
    // path segments.
    const std::size_t hcut = href.find_first_of("?#");
    rest = hcut == std::string::npos ? href : href.substr(0, hcut);
    tail = hcut == std::string::npos ? std::string() : href.substr(hcut);
    std::string joined;
    if (rest.empty())
        joined = path_only;
    else if (rest[0] == '/')
        joined = rest;
    else
        joined = path_only.substr(0, path_only.find_last_of('/') + 1) + rest;
    return origin + normalise_path(joined) + tail;
}

// Draws nothing: draw() calls shared_from_this(), which throws until a shared_ptr owns the view.
// make_view() makes the first drawing through resize().
WebView::WebView(Passkey, double width, double height)
    : m_w(std::max(0.0, width)), m_h(std::max(0.0, height)) {
    name = "web view";
}

WebView::~WebView() {
    for (auto id : m_timers)
        Runtime::get().cancel_timer(id);
}

// Returns a fresh id even when the listener is empty or the view is removed; nothing is stored
// then, and removing that id later does nothing.
ListenerId WebView::addUrlRequestListener(Listener fn) {
    ListenerId id = state().next_listener++;
    if (fn && !removed())
        m_listeners.emplace_back(id, std::move(fn));
    return id;
}

void WebView::removeUrlRequestListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& p) { return p.first == id; });
}

void WebView::request(const std::string& url) {
    // Without a base folder, load() refuses file links from the page, though code may still
    // request a file URL itself.
    m_base_folder.reset();
    start(url, Kind::other);
}

void WebView::request(const std::string& file, Folder base) {
    const std::string path = path_for_file(file, base);
    const std::string folder = path_for_file("", base);
    if (path.empty()) {
        m_base_folder.reset();
        // A name that leaves its folder is reported like a page that is not there.
        std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
        // Taking a new load number makes older answers stale and lets failed() accept this one.
        // The timer keeps the event out of the caller's own call.
        const std::uint64_t load = ++m_load;
        m_timers.push_back(Runtime::get().perform_with_delay(0, [weak, load, file](const Event&) {
            if (auto self = weak.lock())
                self->failed(load, file, k_web_error_not_allowed, "the file name leaves its folder");
        }));
        return;
    }
    // The final slash matters for the prefix test in load(): with "/app/www/", a path such as
    // "/app/www2/x" does not match. Both sides go through normalise_path(), so they can be
    // compared as plain text.
    m_base_folder = normalise_path(fs::absolute(folder).string() + "/");
    start("file://" + normalise_path(fs::absolute(path).string()), Kind::other);
}

bool WebView::back() {
    if (m_history.size() < 2)
        return false;
    // The history is left alone here. load() drops the last entry only after the listeners have
    // agreed, so a refused step back changes nothing.
    start(m_history[m_history.size() - 2], Kind::history);
    return true;
}

// Also drops a navigation whose timer has not run yet, since its number no longer matches. No
// event is sent to the listeners.
void WebView::stop() {
    ++m_load; // a later answer of the load under way is dropped
    m_loading = false;
    cancel_request();
}

void WebView::cancel_request() {
    if (m_request)
        network::cancel(m_request);
    m_request = 0;
}

void WebView::reload() {
    // Goes past the listeners as type "other", and loaded() adds no second history entry for the
    // same URL.
    if (!m_url.empty())
        start(m_url, Kind::other);
}

void WebView::navigate(const std::string& url) {
    // Counts as a link, so the folder rule for file links applies. While no page has been loaded,
    // a relative address stays as it is and ends in a bad-URL error if the listeners allow it.
    start(resolve(url), Kind::link);
}

std::string WebView::resolve(const std::string& href) const {
    return m_url.empty() ? href : resolve_url(m_url, href);
}

void WebView::resize(double width, double height) {
    m_w = std::max(0.0, width);
    m_h = std::max(0.0, height);
    draw();
}

// Navigations happen on the loop, so that the caller's own code (adding
// the listener after request, for one) runs first.
void WebView::start(const std::string& url, Kind kind) {
    if (removed())
        return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // From here on, answers of earlier loads are ignored, so when start() is called twice before
    // the loop runs, only the second navigation goes ahead.
    const std::uint64_t load = ++m_load;
    cancel_request();
    // Forgets timers that have already run; otherwise the list would grow with each navigation.
    std::erase_if(m_timers, [](TimerId id) { return !Runtime::get().timer_pending(id); });
    m_timers.push_back(Runtime::get().perform_with_delay(0, [weak, load, url, kind](const Event&) {
        auto self = weak.lock();
        if (!self || self->removed() || load != self->m_load)
            return;
        if (self->ask(url, kind))
            self->load(url, kind);
    }));
}

bool WebView::ask(const std::string& url, Kind kind) {
    Event e;
    e.name = "urlRequest";
    e.data["url"] = url;
    e.data["type"] = kind == Kind::link ? "link" : kind == Kind::history ? "history" : "other";
    bool allowed = true;
    // A listener may remove the view or change its listeners. The extra reference keeps the object
    // alive through the loop, and the copy keeps the iteration valid.
    auto keep = shared_from_this();
    auto listeners = m_listeners;
    for (const auto& [id, fn] : listeners) {
        // Starts as true, so a listener that throws before giving an answer does not refuse the
        // navigation. All listeners are called, even after one has refused.
        bool answer = true;
        Runtime::get().run_catching([&] { answer = fn(e); }, "urlRequest listener");
        allowed = allowed && answer;
    }
    return allowed && !removed();
}

void WebView::load(const std::string& url, Kind kind) {
    const std::string scheme = scheme_of(url);
    const std::uint64_t load = m_load;
    // Drops the page being left. With the history [A, B], going back leaves [A]; loaded() then
    // finds A at the end and does not add it again.
    if (kind == Kind::history && !m_history.empty())
        m_history.pop_back();
    if (scheme == "file") {
        std::string path = url.substr(7);
        const std::size_t cut = path.find_first_of("?#");
        if (cut != std::string::npos)
            path.resize(cut);
        // Must come before the folder test: "/app/www/../x" starts with "/app/www/" but names
        // "/app/x".
        path = normalise_path(path);
        // Links of a page from a folder stay in that folder; a web page may
        // not reach into the app's files at all.
        if (kind == Kind::link && (!m_base_folder || path.rfind(*m_base_folder, 0) != 0)) {
            failed(load, url, k_web_error_not_allowed, "a link may not leave the page's folder");
            return;
        }
        std::ifstream in(path, std::ios::binary);
        // On some systems a folder can be opened as a stream, so a successful open does not prove
        // that the path is a file.
        if (!in || fs::is_directory(path)) {
            failed(load, url, k_web_error_file_missing, "the file does not exist");
            return;
        }
        std::ostringstream body;
        body << in.rdbuf();
        loaded(load, url, body.str());
        return;
    }
    if (scheme == "http" || scheme == "https") {
        m_loading = true;
        cancel_request();
        std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
        // A browser sends the blanks of an address as "%20"; the request
        // line cannot carry them as they are.
        std::string wire = url;
        // The search goes on after the three characters just written. Only the copy that is sent
        // changes; events and url() keep the address as given.
        for (std::size_t p = wire.find(' '); p != std::string::npos; p = wire.find(' ', p + 3))
            wire.replace(p, 1, "%20");
        m_request = network::request(wire, "GET", [weak, load, url](const Event& e) {
            auto self = weak.lock();
            if (!self || e.text("phase") != "ended")
                return;
            // When a newer load has begun, m_request belongs to it and must not be cleared by this
            // late answer.
            if (load == self->m_load)
                self->m_request = 0;
            auto err = e.data.find("isError");
            if (err != e.data.end() && err->is_boolean() && err->get<bool>()) {
                self->failed(load, url, k_web_error_network, e.text("errorMessage"));
                return;
            }
            const double status = e.number("status", 0);
            // A missing status counts as 0, and whatever is below 400 is shown as a page.
            if (status >= 400) {
                self->failed(load, url, k_web_error_http,
                             "HTTP status " + std::to_string(static_cast<int>(status)));
                return;
            }
            self->loaded(load, url, e.text("response"));
        });
        return;
    }
    if (scheme.empty()) {
        failed(load, url, k_web_error_bad_url, "not a URL");
        return;
    }
    // Other schemes (mailto:, market:, the app's own tags) have no page to
    // show: the listener has seen them, and the page stays as it is.
}

void WebView::loaded(std::uint64_t load, const std::string& url, const std::string& body) {
    if (removed() || load != m_load)
        return;
    m_loading = false;
    m_url = url;
    // Equal neighbours are kept as one entry, so after a reload back() still leads to a different
    // page.
    if (m_history.empty() || m_history.back() != url)
        m_history.push_back(url);
    PageContent page = parse_page(body);
    m_title = one_line(page.title);
    m_text = page.text;
    if (m_text.size() > k_page_text_most)
        m_text = cut_text(m_text, k_page_text_most) + "\n" + pageCutMark();
    m_links.clear();
    // Links are made absolute once, against the page's own URL, so a tap can pass the address
    // straight to start().
    for (auto& l : page.links)
        m_links.push_back({one_line(l.text), resolve_url(url, l.url)});
    draw();
}

// Reports an error for the current load and leaves the page, its URL and its links as they are.
// There is nothing left to refuse, so the listeners' answers are ignored.
void WebView::failed(std::uint64_t load, const std::string& url, int code, const std::string& message) {
    if (removed() || load != m_load)
        return;
    m_loading = false;
    Event e;
    e.name = "urlRequest";
    e.data["url"] = url;
    e.data["errorCode"] = code;
    e.data["errorMessage"] = message;
    auto keep = shared_from_this();
    auto listeners = m_listeners;
    for (const auto& [id, fn] : listeners)
        Runtime::get().run_catching([&] { fn(e); }, "urlRequest listener");
}

void WebView::draw() {
    if (removed())
        return;
    // The page is built anew each time in a group of its own, so removing that group clears the
    // whole former drawing.
    if (m_page)
        m_page->removeSelf();
    m_page = Display::newGroup(this);
    Group* g = m_page.get();
    ShapePtr back = Display::newRect(g, 0, 0, m_w, m_h);
    back->setFillColor(255, 255, 255);
    // The page takes the touches that land on it, as a web view does.
    back->addTouchListener([](const TouchEvent&) { return true; });
    const double pad = 16;
    const double text_w = std::max(10.0, m_w - 2 * pad);
    double y = 0;
    if (!m_title.empty()) {
        ShapePtr bar = Display::newRect(g, 0, 0, m_w, 56);
        bar->setFillColor(236, 236, 240);
        TextOptions o;
        o.text = m_title;
        o.font = "Helvetica-Bold";
        o.fontSize = 26;
        TextPtr t = Display::newText(g, o);
        t->setTextColor(20, 20, 20);
        t->anchorX = 0;
        t->x = pad;
        t->y = 28;
        // A title too wide for the bar is shrunk to fit instead of wrapped. In a view 480 wide
        // there is room for 448, so a title 896 wide is drawn at half size.
        if (t->width() > text_w && t->width() > 0)
            t->xScale = t->yScale = text_w / t->width();
        y = 56;
    }
    y += pad;
    // Links go at the foot of the page; the text gets what room is left,
    // and a text too long for it is cut at a line.
    const double link_h = 44;
    // Links take at most half the height. In a view 600 high with a title and ten links, 440 is
    // capped to 300, and the text gets 600 - 72 - 300 - 16 = 212.
    const double links_room = std::min(static_cast<double>(m_links.size()) * link_h, m_h / 2);
    const double text_room = std::max(0.0, m_h - y - links_room - pad);
    // The lines that fit; when some do not, as many as leave room for the
    // cut mark, and the mark under them. The text is laid out once.
    std::string shown = m_text;
    const auto lines = text_lines_of(m_text, "Helvetica", 22, text_w);
    if (!lines.empty() && lines.back().bottom > text_room) {
        const double mark_h = text_height(pageCutMark(), "Helvetica", 22, text_w);
        std::size_t end = 0;
        for (const auto& line : lines) {
            if (line.bottom > text_room - mark_h)
                break;
            // A byte offset into m_text, just past the last line that fits above the mark. It
            // stays 0 when no line fits, and then the mark stands alone.
            end = line.start + line.length;
        }
        shown = m_text.substr(0, std::min(end, m_text.size()));
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' '))
            shown.pop_back();
        shown += (shown.empty() ? "" : "\n") + pageCutMark();
    }
    if (!shown.empty()) {
        TextOptions o;
        o.text = shown;
        o.width = text_w;
        o.fontSize = 22;
        TextPtr t = Display::newText(g, o);
        t->setTextColor(40, 40, 40);
        t->anchorX = 0;
        t->anchorY = 0;
        t->x = pad;
        t->y = y;
    }
    double ly = m_h - links_room;
    // The tap listener belongs to a shape inside this view. A strong reference in it would form a
    // cycle, and the view would never be freed.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    for (const auto& link : m_links) {
        // Links that do not fit are not drawn, though links() still lists them: a room of 300
        // holds six lines of 44. The half unit allows for rounding.
        if (ly + link_h > m_h + 0.5)
            break;
        ShapePtr area = Display::newRect(g, 0, ly, m_w, link_h);
        area->setFillColor(248, 248, 252);
        const std::string url = link.url;
        area->addTapListener([weak, url](const TapEvent&) {
            if (auto self = weak.lock())
                self->start(url, Kind::link);
            return true;
        });
        TextOptions o;
        o.text = "\u203a " + link.text;
        o.fontSize = 22;
        TextPtr t = Display::newText(g, o);
        t->setTextColor(0, 90, 190);
        t->anchorX = 0;
        t->x = pad;
        t->y = ly + link_h / 2;
        if (t->width() > text_w && t->width() > 0)
            t->xScale = t->yScale = text_w / t->width();
        ly += link_h;
    }
}

// The new load number makes late answers harmless, and clearing the listeners frees whatever they
// captured. ask() and failed() loop over copies, so a listener may remove the view while it is
// being called.
void WebView::on_removed() {
    ++m_load;
    cancel_request();
    for (auto id : m_timers)
        Runtime::get().cancel_timer(id);
    m_timers.clear();
    m_listeners.clear();
    m_page.reset();
    Group::on_removed();
}

namespace {

WebViewPtr make_view(double left, double top, double width, double height) {
    auto view = std::make_shared<WebView>(WebView::Passkey{}, width, height);
    detail::layer(detail::Layer::views).insert(view);
    view->x = left;
    view->y = top;
    // Makes the first drawing, which needs the view to be owned by a shared_ptr already.
    view->resize(width, height);
    auto& s = state();
    std::erase_if(s.views, [](const auto& w) { return w.expired() || w.lock()->removed(); });
    s.views.push_back(view);
    return view;
}

} // namespace

// Applies to text cut from now on. A page already shortened on loading keeps the old mark in its
// text until it is loaded again.
void setPageCutMark(const std::string& mark) {
    state().cut_mark = mark;
}

const std::string& pageCutMark() {
    return state().cut_mark;
}

WebViewPtr newWebView(double left, double top, double width, double height) {
    return make_view(left, top, width, height);
}

WebViewPtr showWebPopup(double left, double top, double width, double height, const std::string& url,
                        const WebPopupOptions& options) {
    // Closes the former pop-up first; its reference would otherwise be overwritten below and that
    // view would stay on screen.
    cancelWebPopup();
    WebViewPtr view = make_view(left, top, width, height);
    view->name = "web pop-up";
    if (options.urlRequest)
        view->addUrlRequestListener(options.urlRequest);
    if (options.baseUrl)
        view->request(url, *options.baseUrl);
    else
        view->request(url);
    state().popup = view;
    return view;
}

bool cancelWebPopup() {
    WebViewPtr view = state().popup.lock();
    // Cleared before the view is removed, so webPopup() already gives null while the removal runs.
    state().popup.reset();
    if (!view || view->removed())
        return false;
    view->removeSelf();
    return true;
}

WebViewPtr webPopup() {
    WebViewPtr view = state().popup.lock();
    // A removed view can live on while someone holds a pointer to it, so a successful lock() alone
    // does not mean that the pop-up is open.
    return view && !view->removed() ? view : nullptr;
}

WebViewPtr frontWebView() {
    // The pop-up is in the list of views too, but is tried first so that it wins over a view made
    // after it.
    if (WebViewPtr p = webPopup())
        return p;
    auto& views = state().views;
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (auto v = it->lock(); v && !v->removed())
            return v;
    return nullptr;
}

namespace detail {

// Removes every view that still exists, the pop-up included, since make_view() lists it as well.
// The listener counter and the cut mark keep their values.
void reset_web() {
    auto& s = state();
    for (auto& w : s.views)
        if (auto v = w.lock())
            v->removeSelf();
    s.views.clear();
    s.popup.reset();
}

} // namespace detail

} // namespace platform::native
