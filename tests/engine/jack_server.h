#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelmora::test {

// The server's setting the `jack` tests run at, from KELMORA_JACK_SETTING:
// "<frames>/<rate>/<sync|async>", optionally "/<client timeout in ms>" (jackd's -t), e.g.
// "2048/44100/async"; "256/48000/sync" when unset. Throws std::invalid_argument for another form.
struct JackServerSetting {
    unsigned frames = 256;
    unsigned rate = 48000;
    bool sync = true;
    unsigned timeoutMs = 0;  // jackd's own when 0
};
JackServerSetting jackServerSetting();

// A JACK server with the dummy driver and no audio hardware, for as long as the object lives:
// `jackd -R [-S] [-t <ms>] -d dummy -r <rate> -p <frames>` as jackServerSetting() says (by
// default `jackd -R -S -d dummy -r 48000 -p 256`), or with --no-realtime when that does not come
// up, under a name of its own: KELMORA_JACK_SERVER_PREFIX (default "kelmora-test-") and the process
// id. What a killed server of that name left behind is cleared first. Points this process's JACK
// clients at it (JACK_DEFAULT_SERVER) and keeps them from starting another
// (JACK_NO_START_SERVER). The server is stopped by its process id: by the destructor, by SIGTERM,
// SIGINT or SIGHUP reaching this process (which then ends by that signal), and by the end of the
// thread that made it; on the first two ways the semaphores its clients had go with it. Throws
// std::runtime_error, with the server's output, when no server answers. One at a time per process.
// A verbose server has its clients' JACK library log too (jack_set_info_function).
class JackServer {
public:
    explicit JackServer(bool verbose = false);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }
    bool realtime() const { return realtime_; }

private:
    std::string name_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool realtime_ = false;
};

// Sends the server SIGSTOP and returns once it has stopped; SIGCONT when it goes.
class StoppedServer {
public:
    explicit StoppedServer(const JackServer& server);
    ~StoppedServer();
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

private:
    pid_t pid_;
};

// What the server of this process `pid` leaves in JACK's shared-memory folder: its socket and
// its clients' semaphores.
std::vector<std::string> sharedMemoryFilesOfServer(pid_t pid);

}  // namespace kelmora::test
