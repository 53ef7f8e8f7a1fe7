// The terminal keyboard in a real terminal: a small program runs inside
// tmux, gets cursor keys, Ctrl-V and Escape typed at it, and must leave the
// terminal as it found it, also when Ctrl-C ends it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    const std::string script = dir.file("session.sh",
                                        "trap 'echo interrupted >> " + dir / "status" + "' INT\n"
                                        "stty -g > " + dir / "before" + "\n" +
                                        "GEX_FRAME_LIMIT=2000 " CONSOLE_PROBE " " + dir / "first" + "\n" +
                                        "echo first $? >> " + dir / "status" + "\n" +
                                        "stty -g > " + dir / "middle" + "\n" +
                                        "GEX_FRAME_LIMIT=2000 " CONSOLE_PROBE " " + dir / "second" + "\n" +
                                        "echo second $? >> " + dir / "status" + "\n" +
                                        "stty -g > " + dir / "after" + "\n" +
                                        "echo done >> " + dir / "status" + "\n" + "sleep 30\n");
    Tmux tmux(dir);
    if (run(tmux.tmux("new-session -d -s probe -x 80 -y 24 'sh " + script + "'") + " 2>/dev/null") != 0)
        GTEST_SKIP() << "tmux cannot start a session here";

    ASSERT_TRUE(wait_for(dir / "first", "ready\n")) << slurp(dir / "first");
    for (const char* key : {"Up", "Down", "Left", "Right", "PageUp", "a", "Enter", "C-v", "Escape"}) tmux.keys(key);
    ASSERT_TRUE(wait_for(dir / "status", "first 0\n")) << slurp(dir / "first");
    EXPECT_EQ(slurp(dir / "first"),
              "ready\nkey 0\nkey 72\nkey 0\nkey 80\nkey 0\nkey 75\nkey 0\nkey 77\nkey 0\nkey 73\n"
              "key 97\nkey 13\nkey 22\nkey 27\n");

    // Ctrl-C is still a signal; the terminal comes back all the same.
    ASSERT_TRUE(wait_for(dir / "second", "ready\n"));
    tmux.keys("x");
    tmux.keys("C-c");
    ASSERT_TRUE(wait_for(dir / "status", "done\n")) << slurp(dir / "status");
    EXPECT_EQ(slurp(dir / "second"), "ready\nkey 120\n");
    EXPECT_NE(slurp(dir / "status").find("second 130\n"), std::string::npos) << slurp(dir / "status");

    const std::string before = slurp(dir / "before");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(slurp(dir / "middle"), before);
    EXPECT_EQ(slurp(dir / "after"), before);
}

}  // namespace
