#pragma once
// What every program's main hands to the program itself: its arguments, its
// environment, the console keyboard and mouse, and the frame limit. A real
// main builds it from the process (run_console_program); a test builds one
// with scripted devices and runs the program inside the test binary.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_limit.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace platform {

// Environment variables by name.
class Environment {
public:
    Environment() = default;
    // Entries of the form NAME=value (a process's environ, or a test's list).
    static Environment from_entries(const char* const* entries);
    static Environment from_list(std::initializer_list<std::pair<std::string, std::string>> entries);

    // The value, or null when the variable is unset (as getenv).
    const char* get(std::string_view name) const;
    void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    void unset(const std::string& name) { values_.erase(name); }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

class ProgramContext {
public:
    // Makes the keyboard and the mouse current for the context's lifetime and
    // takes the frame limit from the environment.
    ProgramContext(std::vector<std::string> args, Environment env, Keyboard& keyboard, Mouse& mouse);
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    const std::vector<std::string>& args() const { return args_; }
    // The arguments as a C main sees them (argv[argc] is null); the strings
    // live as long as the context.
    int argc() const { return static_cast<int>(args_.size()); }
    char** argv() { return c_args_.data(); }

    const Environment& env() const { return env_; }
    const char* getenv(std::string_view name) const { return env_.get(name); }
    Keyboard& keyboard() { return keyboard_; }
    Mouse& mouse() { return mouse_; }
    FrameLimit& frame_limit() { return frame_limit_; }

    // The program's frame loop begins a frame: the frame limit may end the
    // program here, and a paced keyboard releases its next key.
    void frame_begins();

private:
    std::vector<std::string> args_;
    std::vector<std::vector<char>> arg_storage_;
    std::vector<char*> c_args_;
    Environment env_;
    Keyboard& keyboard_;
    Mouse& mouse_;
    FrameLimit frame_limit_;
    ScopedKeyboard scoped_keyboard_;
    ScopedMouse scoped_mouse_;
};

// The body of a real main: the console of this process (a terminal keyboard
// and mouse when standard input is a terminal, else keys from standard input
// and no mouse), the process's arguments and environment. Returns the body's
// result.
int run_console_program(int argc, char** argv, const std::function<int(ProgramContext&)>& body);

}  // namespace platform
