#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// What a program run left behind.
struct ProgramRun {
    int exitCode = -1;  // 128 + signal number when a signal ended the program
    std::string out;
    std::string err;
};

// A fresh directory for one test's files, removed with everything in it afterwards.
class ProgramTestDirectory {
public:
    ProgramTestDirectory() {
        const char* base = std::getenv("FRELK_TEST_TMP");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/console-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        path = pattern;
    }
    ~ProgramTestDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ProgramTestDirectory(const ProgramTestDirectory&) = delete;
    ProgramTestDirectory& operator=(const ProgramTestDirectory&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string Write(const std::string& name, const std::string& content) const {
        const std::string file = File(name);
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs the program at path with the argument vector (argument 0 included, so a test can
    // choose the name the program sees), its standard input read from inputFile, and collects
    // its exit code and what it wrote to standard output and error.
    ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& inputFile = "/dev/null") const {
        const std::string outFile = File(".stdout");
        const std::string errFile = File(".stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputFile.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t child = -1;
        const int error =
            posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            throw std::runtime_error("cannot start " + program);
        }
        int status = 0;
        pid_t ended;
        do {
            ended = waitpid(child, &status, 0);
        } while (ended < 0 && errno == EINTR);
        if (ended < 0) {
            throw std::runtime_error("cannot wait for " + program);
        }
        ProgramRun run;
        run.exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        run.out = Read(outFile);
        run.err = Read(errFile);
        return run;
    }

private:
    std::string path;
};
