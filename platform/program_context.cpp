/*
 * Builds what a program runs with: its arguments, its environment, and a keyboard and mouse that
 * stay current while the context lives. run_console_program picks the devices by whether standard
 * input is a terminal, then runs the body on the context. The devices are declared before the
 * context because it only refers to them and must be destroyed first.
 */
#include "program_context.h"

#include <unistd.h>

#include <cstring>

#include "platform/keyboard_stream.h"
#include "platform/terminal_console.h"

extern char** environ;

namespace platform {

Environment Environment::from_entries(const char* const* entries) {
    Environment env;
    for (; entries && *entries; ++entries) {
        // Splits at the first '=', so "A=b=c" gives A the value "b=c"; an entry without one is
        // skipped, and a repeated name keeps its last value.
        const char* eq = std::strchr(*entries, '=');
        if (!eq) continue;
        env.set(std::string(*entries, eq), std::string(eq + 1));
    }
    return env;
}

Environment Environment::from_list(std::initializer_list<std::pair<std::string, std::string>> entries) {
    Environment env;
    for (const auto& [name, value] : entries) env.set(name, value);
    return env;
}

const char* Environment::get(std::string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : it->second.c_str();
}

// The frame limit reads the member env_, since the parameter has been moved from; env_ must
// therefore stay declared before frame_limit_.
ProgramContext::ProgramContext(std::vector<std::string> args, Environment env, Keyboard& keyboard, Mouse& mouse)
    : args_(std::move(args)), env_(std::move(env)), keyboard_(keyboard), mouse_(mouse),
      frame_limit_(FrameLimit::from_value(env_.get(frame_limit_variable))), scoped_keyboard_(keyboard),
      scoped_mouse_(mouse) {
    for (const std::string& a : args_) {
        // Writable copies, so a program that edits its argv does not change args().
        arg_storage_.emplace_back(a.begin(), a.end());
        arg_storage_.back().push_back('\0');
    }
    for (auto& a : arg_storage_) c_args_.push_back(a.data());
    c_args_.push_back(nullptr);
}

void ProgramContext::frame_begins() {
    frame_limit_.frame_begins();
    keyboard_.frame_begins();
}

int run_console_program(int argc, char** argv, const std::function<int(ProgramContext&)>& body) {
    std::vector<std::string> args(argv, argv + argc);
    Environment env = Environment::from_entries(environ);
    if (TerminalConsole::available(STDIN_FILENO)) {
        TerminalConsole console(STDIN_FILENO);
        TerminalKeyboard keyboard(console);
        TerminalMouse mouse(console);
        ProgramContext context(std::move(args), std::move(env), keyboard, mouse);
        return body(context);
    }
    StreamKeyboard keyboard(STDIN_FILENO);
    AbsentMouse mouse;
    ProgramContext context(std::move(args), std::move(env), keyboard, mouse);
    return body(context);
}

}  // namespace platform
