/*
 * Gives a test its own directory on disk and, if wanted, makes it the working directory for a
 * scope. temp_dir creates the directory when constructed and removes the whole tree when
 * destroyed; in between, file() and dir() fill it and return full paths. A scoped_cwd that points
 * into it must be declared after it, so that the old working directory is back before the tree
 * goes.
 */
#pragma once
// A temporary directory for one test, removed with everything in it.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

class temp_dir {
public:
    temp_dir() {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, and the pattern
        // holds the real name only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "gex_test_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    ~temp_dir() {
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Makes `name` (with its directories) holding `contents`.
    std::string file(const std::string& name, const std::string& contents = "") const {
        std::filesystem::path p = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot create " + p.string());
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
        return p.string();
    }
    std::string dir(const std::string& name) const {
        std::filesystem::path p = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(p);
        return p.string();
    }

private:
    std::string path_;
};

// Changes the working directory for a scope.
class scoped_cwd {
public:
    // The old directory is stored in the initialiser list, before the body changes it.
    explicit scoped_cwd(const std::string& dir) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~scoped_cwd() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    scoped_cwd(const scoped_cwd&) = delete;
    scoped_cwd& operator=(const scoped_cwd&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace test_support
