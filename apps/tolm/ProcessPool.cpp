#include "apps/tolm/ProcessPool.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts one child with its output in its log; its pid, or -1 with
// result.error set.
pid_t Start(const ChildCommand& command, ChildResult& result) {
    for (const fs::path& directory : command.directories) {
        std::error_code ec;
        fs::create_directories(directory, ec);
        if (ec) {
            result.error = "cannot create " + directory.string() + ": " + ec.message();
            return -1;
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("/proc/self/exe"));
    for (const std::string& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const std::string log = command.log.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int status = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        result.error = std::string("cannot start /proc/self/exe: ") + std::strerror(status);
        return -1;
    }
    return pid;
}

// How a child that was waited for ended.
ChildResult Ended(const ChildCommand& command, int waitStatus) {
    ChildResult result;
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) {
        result.ok = true;
        return result;
    }
    const std::string how = WIFEXITED(waitStatus) ? "exited with status " + std::to_string(WEXITSTATUS(waitStatus))
                                                  : "was killed by signal " + std::to_string(WTERMSIG(waitStatus));
    result.error = how + ": " + LastLines(command.log, 3);
    return result;
}

}  // namespace

void ProcessPool::Run(const std::vector<ChildCommand>& commands,
                      const std::function<void(std::size_t, const ChildResult&)>& finished) const {
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    while (next < commands.size() || !running.empty()) {
        while (next < commands.size() && static_cast<int>(running.size()) < m_jobs) {
            const std::size_t index = next++;
            ChildResult result;
            const pid_t pid = Start(commands[index], result);
            if (pid < 0)
                finished(index, result);
            else
                running[pid] = index;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            // No children left to wait for although some were counted running:
            // they cannot report, so they count as failed.
            const ChildResult lost{false, std::string("lost: ") + std::strerror(errno)};
            for (const auto& [_, index] : running) finished(index, lost);
            running.clear();
            continue;
        }
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        const std::size_t index = it->second;
        running.erase(it);
        finished(index, Ended(commands[index], status));
    }
}

std::string LastLines(const fs::path& file, std::size_t count) {
    // Only the end is read: a child may have logged without end.
    constexpr std::streamoff kTail = 64 * 1024;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    in.seekg(size > kTail ? size - kTail : 0);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    std::string text;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += (text.empty() ? "" : " | ") + lines[i];
    return text.empty() ? "no output" : text;
}
