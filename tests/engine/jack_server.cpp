#include "jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelmora::test {
namespace {

std::filesystem::path findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error(name + " not found; it comes with Debian's jackd2 package");
}

// Runs `args` with its output appended to `log`. With `dieWithUs` the child is killed when the
// calling thread ends, so that a crashed test leaves no server behind.
pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& log,
            bool dieWithUs) {
    const std::filesystem::path program = findProgram(args.front());
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (output < 0) throw std::runtime_error("cannot write " + log.string());
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        if (dieWithUs && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(output);
    if (pid < 0) throw std::runtime_error("cannot start " + args.front());
    return pid;
}

bool hasEnded(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

int exitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (hasEnded(pid)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    exitCode(pid);
}

// Up to ten seconds; false as soon as the server has ended.
bool answers(const std::string& name, pid_t pid, const std::filesystem::path& log) {
    for (int second = 0; second < 10; ++second) {
        if (hasEnded(pid)) return false;
        if (exitCode(spawn({"jack_wait", "-s", name, "-w", "-t", "1"}, log, false)) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

JackServer::JackServer()
    : name_("kelmora-test-" + std::to_string(getpid())),
      log_(std::filesystem::temp_directory_path() / (name_ + ".log")) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    for (const char* scheduling : {"-R", "--no-realtime"}) {
        pid_ = spawn(
            {"jackd", "-n", name_, scheduling, "-S", "-d", "dummy", "-r", "48000", "-p", "256"},
            log_, true);
        if (answers(name_, pid_, log_)) {
            realtime_ = scheduling == std::string("-R");
            return;
        }
        stop(pid_);
    }
    std::ostringstream output;
    output << std::ifstream(log_).rdbuf();
    std::filesystem::remove(log_);
    throw std::runtime_error("no JACK server came up:\n" + output.str());
}

JackServer::~JackServer() {
    stop(pid_);
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
}

}  // namespace kelmora::test
