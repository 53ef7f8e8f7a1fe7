// The terminal keyboard in a real terminal: a small program runs inside
// tmux, gets cursor keys, Ctrl-V and Escape typed at it, and must leave the
// terminal as it found it however it ends: Escape, the fatal exit path,
// Ctrl-C, a termination signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

std::string slurp(const std::string& name) {
    std::ifstream in(name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to five seconds for a file to hold `text`.
bool wait_for(const std::string& file, const std::string& text) {
    for (int i = 0; i < 500; ++i) {
        if (slurp(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The probe's process id from its first line ("ready <pid>").
pid_t probe_pid(const std::string& file) { return static_cast<pid_t>(std::atoi(slurp(file).c_str() + 6)); }

class Tmux {
public:
    explicit Tmux(const test_support::temp_dir& dir) : socket_(dir / "tmux.sock") {}
    ~Tmux() { run(tmux("kill-server") + " >/dev/null 2>&1"); }
    std::string tmux(const std::string& args) const { return "tmux -S '" + socket_ + "' " + args; }
    void keys(const std::string& keys) const {
        EXPECT_EQ(run(tmux("send-keys -t probe " + keys)), 0) << keys;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

private:
    std::string socket_;
};

TEST(TerminalKeyboard, KeysInATerminalAndTheTerminalRestoredOnEveryWayOut) {
    if (run("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    test_support::temp_dir dir;
    // Four runs of the probe, the terminal's settings taken before and after each.
    std::string script = "trap 'echo interrupted >> " + dir / "status" + "' INT\n";
    script += "stty -g > " + dir / "stty0" + "\n";
    for (const char* run_name : {"1", "2", "3", "4"}) {
        const std::string n = run_name;
        script += "GEX_FRAME_LIMIT=2000 " CONSOLE_PROBE " " + dir / ("run" + n) + "\n";
        script += "echo run" + n + " $? >> " + dir / "status" + "\n";
        script += "stty -g > " + dir / ("stty" + n) + "\n";
    }
    script += "echo done >> " + dir / "status" + "\nsleep 30\n";
    const std::string script_file = dir.file("session.sh", script);
    Tmux tmux(dir);
    if (run(tmux.tmux("new-session -d -s probe -x 80 -y 24 'sh " + script_file + "'") + " 2>/dev/null") != 0)
        GTEST_SKIP() << "tmux cannot start a session here";

    // Keys, and Escape to end.
    ASSERT_TRUE(wait_for(dir / "run1", "ready")) << slurp(dir / "run1");
    for (const char* key : {"Up", "Down", "Left", "Right", "PageUp", "a", "Enter", "C-v", "Escape"}) tmux.keys(key);
    ASSERT_TRUE(wait_for(dir / "status", "run1 0\n")) << slurp(dir / "run1");
    const std::string first = slurp(dir / "run1");
    EXPECT_EQ(first.substr(first.find('\n') + 1),
              "key 0\nkey 72\nkey 0\nkey 80\nkey 0\nkey 75\nkey 0\nkey 77\nkey 0\nkey 73\n"
              "key 97\nkey 13\nkey 22\nkey 27\n");

    // The fatal exit path (666, seen as 154).
    ASSERT_TRUE(wait_for(dir / "run2", "ready"));
    tmux.keys("q");
    ASSERT_TRUE(wait_for(dir / "status", "run2 154\n")) << slurp(dir / "status");

    // Ctrl-C is still a signal.
    ASSERT_TRUE(wait_for(dir / "run3", "ready"));
    tmux.keys("x");
    tmux.keys("C-c");
    ASSERT_TRUE(wait_for(dir / "status", "run3 130\n")) << slurp(dir / "status");
    EXPECT_NE(slurp(dir / "run3").find("key 120\n"), std::string::npos);

    // A termination signal from outside.
    ASSERT_TRUE(wait_for(dir / "run4", "ready"));
    ASSERT_GT(probe_pid(dir / "run4"), 0);
    ASSERT_EQ(::kill(probe_pid(dir / "run4"), SIGTERM), 0);
    ASSERT_TRUE(wait_for(dir / "status", "done\n")) << slurp(dir / "status");
    EXPECT_NE(slurp(dir / "status").find("run4 143\n"), std::string::npos) << slurp(dir / "status");

    const std::string before = slurp(dir / "stty0");
    ASSERT_FALSE(before.empty());
    for (const char* n : {"1", "2", "3", "4"}) EXPECT_EQ(slurp(dir / (std::string("stty") + n)), before) << "run " << n;
}

}  // namespace
