// Start-up to first complete paint: the program against a bare Qt window, in
// one run on one private Xvfb, alternating so that both see the same machine.
// Each run is timed from fork to the program's word that its first complete
// paint has reached the screen; both programs end right after it.
// A second figure: from the moment the X server maps the window (its frame,
// under a window manager) to that first complete paint, the time in which
// the window shows something other than its final picture.
//   startup [runs] [window manager]   (default 15 runs each, no manager)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 30000;

[[noreturn]] void Fail(const std::string& What) { throw std::runtime_error(What); }

// A private X server on a free display number.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) Fail("pipe failed");
    FPid = fork();
    if (FPid < 0) Fail("fork failed");
    if (FPid == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop();
      Fail("Xvfb did not start (is it installed?)");
    }
    FDisplay = ":" + number;
  }
  ~Xvfb() { Stop(); }
  const std::string& Display() const { return FDisplay; }

 private:
  void Stop() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  pid_t FPid = -1;
  std::string FDisplay;
};

std::string gLogPath;  // the children's output, shown when one fails

// Watches the X server for windows being mapped on the root.
class MapWatch {
 public:
  explicit MapWatch(const std::string& Display) {
    FConnection = xcb_connect(Display.c_str(), nullptr);
    if (xcb_connection_has_error(FConnection)) Fail("cannot connect to " + Display);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(FConnection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(FConnection);
  }
  ~MapWatch() { xcb_disconnect(FConnection); }
  int Fd() const { return xcb_get_file_descriptor(FConnection); }
  // Reads what has arrived; true when a window was mapped on the root (the
  // program's own, or the frame a window manager puts around it).
  bool Mapped() {
    bool mapped = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(FConnection)) {
      if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) mapped = true;
      free(e);
    }
    return mapped;
  }

 private:
  xcb_connection_t* FConnection;
};

MapWatch* gMaps = nullptr;

struct Timing {
  double Start = 0;        // fork to first complete paint
  double MapToFinal = -1;  // map to first complete paint; -1 when no map was seen
};

std::string ReadLog() {
  std::string text;
  if (FILE* f = std::fopen(gLogPath.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// Milliseconds from fork to Program's word on descriptor 3 that its first
// complete paint has reached the screen, and from the window's mapping to
// that word; the program must then end with code 0.
Timing TimeRun(const char* Program) {
  int painted[2];
  if (pipe(painted) != 0) Fail("pipe failed");
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    const int log = open(gLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    close(painted[0]);
    dup2(painted[1], 3);
    execl(Program, Program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(painted[1]);
  gMaps->Mapped();  // what came before this run
  pollfd fds[2] = {{painted[0], POLLIN, 0}, {gMaps->Fd(), POLLIN, 0}};
  char byte = 0;
  bool said = false;
  std::optional<Clock::time_point> mapped;
  const auto deadline = start + std::chrono::milliseconds(kTimeoutMs);
  while (!said && Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (poll(fds, 2, static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
    if (fds[1].revents && gMaps->Mapped() && !mapped) mapped = Clock::now();
    if (fds[0].revents) {
      said = read(painted[0], &byte, 1) == 1;
      if (!said) break;
    }
  }
  const auto painted_at = Clock::now();
  if (gMaps->Mapped() && !mapped) mapped = painted_at;
  const double ms = std::chrono::duration<double, std::milli>(painted_at - start).count();
  close(painted[0]);
  if (!said) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    Fail(std::string(Program) + " did not report a first paint within 30 s; output:\n" + ReadLog());
  }
  // A pidfd turns "exited" into something poll can wait for with a timeout.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const int ready = poll(&p, 1, kTimeoutMs);
    close(pidfd);
    if (ready == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      Fail(std::string(Program) + " did not end within 30 s (no first paint?); output:\n" + ReadLog());
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(std::string(Program) + " failed (status " + std::to_string(status) + "); output:\n" + ReadLog());
  Timing t;
  t.Start = ms;
  if (mapped) t.MapToFinal = std::chrono::duration<double, std::milli>(painted_at - *mapped).count();
  return t;
}

// A window manager on the server, or nothing.
class Manager {
 public:
  explicit Manager(const std::string& Command) {
    if (Command.empty()) return;
    FPid = fork();
    if (FPid < 0) Fail("fork failed");
    if (FPid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      execlp(Command.c_str(), Command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Time to take over the screen before the first run.
    usleep(1500 * 1000);
    if (waitpid(FPid, nullptr, WNOHANG) != 0) {
      FPid = -1;
      Fail(Command + " did not start");
    }
  }
  ~Manager() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }

 private:
  pid_t FPid = -1;
};

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const size_t n = V.size();
  return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

void Report(const char* Name, const std::vector<double>& V) {
  std::printf("%-20s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", Name, Median(V),
              *std::min_element(V.begin(), V.end()), *std::max_element(V.begin(), V.end()), V.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const std::string manager = argc > 2 ? argv[2] : "";
  if (runs < 1 || argc > 3) {
    std::fprintf(stderr, "usage: %s [runs] [window manager]\n", argv[0]);
    return 2;
  }
  char dir[] = "/tmp/startup-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("mkdtemp");
    return 1;
  }
  gLogPath = std::string(dir) + "/child.log";
  setenv("XDG_RUNTIME_DIR", dir, 1);  // private and 0700, as Qt wants it
  int code = 0;
  try {
    Xvfb server;
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    MapWatch maps(server.Display());
    gMaps = &maps;
    Manager wm(manager);
    std::printf("Xvfb on %s, %s, %d runs each, alternating\n", server.Display().c_str(),
                manager.empty() ? "no window manager" : manager.c_str(), runs);
    // One unmeasured run each fills the file and font caches.
    TimeRun(SETTINGS_FIRSTPAINT);
    TimeRun(BARE_QT_WINDOW);
    std::vector<double> settings, bare, settingsMap, bareMap;
    for (int i = 0; i < runs; ++i) {
      const Timing s = TimeRun(SETTINGS_FIRSTPAINT);
      const Timing b = TimeRun(BARE_QT_WINDOW);
      settings.push_back(s.Start);
      bare.push_back(b.Start);
      if (s.MapToFinal >= 0) settingsMap.push_back(s.MapToFinal);
      if (b.MapToFinal >= 0) bareMap.push_back(b.MapToFinal);
    }
    Report("Settings", settings);
    Report("bare Qt window", bare);
    if (!settingsMap.empty()) Report("Settings map->final", settingsMap);
    if (!bareMap.empty()) Report("bare map->final", bareMap);
    std::printf("map-to-final-frame (Settings, median): %.1f ms\n", settingsMap.empty() ? -1.0 : Median(settingsMap));
    std::printf("startup-to-first-paint ratio: %.2f\n", Median(settings) / Median(bare));
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "startup: %s\n", e.what());
    code = 1;
  }
  unlink(gLogPath.c_str());
  rmdir(dir);
  return code;
}
