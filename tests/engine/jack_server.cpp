#include "jack_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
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

// The server this process runs, for the signal handler; 0 = none.
std::atomic<pid_t> runningServer{0};

// What begins the names of the semaphores of that server's clients in JACK's shared-memory
// folder: "jack_sem.<uid>_<server>_". The semaphore of a client still connected when its server
// goes stays there.
char semaphorePrefix[256] = {};

std::string semaphorePrefixOf(const std::string& server) {
    return "jack_sem." + std::to_string(getuid()) + "_" + server + "_";
}

void nameSemaphores(const std::string& server) {
    std::strncpy(semaphorePrefix, semaphorePrefixOf(server).c_str(), sizeof semaphorePrefix - 1);
}

// Removes them. Async-signal-safe: the folder is read with the system call itself.
void removeSemaphores() {
    const std::size_t length = std::strlen(semaphorePrefix);
    const int folder = length > 0 ? open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folder < 0) return;
    alignas(dirent64) char entries[4096];
    for (long read; (read = syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0;) {
        for (long at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (std::strncmp(entry->d_name, semaphorePrefix, length) == 0) {
                unlinkat(folder, entry->d_name, 0);
            }
            at += entry->d_reclen;
        }
    }
    close(folder);
}

// The server takes its entry out of JACK's machine-wide table of servers only when it ends
// normally, so it is asked to, and a test stopped by a signal (a time-out) stops it first.
void stopServerAndDie(int signal) {
    if (const pid_t pid = runningServer.exchange(0); pid > 0) {
        kill(pid, SIGTERM);
        const timespec pause{0, 20'000'000};
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            nanosleep(&pause, nullptr);
        removeSemaphores();
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = &stopServerAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

std::string serverName(pid_t pid) {
    const char* prefix = std::getenv("KELMORA_JACK_SERVER_PREFIX");
    return std::string(prefix != nullptr ? prefix : "kelmora-test-") + std::to_string(pid);
}

std::string socketPrefix(const std::string& server) {
    return "jack_" + server + "_" + std::to_string(getuid()) + "_";
}

// Runs `args` with its output appended to `log`. With `dieWithUs` the child is asked to end
// when the calling thread ends, so that a crashed test leaves no server behind.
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
        if (dieWithUs && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)) _exit(127);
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
bool comesUp(const std::string& name, pid_t pid, const std::filesystem::path& log) {
    for (int second = 0; second < 10; ++second) {
        if (hasEnded(pid)) return false;
        if (exitCode(spawn({"jack_wait", "-s", name, "-w", "-t", "1"}, log, false)) == 0) {
            return true;
        }
    }
    return false;
}

// What a server of this name killed before it could end leaves in JACK's shared-memory folder
// (its socket and its clients' semaphores) goes, when no server of the name runs; its entry in
// the table of servers is taken back by the next server of the same name.
void clearStaleServer(const std::string& name) {
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    if (jack_client_t* client = jack_client_open("probe", options, nullptr, name.c_str())) {
        jack_client_close(client);
        throw std::runtime_error("a JACK server named " + name + " runs already");
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
        if (entry.path().filename().string().starts_with(socketPrefix(name))) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
    removeSemaphores();
}

// JACK keeps a machine-wide table of eight servers; a server killed before it could end keeps its
// entry, and a full table refuses every new server. The table lists each entry as
// "jack-<uid>:<name>:". A server of ours (named "kelmora-...") listed there that no longer
// answers is started once more under its name, which takes the entry back, and stopped normally,
// which frees it.
void reclaimDeadServers(const std::filesystem::path& log) {
    std::ifstream table("/dev/shm/jack-shm-registry", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(table)), {});
    const std::regex entry("jack-" + std::to_string(getuid()) + ":(kelmora-[A-Za-z0-9_.-]+):");
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), entry), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (jack_client_t* client = jack_client_open("probe", options, nullptr, name.c_str())) {
            jack_client_close(client);
            continue;
        }
        const pid_t pid =
            spawn({"jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"}, log, true);
        if (!comesUp(name, pid, log)) continue;
        stop(pid);
    }
}

// A whole number in [1, most]; nullopt for anything else.
std::optional<unsigned> numberIn(const std::string& digits, unsigned most) {
    if (digits.empty() || digits.size() > 9 ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(digits);
    if (value == 0 || value > most) return std::nullopt;
    return static_cast<unsigned>(value);
}

}  // namespace

JackServerSetting jackServerSetting() {
    const char* given = std::getenv("KELMORA_JACK_SETTING");
    if (given == nullptr || *given == '\0') return {};
    std::vector<std::string> parts;
    std::istringstream text(given);
    for (std::string part; std::getline(text, part, '/');) parts.push_back(part);
    const std::optional<unsigned> frames =
        parts.size() >= 3 ? numberIn(parts[0], 8192) : std::nullopt;
    const std::optional<unsigned> rate =
        parts.size() >= 3 ? numberIn(parts[1], 192'000) : std::nullopt;
    const std::optional<unsigned> timeout =
        parts.size() == 4 ? numberIn(parts[3], 60'000) : std::optional<unsigned>(0);
    if (!frames || !rate || !timeout || parts.size() > 4 ||
        (parts[2] != "sync" && parts[2] != "async")) {
        throw std::invalid_argument(std::string("KELMORA_JACK_SETTING=\"") + given +
                                    "\": expected <frames>/<rate>/<sync|async>[/<timeout ms>], "
                                    "as 2048/44100/async");
    }
    return {.frames = *frames, .rate = *rate, .sync = parts[2] == "sync", .timeoutMs = *timeout};
}

JackServer::JackServer(bool verbose)
    : name_(serverName(getpid())), log_(std::filesystem::temp_directory_path() / (name_ + ".log")) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    nameSemaphores(name_);
    clearStaleServer(name_);
    reclaimDeadServers(log_);
    stopOnSignals();
    const JackServerSetting setting = jackServerSetting();
    for (const char* scheduling : {"-R", "--no-realtime"}) {
        std::vector<std::string> args{"jackd", "-n", name_, scheduling};
        if (setting.sync) args.emplace_back("-S");
        if (setting.timeoutMs > 0) {
            args.insert(args.end(), {"-t", std::to_string(setting.timeoutMs)});
        }
        if (verbose) args.emplace_back("-v");
        args.insert(args.end(), {"-d", "dummy", "-r", std::to_string(setting.rate), "-p",
                                 std::to_string(setting.frames)});
        pid_ = spawn(args, log_, true);
        runningServer = pid_;
        if (comesUp(name_, pid_, log_)) {
            realtime_ = scheduling == std::string("-R");
            return;
        }
        runningServer = 0;
        stop(pid_);
        removeSemaphores();
    }
    std::ostringstream output;
    output << std::ifstream(log_).rdbuf();
    std::filesystem::remove(log_);
    throw std::runtime_error("no JACK server came up:\n" + output.str());
}

JackServer::~JackServer() {
    runningServer = 0;
    stop(pid_);
    removeSemaphores();
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
}

StoppedServer::StoppedServer(const JackServer& server) : pid_(server.pid()) {
    kill(pid_, SIGSTOP);
    // The signal stops the server a little after it is sent, time enough for it to answer a
    // request: the stop is waited for.
    siginfo_t stopped{};
    waitid(P_PID, static_cast<id_t>(pid_), &stopped, WSTOPPED);
}

StoppedServer::~StoppedServer() {
    kill(pid_, SIGCONT);
}

std::vector<std::string> sharedMemoryFilesOfServer(pid_t pid) {
    const std::string server = serverName(pid);
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with(socketPrefix(server)) || file.starts_with(semaphorePrefixOf(server))) {
            files.push_back(file);
        }
    }
    return files;
}

}  // namespace kelmora::test
