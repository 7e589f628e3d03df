/*
 * Spawns a program with a merged environment, with stdout and stderr both on one pipe and stdin
 * from /dev/null, reads the pipe to end of file, then reaps the child for its exit code.
 */
#include "platform/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace mivra {

std::optional<ProgramRun> RunProgramToEnd(
    const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) {
    // Inherited entries whose name is overridden are dropped, so each name appears once; a name
    // that is only a prefix, PATH against PATHX=, does not match because the next character must
    // be '='.
    std::vector<std::string> env_texts;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : environment)
            replaced = replaced || (entry.starts_with(name) && entry.size() > name.size() &&
                                    entry[name.size()] == '=');
        if (!replaced) env_texts.emplace_back(entry);
    }
    for (const auto& [name, value] : environment) env_texts.push_back(name + "=" + value);
    std::vector<char*> env;
    // These pointers point into env_texts, which must not grow until posix_spawn has run.
    for (std::string& text : env_texts) env.push_back(text.data());
    env.push_back(nullptr);

    std::vector<std::string> argv_texts{program};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed at once; while it stays open, read would never see end of
    // file.
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return std::nullopt;
    }
    ProgramRun run;
    char buffer[4096];
    for (;;) {
        // All output is read before waiting, so a child that writes more than the pipe holds
        // cannot block forever.
        ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got > 0) {
            run.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    // Retried on EINTR; any other error returns nothing, discarding the output read.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace mivra
