// Start-up to first complete paint: the program against a bare Qt window, in
// one run on one private Xvfb, alternating so that both see the same machine.
// Each run is timed from fork to the program's word that its first complete
// paint has reached the screen, and from the moment the X server maps the
// window (its frame, under a window manager) to that word.
// The screen figures come from runs of their own, in which the driver samples
// rows of the window's screen area every millisecond from the mapping on:
// - map to final frame: until the screen shows, in the program's window, the
//   picture it shows at its word; 0 means it mapped with its final picture.
// - fork to final frame: what a person watching the screen waits for, whether
//   the picture came with the mapping or with a paint after it. Its ratio is
//   printed before the last line.
// Those samples keep the X server and a core busy while the window paints, so
// the runs that time the word are never sampled.
// After its word a program waits for the driver's last look at the screen,
// then ends.
//   startup [runs] [window manager] [--first-frame] [--maximised]
//   (default 15 timed and 15 sampled runs each, no manager)
// --first-frame makes it a check: it fails unless the program's window mapped
// with its final picture in every run. A check ends itself after 100 s,
// saying what it waited for.
// No wait is without limit: a program that does not paint or end, an X server
// that does not start, answer or end, each ends the run with an error.
// --maximised shows the bare window maximised too, as the program's main
// window is, instead of at the main window's designed size: a second yardstick
// that sets the same number of pixels to paint against the program.
//   startup [runs] [window manager] --without WORDS
// weighs start-up measures instead: the program as it is against the program
// with VCL_STARTUP_MEASURES=WORDS, in pairs, and prints the ratio of the
// medians (with/without) with its 95% interval from resampling the pairs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply

#include "../Child.h"
#include "../Xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 30000;
// The longest the driver waits for one answer of the X server.
constexpr int kReplyMs = 10000;

[[noreturn]] void Fail(const std::string& What) { throw std::runtime_error(What); }

// What the driver waits for, and the processes it started, for the check's
// own deadline (--first-frame): it ends the check before the test runner's
// limit would, saying where it was. Fixed texts only, for the signal handler.
const char* volatile gStage = "starting";
const char* volatile gStageProgram = nullptr;  // the program the stage is about, if any
volatile pid_t gProgramPid = -1, gServerPid = -1, gManagerPid = -1;
char gLogFile[64] = "";  // the children's output, as a fixed buffer for the handler

void OnDeadline(int) {
  // Only a child not reaped yet: a pid already reaped may be another process's now.
  for (const pid_t p : {gProgramPid, gManagerPid, gServerPid})
    if (p > 0 && waitpid(p, nullptr, WNOHANG) == 0) kill(p, SIGKILL);
  const char* stage = gStage;
  static const char head[] = "startup: the check ran out of time while ";
  (void)!write(STDERR_FILENO, head, sizeof head - 1);
  (void)!write(STDERR_FILENO, stage, std::strlen(stage));
  if (const char* program = gStageProgram) {
    (void)!write(STDERR_FILENO, " ", 1);
    (void)!write(STDERR_FILENO, program, std::strlen(program));
  }
  (void)!write(STDERR_FILENO, "\n", 1);
  if (gProgramPid > 0 && gLogFile[0]) {
    static const char output[] = "its output:\n";
    (void)!write(STDERR_FILENO, output, sizeof output - 1);
    const int log = open(gLogFile, O_RDONLY);
    char buf[4096];
    ssize_t n;
    while (log >= 0 && (n = read(log, buf, sizeof buf)) > 0) (void)!write(STDERR_FILENO, buf, static_cast<size_t>(n));
  }
  _exit(1);
}

std::string gLogPath;  // the children's output, shown when one fails

// Watches the X server for windows being mapped on the root, and samples
// what the screen shows in a program's window.
class MapWatch {
 public:
  explicit MapWatch(const std::string& Display) {
    FConnection = xcb_connect(Display.c_str(), nullptr);
    if (xcb_connection_has_error(FConnection)) Fail("cannot connect to " + Display);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    FRoot = screen->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);
    FPidAtom = Atom("_NET_WM_PID");
    xcb_flush(FConnection);
  }
  ~MapWatch() { xcb_disconnect(FConnection); }
  int Fd() const { return xcb_get_file_descriptor(FConnection); }
  // Reads what has arrived; true when a window was mapped on the root (the
  // program's own, or the frame a window manager puts around it).
  bool Mapped() {
    bool mapped = false;
    // At most a batch a call: a client that kept the server sending could
    // otherwise keep the driver here.
    int left = 100000;
    while (xcb_generic_event_t* e = left-- > 0 ? xcb_poll_for_event(FConnection) : nullptr) {
      if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
        mapped = true;
        FLastMapped = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
      }
      free(e);
    }
    return mapped;
  }
  // Finds the window of process Pid in the window mapped last (itself or a
  // window inside it) and takes its place on the screen; false when it is not there.
  bool FindProgramWindow(pid_t Pid) {
    const xcb_window_t w = FindPid(FLastMapped, Pid, 0);
    if (!w) return false;
    auto* g = Reply<xcb_get_geometry_reply_t>(xcb_get_geometry(FConnection, w));
    auto* t = Reply<xcb_translate_coordinates_reply_t>(xcb_translate_coordinates(FConnection, w, FRoot, 0, 0));
    const bool ok = g && t;
    if (ok) {
      FX = t->dst_x;
      FY = t->dst_y;
      FW = g->width;
      FH = g->height;
    }
    free(g);
    free(t);
    return ok;
  }
  // A digest of evenly spaced rows of the program window's screen area.
  uint64_t Sample() {
    constexpr int kRows = 24;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    const int x0 = std::max(0, FX), y0 = std::max(0, FY);
    const int x1 = std::min<int>(screen->width_in_pixels, FX + FW),
              y1 = std::min<int>(screen->height_in_pixels, FY + FH);
    if (x1 <= x0 || y1 <= y0) return 0;
    xcb_get_image_cookie_t cookies[kRows];
    for (int i = 0; i < kRows; ++i) {
      const int y = y0 + (y1 - y0 - 1) * i / (kRows - 1);
      cookies[i] = xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot, static_cast<int16_t>(x0),
                                 static_cast<int16_t>(y), static_cast<uint16_t>(x1 - x0), 1, ~0u);
    }
    uint64_t hash = 1469598103934665603ull;
    for (auto& cookie : cookies) {
      auto* r = Reply<xcb_get_image_reply_t>(cookie);
      if (!r) continue;
      const uint8_t* data = xcb_get_image_data(r);
      const int n = xcb_get_image_data_length(r);
      // Four bytes a pixel, of which the fourth is padding the server may fill with anything.
      for (int i = 0; i < n; ++i)
        if (i % 4 != 3) hash = (hash ^ data[i]) * 1099511628211ull;
      free(r);
    }
    return hash;
  }

 private:
  // The reply to the request of Cookie, or null for an error. A server that
  // stops answering ends the benchmark with an error instead of a hang.
  template <typename R, typename C>
  R* Reply(C Cookie) {
    xcb_flush(FConnection);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyMs);
    for (;;) {
      void* reply = nullptr;
      xcb_generic_error_t* error = nullptr;
      if (xcb_poll_for_reply(FConnection, Cookie.sequence, &reply, &error)) {
        free(error);
        return static_cast<R*>(reply);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) Fail("the X server gave no answer within " + std::to_string(kReplyMs / 1000) + " s");
      const char* const before = gStage;
      gStage = "waiting for an answer of the X server";
      pollfd p{Fd(), POLLIN, 0};
      (void)poll(&p, 1, static_cast<int>(left));
      gStage = before;
    }
  }
  xcb_atom_t Atom(const char* Name) {
    auto* r =
        Reply<xcb_intern_atom_reply_t>(xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(Name)), Name));
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
  }
  xcb_window_t FindPid(xcb_window_t W, pid_t Pid, int Depth) {
    if (!W || Depth > 3) return 0;
    auto* p = Reply<xcb_get_property_reply_t>(xcb_get_property(FConnection, 0, W, FPidAtom, XCB_ATOM_CARDINAL, 0, 1));
    const bool mine = p && xcb_get_property_value_length(p) == 4 &&
                      *static_cast<const uint32_t*>(xcb_get_property_value(p)) == static_cast<uint32_t>(Pid);
    free(p);
    if (mine) return W;
    auto* tree = Reply<xcb_query_tree_reply_t>(xcb_query_tree(FConnection, W));
    xcb_window_t found = 0;
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = FindPid(children[i], Pid, Depth + 1);
      free(tree);
    }
    return found;
  }

  xcb_connection_t* FConnection;
  xcb_window_t FRoot = 0;
  xcb_atom_t FPidAtom = XCB_NONE;
  xcb_window_t FLastMapped = 0;
  int FX = 0, FY = 0, FW = 0, FH = 0;
};

MapWatch* gMaps = nullptr;

struct Timing {
  double Start = 0;        // fork to first complete paint
  double MapToFinal = -1;  // map to the screen's final picture; -1 when no map was seen
  double MapToPaint = -1;  // map to first complete paint
  double ToFinal = -1;     // fork to the screen's final picture; -1 when no map was seen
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
// complete paint has reached the screen, and from the window's mapping to that
// word; with Sampled, from the mapping and from fork to the screen's final
// picture instead. The program then waits on descriptor 4 for the driver's
// last look and must end with code 0. Measures, when given, is the program's
// VCL_STARTUP_MEASURES; otherwise the program has none.
Timing TimeRun(bool Sampled, const char* Program, const char* Argument = nullptr, const char* Measures = nullptr) {
  int painted[2], release[2];
  if (pipe(painted) != 0 || pipe(release) != 0) Fail("pipe failed");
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
    close(release[1]);
    dup2(painted[1], 3);
    dup2(release[0], 4);
    if (Measures)
      setenv("VCL_STARTUP_MEASURES", Measures, 1);
    else
      unsetenv("VCL_STARTUP_MEASURES");
    execl(Program, Program, Argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(painted[1]);
  close(release[0]);
  gProgramPid = pid;
  gStageProgram = Program;
  gStage = "waiting for the first paint of";
  gMaps->Mapped();  // what came before this run
  pollfd fds[2] = {{painted[0], POLLIN, 0}, {gMaps->Fd(), POLLIN, 0}};
  char byte = 0;
  bool said = false;
  std::optional<Clock::time_point> mapped;
  bool found = false;
  // Samples of the screen from the mapping on: when, and what.
  std::vector<std::pair<Clock::time_point, uint64_t>> samples;
  const auto deadline = start + std::chrono::milliseconds(kTimeoutMs);
  while (!said && Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Once the window is mapped, the screen is looked at every millisecond.
    const int wait = found ? 1 : static_cast<int>(std::max<long long>(left, 1));
    if (poll(fds, 2, wait) < 0) continue;
    if (gMaps->Mapped() && !found) {
      if (!mapped) mapped = Clock::now();
      if (Sampled) found = gMaps->FindProgramWindow(pid);
    }
    if (found) samples.emplace_back(Clock::now(), gMaps->Sample());
    if (fds[0].revents) {
      said = read(painted[0], &byte, 1) == 1;
      if (!said) break;
    }
  }
  const auto painted_at = Clock::now();
  gStage = "looking at the screen after the first paint of";
  if (gMaps->Mapped() && !mapped) mapped = painted_at;
  if (Sampled && !found && mapped) found = gMaps->FindProgramWindow(pid);
  const uint64_t final_picture = found ? gMaps->Sample() : 0;
  close(release[1]);
  const double ms = std::chrono::duration<double, std::milli>(painted_at - start).count();
  close(painted[0]);
  if (!said) {
    KillChild(pid);
    Fail(std::string(Program) + " did not report a first paint within 30 s; output:\n" + ReadLog());
  }
  int status = 0;
  gStage = "waiting for the end of";
  if (!AwaitChild(pid, kTimeoutMs, &status)) {
    KillChild(pid);
    Fail(std::string(Program) + " did not end within 30 s of its first paint; output:\n" + ReadLog());
  }
  gProgramPid = -1;
  gStageProgram = nullptr;
  gStage = "between runs";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(std::string(Program) + " failed (status " + std::to_string(status) + "); output:\n" + ReadLog());
  Timing t;
  t.Start = ms;
  if (mapped && !Sampled) t.MapToPaint = std::chrono::duration<double, std::milli>(painted_at - *mapped).count();
  if (mapped && Sampled) {
    // The screen is final from the sample after the last one that differs
    // from the final picture; from the mapping when none differs.
    auto final_at = *mapped;
    for (size_t i = samples.size(); i-- > 0;)
      if (samples[i].second != final_picture) {
        final_at = i + 1 < samples.size() ? samples[i + 1].first : painted_at;
        break;
      }
    t.MapToFinal = std::chrono::duration<double, std::milli>(final_at - *mapped).count();
    t.ToFinal = std::chrono::duration<double, std::milli>(final_at - start).count();
  }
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
    gManagerPid = FPid;
    // Time to take over the screen before the first run.
    usleep(1500 * 1000);
    if (waitpid(FPid, nullptr, WNOHANG) != 0) {
      FPid = -1;
      Fail(Command + " did not start");
    }
  }
  ~Manager() {
    if (FPid <= 0) return;
    EndChild(FPid, 5000);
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

// The ratio of the medians of With and Without, runs taken in pairs, and the
// 2.5th and 97.5th percentiles of that ratio over pairs drawn again at random
// (a fixed seed: the same runs give the same interval).
struct Weighed {
  double Ratio, Low, High;
};
Weighed Weigh(const std::vector<double>& With, const std::vector<double>& Without) {
  const size_t n = std::min(With.size(), Without.size());
  std::vector<double> ratios;
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  std::vector<double> a(n), b(n);
  for (int round = 0; round < 2000; ++round) {
    for (size_t i = 0; i < n; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      const size_t k = seed % n;
      a[i] = With[k];
      b[i] = Without[k];
    }
    ratios.push_back(Median(a) / Median(b));
  }
  std::sort(ratios.begin(), ratios.end());
  return {Median(With) / Median(Without), ratios[ratios.size() * 25 / 1000], ratios[ratios.size() * 975 / 1000]};
}

// The program with its start-up measures as they are against the program
// with Without as its VCL_STARTUP_MEASURES, Runs pairs of timed and sampled runs.
void WeighMeasures(int Runs, const char* Without) {
  std::vector<double> with, without, withMap, withoutMap;
  for (int i = 0; i < Runs; ++i) {
    // Which goes first alternates, so that neither always follows the other.
    const bool first = i % 2 == 0;
    const Timing a = TimeRun(false, SETTINGS_FIRSTPAINT, nullptr, first ? nullptr : Without);
    const Timing b = TimeRun(false, SETTINGS_FIRSTPAINT, nullptr, first ? Without : nullptr);
    const Timing as = TimeRun(true, SETTINGS_FIRSTPAINT, nullptr, first ? nullptr : Without);
    const Timing bs = TimeRun(true, SETTINGS_FIRSTPAINT, nullptr, first ? Without : nullptr);
    with.push_back((first ? a : b).Start);
    without.push_back((first ? b : a).Start);
    withMap.push_back((first ? as : bs).MapToFinal);
    withoutMap.push_back((first ? bs : as).MapToFinal);
  }
  Report("with", with);
  Report("without", without);
  Report("with map->final", withMap);
  Report("without map->final", withoutMap);
  const Weighed w = Weigh(with, without);
  std::printf("first paint with/without %s: %.3f (95%% interval %.3f to %.3f, %d pairs)\n", Without, w.Ratio, w.Low,
              w.High, Runs);
}

}  // namespace

int main(int argc, char** argv) {
  // Each line as it is printed: a run that fails or is stopped from outside
  // still shows how far it came.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // --first-frame: fail unless every run of the program mapped with its final picture.
  bool requireFirstFrame = false;
  const char* bareArgument = nullptr;
  const char* without = nullptr;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--first-frame")
      requireFirstFrame = true;
    else if (std::string(argv[i]) == "--without")
      without = i + 1 < argc ? argv[++i] : "";
    else if (std::string(argv[i]) == "--maximised")
      bareArgument = "--maximised";
    else
      args.emplace_back(argv[i]);
  }
  const int runs = !args.empty() ? std::atoi(args[0].c_str()) : 15;
  const std::string manager = args.size() > 1 ? args[1] : "";
  // Weighing measures compares the program with itself: no yardstick, no check.
  if (runs < 1 || args.size() > 2 || (without && (!*without || requireFirstFrame || bareArgument))) {
    std::fprintf(stderr,
                 "usage: %s [runs] [window manager] [--first-frame] [--maximised]\n"
                 "       %s [runs] [window manager] --without WORDS\n",
                 argv[0], argv[0]);
    return 2;
  }
  char dir[] = "/tmp/startup-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("mkdtemp");
    return 1;
  }
  gLogPath = std::string(dir) + "/child.log";
  std::snprintf(gLogFile, sizeof gLogFile, "%s", gLogPath.c_str());
  setenv("XDG_RUNTIME_DIR", dir, 1);  // private and 0700, as Qt wants it
  // No wallpaper for fluxbox: its helper would pop up a message window on
  // Xvfb, which would be mapped in the middle of the runs.
  const std::string bin = std::string(dir) + "/bin";
  if (manager == "fluxbox" && mkdir(bin.c_str(), 0700) == 0) {
    if (FILE* f = std::fopen((bin + "/fbsetbg").c_str(), "w")) {
      std::fputs("#!/bin/sh\nexit 0\n", f);
      std::fclose(f);
      chmod((bin + "/fbsetbg").c_str(), 0700);
    }
    setenv("PATH", (bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")).c_str(), 1);
  }
  if (requireFirstFrame) {
    // Ahead of the test runner's limit (120 s), which would end the check
    // without a word.
    signal(SIGALRM, OnDeadline);
    alarm(100);
  }
  int code = 0;
  try {
    gStage = "starting the X server";
    Xvfb server;
    gServerPid = server.Pid();
    gStage = "connecting to the X server";
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    MapWatch maps(server.Display());
    gMaps = &maps;
    gStage = "starting the window manager";
    Manager wm(manager);
    const std::string against = without ? std::string("the program with VCL_STARTUP_MEASURES=") + without
                                        : std::string("the bare window ") + (bareArgument ? "maximised" : "at 831x645");
    std::printf("Xvfb on %s, %s, %d timed and %d sampled runs each, alternating; against %s\n",
                server.Display().c_str(), manager.empty() ? "no window manager" : manager.c_str(), runs, runs,
                against.c_str());
    // One unmeasured run each fills the file and font caches.
    TimeRun(false, SETTINGS_FIRSTPAINT);
    if (without) {
      TimeRun(false, SETTINGS_FIRSTPAINT, nullptr, without);
      WeighMeasures(runs, without);
    } else {
      TimeRun(false, BARE_QT_WINDOW, bareArgument);
      std::vector<double> settings, bare, settingsMap, bareMap, settingsPaint, barePaint, settingsFinal, bareFinal;
      for (int i = 0; i < runs; ++i) {
        const Timing s = TimeRun(false, SETTINGS_FIRSTPAINT);
        const Timing b = TimeRun(false, BARE_QT_WINDOW, bareArgument);
        const Timing ss = TimeRun(true, SETTINGS_FIRSTPAINT);
        const Timing bs = TimeRun(true, BARE_QT_WINDOW, bareArgument);
        settings.push_back(s.Start);
        bare.push_back(b.Start);
        if (s.MapToPaint >= 0) settingsPaint.push_back(s.MapToPaint);
        if (b.MapToPaint >= 0) barePaint.push_back(b.MapToPaint);
        if (ss.MapToFinal >= 0) settingsMap.push_back(ss.MapToFinal);
        if (bs.MapToFinal >= 0) bareMap.push_back(bs.MapToFinal);
        if (ss.ToFinal >= 0) settingsFinal.push_back(ss.ToFinal);
        if (bs.ToFinal >= 0) bareFinal.push_back(bs.ToFinal);
      }
      Report("Settings", settings);
      Report("bare Qt window", bare);
      if (!settingsMap.empty()) Report("Settings map->final", settingsMap);
      if (!bareMap.empty()) Report("bare map->final", bareMap);
      if (!settingsPaint.empty()) Report("Settings map->paint", settingsPaint);
      if (!barePaint.empty()) Report("bare map->paint", barePaint);
      if (!settingsFinal.empty()) Report("Settings fork->final", settingsFinal);
      if (!bareFinal.empty()) Report("bare fork->final", bareFinal);
      const auto mappedFinal = std::count(settingsMap.begin(), settingsMap.end(), 0.0);
      std::printf("Settings mapped with its final picture in %ld of %zu runs\n", static_cast<long>(mappedFinal),
                  settingsMap.size());
      std::printf("map-to-final-frame (Settings, median): %.1f ms\n", settingsMap.empty() ? -1.0 : Median(settingsMap));
      if (!settingsFinal.empty() && !bareFinal.empty())
        std::printf("startup-to-final-frame ratio: %.2f\n", Median(settingsFinal) / Median(bareFinal));
      std::printf("startup-to-first-paint ratio: %.2f\n", Median(settings) / Median(bare));
      if (requireFirstFrame && (settingsMap.size() != static_cast<size_t>(runs) || mappedFinal != runs)) {
        std::fprintf(stderr, "startup: the window did not map with its final picture in every run\n");
        code = 1;
      }
    }
    gStage = "ending the window manager and the X server";
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "startup: %s\n", e.what());
    code = 1;
  }
  alarm(0);
  unlink(gLogPath.c_str());
  unlink((bin + "/fbsetbg").c_str());
  rmdir(bin.c_str());
  rmdir(dir);
  return code;
}
