#include "apps/tolm/ProcessPool.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The signals that stop a pool, and SIGCHLD, which it waits on with them.
sigset_t PoolSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&set, signal);
    return set;
}

// Blocks the pool's signals while it lives, so they wait for sigwaitinfo.
class HeldSignals {
public:
    HeldSignals() {
        const sigset_t set = PoolSignals();
        pthread_sigmask(SIG_BLOCK, &set, &m_before);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // The mask from before, which the children start with.
    const sigset_t& Before() const { return m_before; }

private:
    sigset_t m_before;
};

// Starts one child with its output in its log, its signal mask and the
// pool's signals as they were before the pool; its pid, or -1 with
// result.error set.
pid_t Start(const ChildCommand& command, const sigset_t& mask, ChildResult& result) {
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
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &mask);
    const sigset_t defaults = PoolSignals();
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    pid_t pid = -1;
    const int status = posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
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

int ProcessPool::Run(const std::vector<ChildCommand>& commands,
                     const std::function<void(std::size_t, const ChildResult&)>& finished) const {
    const HeldSignals held;
    const sigset_t waitedFor = PoolSignals();
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    int stop = 0;
    while (!stop && (next < commands.size() || !running.empty())) {
        while (next < commands.size() && static_cast<int>(running.size()) < m_jobs) {
            const std::size_t index = next++;
            ChildResult result;
            const pid_t pid = Start(commands[index], held.Before(), result);
            if (pid < 0)
                finished(index, result);
            else
                running[pid] = index;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid == 0) {
            // None has ended: wait for one to (SIGCHLD; one that ended since
            // the call above left it pending) or for a stop signal.
            const int signal = sigwaitinfo(&waitedFor, nullptr);
            if (signal > 0 && signal != SIGCHLD) stop = signal;
            continue;
        }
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
    // A stop signal held back since the last wait still stops: unblocked,
    // it would end the process before its caller could clean up.
    const timespec now{};
    for (int signal; !stop && (signal = sigtimedwait(&waitedFor, nullptr, &now)) > 0;)
        if (signal != SIGCHLD) stop = signal;
    for (const auto& [pid, _] : running) kill(pid, SIGTERM);
    for (const auto& [pid, _] : running) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return stop;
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
