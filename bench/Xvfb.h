// A private X server on a free display number, for the benchmarks that run
// windows on one of their own: started with the object, ended with it.
// Neither the start nor the end waits without limit: a server that gives no
// display number in time is ended and another one started, and one that
// does not end when asked is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "Child.h"

class Xvfb {
 public:
  Xvfb() {
    for (int attempt = 0; attempt < 3 && FDisplay.empty(); ++attempt) Start();
    if (FDisplay.empty()) throw std::runtime_error("Xvfb did not start (is it installed?)");
  }
  ~Xvfb() { Stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& Display() const { return FDisplay; }
  pid_t Pid() const { return FPid; }

 private:
  static constexpr int kStartMs = 15000;
  static constexpr int kStopMs = 5000;

  // One server; FDisplay is set when it said its display number in time.
  void Start() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    FPid = fork();
    if (FPid < 0) throw std::runtime_error("fork failed");
    if (FPid == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      // -noreset: a server resets when its last client leaves, and refuses
      // a client that connects meanwhile.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-noreset", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    bool complete = false;
    while (!complete) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n')
        complete = true;
      else
        number += c;
    }
    close(fds[0]);
    if (complete && !number.empty())
      FDisplay = ":" + number;
    else
      Stop();
  }

  void Stop() {
    if (FPid <= 0) return;
    EndChild(FPid, kStopMs);
    FPid = -1;
  }

  pid_t FPid = -1;
  std::string FDisplay;
};
