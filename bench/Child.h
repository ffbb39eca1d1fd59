// Waiting for the benchmarks' child processes (X server, window manager, the
// programs timed) with a limit, so that none of them can hold a benchmark.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

// Waits at most Ms for child Pid to end and reaps it; false when it has not
// ended by then (it is then still a child, and may be killed safely).
inline bool AwaitChild(pid_t Pid, int Ms, int* Status = nullptr) {
  // A pidfd turns "ended" into something poll can wait for with a timeout.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const int ready = poll(&p, 1, Ms);
    close(pidfd);
    if (ready == 0) return false;
    return waitpid(Pid, Status, 0) == Pid;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  for (;;) {
    const pid_t done = waitpid(Pid, Status, WNOHANG);
    if (done != 0) return done == Pid;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(1000);
  }
}

// Kills child Pid and reaps it.
inline void KillChild(pid_t Pid) {
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
}

// Asks child Pid to end, and kills it when it has not within Ms.
inline void EndChild(pid_t Pid, int Ms) {
  kill(Pid, SIGTERM);
  if (!AwaitChild(Pid, Ms)) KillChild(Pid);
}
