/*
 * Typing into long texts. The app has one thread, so every character typed
 * must be taken, laid out and drawn within a frame (16.7 ms), whatever the
 * length of what the field already holds: a passcode field (one line,
 * hidden characters) of 3,000 and 15,000 characters, a note box of the same
 * lengths with and without blanks, and a stored note of 20 MB that the note
 * box is opened on and then typed into. Each figure is one character typed
 * and the frame that follows, drawn at phone size.
 */
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/goals.h"
#include "support/stage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double k_frame_ms = 16.7;

void set_up() {
    benchsupport::fresh_stage();
    native::reset();
    native::install();
}

// Words of a note, or one run of letters without a blank.
std::string note_text(std::size_t length, bool blanks) {
    static const std::string words = "Cramps in the morning, a walk helped; slept well after tea. ";
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; text.size() < length; ++i)
        text += blanks ? words[i % words.size()] : static_cast<char>('a' + i % 26);
    return text;
}

enum class Kind { passcode, note_with_blanks, note_without_blanks };

native::TextFieldPtr make_field(Kind kind) {
    native::TextFieldPtr field;
    if (kind == Kind::passcode) {
        field = native::newTextField(100, 250, 568, 90);
        field->isSecure = true;
        field->fontSize = 40;
    } else {
        // The note editor's box.
        field = native::newTextBox(30, 130, 708, 500);
        field->fontSize = 48;
    }
    native::setKeyboardFocus(field);
    return field;
}

std::string label(Kind kind, std::size_t length) {
    const char* what = kind == Kind::passcode           ? "passcode field"
                       : kind == Kind::note_with_blanks ? "note box with blanks"
                                                        : "note box without blanks";
    return std::string("one character typed into a ") + what + " of " + std::to_string(length) +
           " characters, with its frame";
}

// One character typed and the frame after it laid out and drawn, 26 times
// in a row from the given length on, as a user types: no text laid out
// was laid out before.
void BM_TypeOneCharacter(benchmark::State& state) {
    set_up();
    const auto kind = static_cast<Kind>(state.range(0));
    const auto length = static_cast<std::size_t>(state.range(1));
    auto field = make_field(kind);
    field->setText(kind == Kind::passcode ? std::string(length, '7')
                                          : note_text(length, kind == Kind::note_with_blanks));
    auto& rt = Runtime::get();
    Pixmap screen;
    rt.advance(Runtime::frame_ms);
    render_screen(screen);
    std::vector<double> times;
    std::size_t typed = 0;
    for (auto _ : state) {
        const std::string letter(1, static_cast<char>('A' + typed++ % 26));
        const auto begin = std::chrono::steady_clock::now();
        field->type_text(letter);
        rt.advance(Runtime::frame_ms);
        render_screen(screen);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    benchsupport::note_below(label(kind, length), benchsupport::median(times), "ms", k_frame_ms);
    field->removeSelf();
}
BENCHMARK(BM_TypeOneCharacter)
    ->ArgsProduct({{static_cast<int>(Kind::passcode), static_cast<int>(Kind::note_with_blanks),
                    static_cast<int>(Kind::note_without_blanks)},
                   {3000, 15000}})
    ->Iterations(26)
    ->Unit(benchmark::kMillisecond);

// A note of 20 MB: the box opened on it (the text set, its first frame
// drawn), then 26 characters typed into it, each with its frame.
void BM_LongStoredNote(benchmark::State& state) {
    set_up();
    const std::string note = note_text(20 * 1024 * 1024, true);
    auto& rt = Runtime::get();
    Pixmap screen;
    std::vector<double> open, typed;
    for (auto _ : state) {
        auto field = make_field(Kind::note_with_blanks);
        const auto begin = std::chrono::steady_clock::now();
        field->setText(note);
        rt.advance(Runtime::frame_ms);
        render_screen(screen);
        open.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const auto start = std::chrono::steady_clock::now();
            field->type_text(std::string(1, letter));
            rt.advance(Runtime::frame_ms);
            render_screen(screen);
            typed.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        field->removeSelf();
        field.reset();
        rt.advance(Runtime::frame_ms);
        state.ResumeTiming();
    }
    benchsupport::note_figure("the note box opened on a note of 20 MB, with its first frame",
                              benchsupport::median(open), "ms");
    benchsupport::note_below("one character typed into a note of 20 MB, with its frame",
                             benchsupport::median(typed), "ms", k_frame_ms);
}
BENCHMARK(BM_LongStoredNote)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
