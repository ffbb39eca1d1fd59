#!/usr/bin/env python3
"""A long seeded random run against the real program, from outside.

Starts Settings on the private Xvfb that tools/abuse.sh started for it (with
start_xvfb of tools/xwindows.sh) and sends it real X input (xdotool):
pointer moves over the board, the circles and the windows; clicks on circles,
jumpers, buttons and menu entries; typing and pasting in the base-address box;
combo-box picks; Alt+menu keys, Escape, Enter and Tab; windows closed and shown
again. Meanwhile it watches the program as a user's machine would: the process
is alive, its standard error holds no sanitizer or exception report, no window
appears that the program does not show on purpose (a dialog titled "Settings"
is the program's exception report), and its resident
memory does not keep growing. It ends with File > Exit and expects exit code 0.

An event is one piece of input: a pointer move, a click, a key (a typed
character is one key), or a window activated. Choices depend on the windows
seen, so a seed gives the same sequence only while the program answers the
same way.

Standard library only; needs xdotool, xwininfo, xprop, xclip, import. Its
waits keep the rules of tools/xwindows.sh (a deadline; what was awaited and
seen last, and a screenshot, when one runs out) but not its code: a look here
reads and sorts every window on the screen at once, and the shell helpers
find one title a call, each call a shell of its own from Python.
"""

import argparse
import json
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1280, 1024
PIC_W, PIC_H = 600, 362

HELP = "Instructions for Settings utility"
TECH = "Technical Support"
POPUPS = ("Base Address", "IRQ Level", "Load")
KNOWN = {"Setup", HELP, TECH, *POPUPS}
REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: \w+Sanitizer|"
    r"AddressSanitizer:DEADLYSIGNAL|terminate called|Segmentation fault|Unhandled exception"
)

# The interrupt bank's rows and the popup buttons, as the program places them.
IRQ_ROWS = 11
BUTTONS = ("Previous", "Next", "Done")

# Characters typed into the base-address box: what it takes, what it must
# drop, and a few outside ASCII.
TYPED = "0123456789abcdefABCDEF" * 3 + "gxzGX -+.,;:/\\'\"!@#$%^&*()[]{}<>?=_~`|" + "\u00e9\u00df\u20ac\u00b5"
KEYSYMS = {
    " ": "space", "!": "exclam", '"': "quotedbl", "#": "numbersign", "$": "dollar", "%": "percent",
    "&": "ampersand", "'": "apostrophe", "(": "parenleft", ")": "parenright", "*": "asterisk",
    "+": "plus", ",": "comma", "-": "minus", ".": "period", "/": "slash", ":": "colon",
    ";": "semicolon", "<": "less", "=": "equal", ">": "greater", "?": "question", "@": "at",
    "[": "bracketleft", "\\": "backslash", "]": "bracketright", "^": "asciicircum",
    "_": "underscore", "`": "grave", "{": "braceleft", "|": "bar", "}": "braceright",
    "~": "asciitilde",
}
# Keys sent to whatever window has the focus. Those that can choose a menu
# entry (RISKY) go only once no File menu is open, wherever they are sent
# from: its one entry is Exit.
LOOSE_KEYS = ["Escape", "Return", "Tab", "shift+Tab", "Up", "Down", "Left", "Right", "Home", "End",
              "Prior", "Next", "space", "BackSpace", "Delete", "ctrl+a", "ctrl+c", "ctrl+x",
              "ctrl+z", "ctrl+v", "alt", "F1", "F10", "a", "e", "1", "KP_Enter", "alt+Down", "Menu"]
RISKY = {"Return", "KP_Enter", "space", "e", "E", "alt+e", "Right", "Left", "Down", "Up", "alt", "F10"}


def keysym(ch):
    if ch.isascii() and ch.isalnum():
        return ch
    return KEYSYMS.get(ch, "U%04X" % ord(ch))


class Failure(Exception):
    pass


def read_layout(path):
    """Objects of the stored layout: name -> (parent, left, top, width, height)."""
    objects, stack = {}, []
    for line in open(path, encoding="utf-8"):
        s = line.strip()
        m = re.match(r"object (\w+): (\w+)$", s)
        if m:
            objects[m.group(1)] = {"parent": stack[-1] if stack else None, "class": m.group(2)}
            stack.append(m.group(1))
        elif s == "end" and stack:
            stack.pop()
        elif stack:
            m = re.match(r"(Left|Top|Width|Height) = (-?\d+)$", s)
            if m:
                objects[stack[-1]][m.group(1)] = int(m.group(2))
    return objects


def read_bmp(path):
    """Rows of (r, g, b) tuples of an uncompressed 24-bit BMP, top row first."""
    data = open(path, "rb").read()
    offset = int.from_bytes(data[10:14], "little")
    w = int.from_bytes(data[18:22], "little", signed=True)
    h = int.from_bytes(data[22:26], "little", signed=True)
    if int.from_bytes(data[28:30], "little") != 24:
        raise Failure(f"{path}: not a 24-bit picture")
    stride = (w * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(h)):
        src = abs(h) - 1 - y if h > 0 else y
        row = data[offset + src * stride: offset + src * stride + w * 3]
        rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, w * 3, 3)])
    return rows


def read_ppm(blob):
    parts = blob.split(maxsplit=4)
    if parts[0] != b"P6":
        raise Failure("screenshot is not a PPM")
    w, h = int(parts[1]), int(parts[2])
    return w, h, parts[4][: w * h * 3]


class Window:
    def __init__(self, wid, title, x, y, w, h):
        self.id, self.title, self.x, self.y, self.w, self.h = wid, title, x, y, w, h
        self.kind = None
        self.types = ""

    def point(self, rng, margin=2):
        return (self.x + rng.randint(margin, max(margin, self.w - 1 - margin)),
                self.y + rng.randint(margin, max(margin, self.h - 1 - margin)))


class Run:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.out = args.out
        os.makedirs(self.out, exist_ok=True)
        self.layout = read_layout(args.layout)
        self.board_bmp = read_bmp(args.board)
        self.work = tempfile.mkdtemp(prefix="abuse-")
        self.app = self.xdo = None
        self.xvfb_pid = args.xvfb_pid
        self.events = 0
        self.windows = {}
        self.kinds = {}
        self.odd = set()
        self.menu_lefts = None
        self.menu_bottom = 0
        self.tally = {}
        self.seen = {}
        self.file_menu = None
        self.findings = []
        self.reports = 0
        self.unexpected = 0
        self.rss = []
        self.asan = False
        self.history = []
        self.last_look = None
        self.stderr_seen = 0
        self.notes = []
        self.crashed = False
        self.early = False
        self.guards = 0
        self.t_events = self.ended = None

    # ---- processes ---------------------------------------------------------

    def use_display(self):
        self.env = dict(os.environ, DISPLAY=self.args.display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.log(f"Xvfb on {self.args.display}")

    def start_xdotool(self):
        # One xdotool reads the input commands from a pipe: a process per
        # event would cost more than the event.
        self.xdo = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, env=self.env, text=True, bufsize=1)

    def start_app(self):
        self.stderr_path = os.path.join(self.out, "settings.log")
        self.app = subprocess.Popen([self.args.program], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=open(self.stderr_path, "w"), stderr=subprocess.STDOUT)
        self.started = time.monotonic()

    def stop(self):
        for p in (self.xdo, self.app):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def tool(self, *cmd, timeout=10):
        try:
            r = subprocess.run(cmd, env=self.env, capture_output=True, text=True, timeout=timeout)
            return r.stdout
        except subprocess.TimeoutExpired:
            raise Failure(f"{cmd[0]} did not answer within {timeout} s: X server or program hangs")

    def log(self, text):
        print(text, flush=True)

    # ---- input -------------------------------------------------------------

    def send(self, *lines, count=1):
        if self.xdo.poll() is not None:
            self.start_xdotool()
        for line in lines:
            self.xdo.stdin.write(line + "\n")
        self.xdo.stdin.flush()
        self.events += count
        self.history.append(" | ".join(lines))
        del self.history[:-300]

    def move(self, x, y):
        x = min(max(0, x), SCREEN_W - 1)
        y = min(max(0, y), SCREEN_H - 1)
        self.send(f"mousemove {x} {y}")

    def click(self, button=1):
        self.send(f"mousedown {button}", f"mouseup {button}")

    def key(self, chord, guard=True):
        if guard and chord in RISKY:
            self.refresh()
            if any(self.is_file_menu(m) for m in self.of_kind("menu")):
                # Kept with its input: a File menu that keys meant for a box
                # or a list found open is worth a look.
                self.guards += 1
                with open(os.path.join(self.out, "guards.txt"), "a") as f:
                    f.write(f"{chord} held back after {self.events} events; last input:\n  " +
                            "\n  ".join(self.history[-12:]) + "\n")
                chord = "Escape"
        self.send(f"key --delay 0 {chord}")

    def sync(self):
        """Waits until xdotool has sent everything so far and both the X
        server and the program have handled it (or the program is gone)."""
        if self.xdo.poll() is not None:
            self.start_xdotool()
        self.xdo.stdin.write("getmouselocation\n")
        self.xdo.stdin.flush()
        ready, _, _ = select.select([self.xdo.stdout], [], [], 20)
        if not ready:
            raise Failure("xdotool did not answer within 20 s: the X server hangs")
        self.xdo.stdout.readline()
        self.settle()

    def settle(self, limit=15.0):
        # Idle means asleep in every thread of the program and in the X
        # server, three looks in a row; a program busy for the whole limit
        # hangs. Every thread: the program's main thread sleeps while its X
        # event reader, on a loaded machine, waits to run with input it has
        # not handed on yet.
        until = time.monotonic() + limit
        quiet = 0
        while quiet < 3:
            if self.app.poll() is not None:
                return
            if self.asleep(self.app.pid) and self.state(self.xvfb_pid) in "SDIT":
                quiet += 1
            else:
                quiet = 0
            if time.monotonic() > until:
                raise Failure(f"the program stayed busy for {limit:.0f} s (hang)")
            time.sleep(0.001)

    @classmethod
    def asleep(cls, pid):
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            return True
        return all(cls.state(f"{pid}/task/{t}") in "SDITX" for t in tasks)

    @staticmethod
    def state(pid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            return "X"

    # ---- what is on the screen ----------------------------------------------

    def refresh(self):
        self.sync()
        shown = self.shown_ids()
        windows = {}
        pattern = re.compile(r'^\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+'
                             r'\+(-?\d+)\+(-?\d+)\s*$')
        for line in self.tool("xwininfo", "-root", "-children").splitlines():
            m = pattern.match(line)
            if not m or str(int(m.group(1), 16)) not in shown:
                continue
            w = Window(int(m.group(1), 16), m.group(2) or "", int(m.group(7)), int(m.group(8)),
                       int(m.group(3)), int(m.group(4)))
            w.kind = self.classify(w)
            if w.kind:
                windows[w.id] = w
        # What was on the screen, in the input history whenever it changes:
        # a finding then shows the state its input met.
        look = "look: " + ", ".join(sorted(f"{w.kind}@{w.x},{w.y}" for w in windows.values()))
        if look != self.last_look:
            self.last_look = look
            self.history.append(look)
        self.windows = windows
        for w in windows.values():
            self.seen[w.kind] = self.seen.get(w.kind, 0) + 1
        for w in list(windows.values()):
            if w.kind == "report":
                self.exception_report(w)
            elif w.kind == "unexpected" and w.id not in self.odd:
                self.odd.add(w.id)
                self.unexpected += 1
                shot = self.screenshot(f"unexpected-{self.unexpected}")
                # A window that is gone once the program has settled was on
                # the screen for a moment only; still a finding, but say so.
                self.sync()
                stays = str(w.id) in self.shown_ids()
                self.finding(f"unexpected window {w.title!r} {w.w}x{w.h} at {w.x},{w.y}, "
                             f"{'still shown' if stays else 'gone'} after the program settled; {w.types} "
                             f"(screenshot {shot})")
        return windows

    def shown_ids(self):
        """The ids of the shown top-level windows. xdotool ends on an X error
        when a window goes away during its search, as windows do while the
        program works: such a search is asked again."""
        cmd = ["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--class", "."]
        for _ in range(50):
            try:
                r = subprocess.run(cmd, env=self.env, capture_output=True, text=True, timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure("xdotool did not answer within 10 s: X server or program hangs")
            if r.returncode == 0 or not r.stderr:
                return set(r.stdout.split())
            time.sleep(0.02)
        raise Failure(f"xdotool search failed 50 times: {r.stderr.strip()}")

    def classify(self, w):
        if w.title in KNOWN:
            return w.title
        # Qt's menus, lists and tips are override-redirect windows; the type
        # they carry can lag behind their showing, so it only refines. The
        # program destroys a closed menu a moment later: a window that is no
        # longer there, or no longer mapped, when asked is not on the screen.
        if w.id not in self.kinds:
            info = self.tool("xwininfo", "-id", str(w.id))
            if "Map State: IsViewable" not in info:
                return None
            self.kinds[w.id] = "popup" if re.search(r"Override Redirect State: yes", info) else "window"
        if self.kinds[w.id] == "popup":
            # A menu of the menu bar opens right below its title; anything
            # else is a list or a context menu.
            bar = self.menu_lefts is None or (abs(w.y - self.menu_bottom) <= 2 and
                                              any(abs(w.x - x) <= 2 for x in self.menu_lefts.values()))
            return "menu" if bar else "list"
        # Qt titles a window that has no title of its own with the program's
        # name, so "Settings" alone does not make a message box: the report
        # is a dialog that waits for its answer.
        w.types = self.describe(w)
        if not w.types or "Map State: IsViewable" not in self.tool("xwininfo", "-id", str(w.id)):
            return None
        if w.title == "Settings" and "_NET_WM_WINDOW_TYPE_DIALOG" in w.types:
            return "report"
        return "unexpected"

    def describe(self, w):
        """What the X server knows of a window: its type, class, owner and
        the window it belongs to, in one line for a finding."""
        props = self.tool("xprop", "-id", str(w.id), "_NET_WM_WINDOW_TYPE", "WM_CLASS", "WM_TRANSIENT_FOR",
                          "_NET_WM_STATE", "_NET_WM_PID")
        return "; ".join(" ".join(line.split()) for line in props.splitlines() if line.strip())

    def shown(self, title):
        return next((w for w in self.windows.values() if w.kind == title), None)

    def of_kind(self, kind):
        return [w for w in self.windows.values() if w.kind == kind]

    def exception_report(self, w):
        """The program's exception report: keep its text and a screenshot,
        then close it as a user would."""
        self.reports += 1
        shot = self.screenshot(f"report-{self.reports}")
        # The box copies its text on Ctrl+C; the clipboard is emptied first
        # so that an earlier paste is not taken for the report's text.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"", env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        self.tool("xdotool", "windowfocus", "--sync", str(w.id), timeout=5)
        self.key("ctrl+c", guard=False)
        self.sync()
        text = self.tool("xclip", "-o", "-selection", "clipboard", timeout=5).strip()
        self.finding(f"exception report after {self.events} events: {text!r}; {w.types} (screenshot {shot})")
        self.key("Return", guard=False)
        self.sync()
        if self.args.stop_on_finding:
            raise Failure("exception report")

    def screenshot(self, name):
        path = os.path.join(self.out, name + ".png")
        self.tool("import", "-window", "root", path, timeout=30)
        return path

    def finding(self, text):
        self.findings.append(text)
        self.log("FINDING: " + text)
        with open(os.path.join(self.out, "findings.txt"), "a") as f:
            f.write(text + "\n  last input: " + "\n  ".join(self.history[-30:]) + "\n")

    # ---- the board ------------------------------------------------------------

    def find_board(self, limit=5.0):
        """The card picture's place on the screen: centred on the client
        area below the menu bar, confirmed against the picture's pixels.
        Looked for again until the limit: a window of the start (the help
        window, the tour's first popup) may still be going away."""
        until = time.monotonic() + limit
        while True:
            try:
                return self.find_board_once()
            except Failure:
                if time.monotonic() >= until:
                    self.screenshot("board-not-found")
                    raise
            time.sleep(0.25)
            self.sync()

    def find_board_once(self):
        w, h, px = read_ppm(subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                                           capture_output=True, timeout=30).stdout)

        def at(x, y):
            i = (y * w + x) * 3
            return px[i], px[i + 1], px[i + 2]

        menu = next((y for y in range(100) if at(w - 1, y) == (255, 255, 255)), None)
        if menu is None:
            raise Failure("no white client area below a menu bar at the right edge")
        spots = [(x, y) for y in range(3, PIC_H, 17) for x in range(3, PIC_W, 23)]

        def matches(ox, oy):
            good = 0
            for x, y in spots:
                a, b = at(ox + x, oy + y), self.board_bmp[y][x]
                good += all(abs(a[i] - b[i]) <= 8 for i in range(3))
            return good / len(spots)

        x0, y0 = (w - PIC_W) // 2, (h - PIC_H) // 2 + menu
        best = max(((matches(x0, y0 + dy), dy) for dy in range(-30, 31)), key=lambda t: (t[0], -abs(t[1])))
        # Circles and a caret may cover a little of it.
        if best[0] < 0.9:
            raise Failure(f"card picture not found near {x0},{y0} (best match {best[0]:.0%})")
        self.board = (x0, y0 + best[1])
        self.circles = [(n, self.board[0] + o["Left"], self.board[1] + o["Top"], o["Width"], o["Height"])
                        for n, o in self.layout.items() if o["parent"] == "BoardImage1"]
        self.log(f"card picture at {self.board[0]},{self.board[1]} below a menu bar of {menu} px; "
                 f"{len(self.circles)} circles")

    def control(self, name):
        o = self.layout[name]
        return o["Left"], o["Top"], o["Width"], o["Height"]

    # ---- the watchers -----------------------------------------------------------

    def rss_kib(self):
        try:
            with open(f"/proc/{self.app.pid}/status") as f:
                return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
        except (OSError, AttributeError):
            return None

    def watch(self):
        if self.app.poll() is not None:
            # Ending by itself with code 0 is no crash, but still nothing the
            # input asked for: Exit is never chosen before the end.
            if self.app.returncode == 0:
                self.early = True
            else:
                self.crashed = True
            raise Failure(f"the program ended after {self.events} events with code {self.app.returncode}")
        with open(self.stderr_path, errors="replace") as f:
            f.seek(self.stderr_seen)
            text = f.read()
        self.stderr_seen += len(text.encode())
        if REPORT.search(text):
            raise Failure(f"report on standard error after {self.events} events")

    # ---- actions ------------------------------------------------------------------

    def focus(self, w):
        self.sync()
        self.tool("xdotool", "windowfocus", "--sync", str(w.id), timeout=5)
        self.events += 1
        self.history.append(f"windowfocus {w.title or w.kind}")

    def main_window(self):
        return self.shown("Setup")

    def on_board(self):
        x, y = self.board
        return x + self.rng.randrange(PIC_W), y + self.rng.randrange(PIC_H)

    def in_circle(self):
        _, x, y, w, h = self.rng.choice(self.circles)
        return x + self.rng.randrange(w), y + self.rng.randrange(h)

    def safe(self, x, y):
        # Never into the File menu: its one entry is Exit.
        f = self.file_menu
        if f and f[0] - 4 <= x < f[0] + f[2] + 4 and f[1] - 4 <= y < f[1] + f[3] + 4:
            return False
        return True

    def move_to(self, x, y, steps=None):
        steps = steps if steps is not None else self.rng.choice((1, 1, 1, 2, 4))
        cur = getattr(self, "pointer", (SCREEN_W - 1, SCREEN_H - 1))
        for i in range(1, steps + 1):
            self.move(cur[0] + (x - cur[0]) * i // steps, cur[1] + (y - cur[1]) * i // steps)
        self.pointer = (x, y)

    def click_at(self, x, y, button=1):
        if not self.safe(x, y):
            return
        self.move_to(x, y)
        self.click(button)

    def popup_with(self, titles):
        shown = [self.shown(t) for t in titles if self.shown(t)]
        return self.rng.choice(shown) if shown else None

    def open_popup(self, title):
        """The popup titled TITLE, opened through Settings if it is not up."""
        self.refresh()
        w = self.shown(title)
        if w:
            return w
        main = self.main_window()
        if not main or self.of_kind("report"):
            return None
        self.focus(main)
        self.key("alt+s")
        self.refresh()
        menus = self.of_kind("menu")
        if not menus or self.is_file_menu(menus[0]):
            self.key("Escape")
            return None
        self.key({"Base Address": "b", "IRQ Level": "i", "Load": "l"}[title])
        self.refresh()
        return self.shown(title)

    def is_file_menu(self, w):
        f = self.file_menu
        return f is not None and abs(w.x - f[0]) <= 2 and abs(w.y - f[1]) <= 2

    def act_move_board(self):
        self.move_to(*self.on_board())

    def act_move_circle(self):
        self.move_to(*self.in_circle())

    def act_move_window(self):
        ws = [w for w in self.windows.values() if w.kind in KNOWN and w.kind != "Setup"]
        if ws:
            self.move_to(*self.rng.choice(ws).point(self.rng))
        else:
            self.act_move_circle()

    def act_move_anywhere(self):
        self.move_to(self.rng.randrange(SCREEN_W), self.rng.randrange(SCREEN_H))

    def act_click_circle(self):
        self.click_at(*self.in_circle())

    def act_click_board(self):
        self.click_at(*self.on_board(), button=self.rng.choice((1, 1, 1, 2, 3)))

    def act_click_window(self):
        ws = [w for w in self.windows.values() if w.kind in KNOWN]
        if ws:
            self.click_at(*self.rng.choice(ws).point(self.rng), button=self.rng.choice((1, 1, 1, 1, 3, 4, 5)))

    def act_click_jumper(self):
        w = self.popup_with(("IRQ Level", "Load"))
        if not w:
            return
        if w.kind == "Load":
            x, y, jw, jh = self.control("LoadJumper")
        else:
            x, y, jw, jh = 80, 18 * self.rng.randrange(IRQ_ROWS), 34, 18
        self.click_at(w.x + x + self.rng.randrange(jw), w.y + y + self.rng.randrange(jh))

    def act_click_button(self):
        w = self.popup_with(POPUPS)
        if not w:
            return
        which = self.rng.choice(BUTTONS)
        left = {"Previous": 6, "Next": (w.w - 58) // 2, "Done": w.w - 64}[which]
        self.click_at(w.x + left + self.rng.randrange(2, 56), w.y + w.h - 44 + self.rng.randrange(2, 23))

    def act_type_base(self):
        w = self.open_popup("Base Address")
        if not w:
            return
        x, y, bw, bh = self.control("BaseEdit")
        self.click_at(w.x + x + self.rng.randrange(2, bw - 2), w.y + y + self.rng.randrange(2, bh - 2))
        if self.rng.random() < 0.4:
            self.key(self.rng.choice(("ctrl+a", "End", "Home", "BackSpace", "Delete", "shift+Home")))
        for ch in self.rng.choices(TYPED, k=self.rng.choice((0, 1, 2, 3, 3, 4, 6, 12))):
            self.key(keysym(ch))
        if self.rng.random() < 0.6:
            self.key("Return")

    def paste_text(self):
        r = self.rng.random()
        if r < 0.4:
            text = "".join(self.rng.choices("0123456789ABCDEFabcdef", k=self.rng.randint(1, 10)))
        elif r < 0.6:
            text = "".join(self.rng.choices("0123456789ABCDEF G-x\t\n", k=self.rng.randint(1, 12)))
        elif r < 0.75:
            text = "".join(self.rng.choices("0123456789ABCDEF", k=self.rng.randint(100, 5000)))
        elif r < 0.9:
            text = bytes(self.rng.randrange(256) for _ in range(self.rng.randint(0, 64))).decode("latin-1")
        else:
            text = "".join(chr(self.rng.choice((0x2A8, 0x300, 0xFEFF, 0x202E, 0x1F600, 0x32, 0x41)))
                           for _ in range(self.rng.randint(1, 20)))
        return text

    def act_paste_base(self):
        w = self.open_popup("Base Address")
        if not w:
            return
        middle = self.rng.random() < 0.3
        data = self.paste_text().encode("utf-8", "surrogatepass")
        selection = "primary" if middle else "clipboard"
        # xclip stays behind to serve the selection until another owner takes it.
        subprocess.run(["xclip", "-selection", selection, "-i"], input=data, env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        x, y, bw, bh = self.control("BaseEdit")
        self.sync()
        if middle:
            self.click_at(w.x + x + self.rng.randrange(2, bw - 2), w.y + y + self.rng.randrange(2, bh - 2), 2)
        else:
            self.click_at(w.x + x + self.rng.randrange(2, bw - 2), w.y + y + self.rng.randrange(2, bh - 2))
            if self.rng.random() < 0.5:
                self.key("ctrl+a")
            self.key(self.rng.choice(("ctrl+v", "ctrl+v", "shift+Insert")))
        if self.rng.random() < 0.7:
            self.key("Return")

    def act_combo(self):
        title = self.rng.choice(("IRQ Level", "Load"))
        w = self.shown(title) if self.rng.random() < 0.6 else self.open_popup(title)
        if not w:
            return
        x, y, bw, bh = self.control("IRQBox" if title == "IRQ Level" else "LoadBox")
        # The text part takes typing; the arrow at the right end opens the list.
        left = self.rng.choice((bw - 14, bw - 10, 2)) if self.rng.random() < 0.8 else self.rng.randrange(2, bw - 2)
        self.click_at(w.x + x + left, w.y + y + self.rng.randrange(2, bh - 2))
        self.refresh()
        lists = self.of_kind("list")
        if lists and self.rng.random() < 0.7:
            self.click_at(*lists[0].point(self.rng))
        else:
            for _ in range(self.rng.randint(1, 3)):
                self.key(self.rng.choice(("Down", "Up", "Home", "End", "Next", "Prior", "Escape", "i", "n", "1",
                                          "Return", "alt+Down", "F4")))

    def act_menu_keys(self):
        main = self.main_window()
        if not main:
            return
        if self.rng.random() < 0.7:
            self.focus(main)
        menu = self.rng.choice("fshhss")
        self.key(f"alt+{menu}")
        self.refresh()
        menus = self.of_kind("menu")
        if menus and self.is_file_menu(menus[0]):
            self.key(self.rng.choice(("Escape", "Escape", "Right")))
            return
        self.key(self.rng.choice(list("bilotx") + ["Escape", "Down"]))

    def act_menu_click(self):
        main = self.main_window()
        if not main or not self.menu_titles:
            return
        name, (x0, x1) = self.rng.choice(list(self.menu_titles.items()))
        self.click_at(self.rng.randint(x0, x1), main.y + self.rng.randint(3, self.menu_h - 3))
        self.refresh()
        menus = [m for m in self.of_kind("menu") if not self.is_file_menu(m)]
        if menus and self.rng.random() < 0.8:
            self.click_at(*menus[0].point(self.rng, 3))
        elif self.of_kind("menu"):
            self.key("Escape")

    def act_keys(self):
        for _ in range(self.rng.randint(1, 3)):
            self.key(self.rng.choice(LOOSE_KEYS))

    def act_focus(self):
        ws = [w for w in self.windows.values() if w.kind in KNOWN]
        if ws:
            self.focus(self.rng.choice(ws))

    def act_reshow(self):
        main = self.main_window()
        if not main:
            return
        self.focus(main)
        self.key("alt+h")
        self.refresh()
        menus = self.of_kind("menu")
        if menus and not self.is_file_menu(menus[0]):
            self.key(self.rng.choice("ot"))
        else:
            self.key("Escape")

    def act_drag(self):
        x0, y0 = self.rng.choice((self.on_board, self.in_circle))()
        if not self.safe(x0, y0):
            return
        self.move_to(x0, y0)
        self.send("mousedown 1")
        for _ in range(self.rng.randint(1, 5)):
            self.move_to(self.rng.randrange(SCREEN_W), self.rng.randrange(SCREEN_H), 1)
        self.send("mouseup 1")

    ACTIONS = [
        ("act_move_board", 12), ("act_move_circle", 10), ("act_move_window", 8), ("act_move_anywhere", 3),
        ("act_click_circle", 6), ("act_click_jumper", 6), ("act_click_button", 5), ("act_click_window", 5),
        ("act_click_board", 3), ("act_type_base", 7), ("act_paste_base", 4), ("act_combo", 6),
        ("act_menu_keys", 5), ("act_menu_click", 3), ("act_keys", 7), ("act_focus", 3), ("act_reshow", 3),
        ("act_drag", 2),
    ]

    # ---- the run ----------------------------------------------------------------

    def wait_until(self, seconds, what, look, required=True):
        """Looks every 100 ms until look() gives something true, for at most
        the seconds given, and returns it. Runs out: a required wait fails
        saying what it waited for, what it saw last (the windows shown) and
        where the screenshot of that moment is; another returns None."""
        until = time.monotonic() + seconds
        while True:
            if self.app.poll() is not None:
                self.crashed = True
                raise Failure(f"the program ended with code {self.app.returncode} while waiting for {what}")
            found = look()
            if found:
                return found
            if time.monotonic() >= until:
                break
            time.sleep(0.1)
        if not required:
            return None
        slug = re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-")[:70]
        shot = self.screenshot("waited-for-" + slug)
        raise Failure(f"waited {seconds} s for {what}; saw last: {self.last_look}; screenshot: {shot}")

    def wait_for(self, title, limit, required=True):
        def look():
            self.windows = self.refresh()
            return self.shown(title)
        return self.wait_until(limit, f"a window titled {title!r}", look, required)

    def key_closes(self, w, key, tries=3):
        """Whether the key, given in the window, makes it go. A key that came
        before the focus went to another window and is given again."""
        for _ in range(tries):
            self.focus(w)
            self.key(key)
            if self.wait_gone(w.kind, 3):
                return True
        return False

    def wait_gone(self, title, limit):
        """Whether no window of the title is shown within the limit."""
        def look():
            self.windows = self.refresh()
            return not self.shown(title)
        return self.wait_until(limit, f"no window titled {title!r}", look, required=False)

    def learn_menus(self):
        """Where the menu bar's titles lie, from the menus they open."""
        main = self.main_window()
        self.menu_titles = {}
        lefts = {}
        for letter in "fsh":
            self.focus(main)
            self.key(f"alt+{letter}")
            self.refresh()
            menus = self.of_kind("menu")
            if menus:
                m = menus[0]
                lefts[letter] = m.x
                if letter == "f":
                    self.file_menu = (m.x, m.y, m.w, m.h)
                    self.menu_h = m.y - main.y
            self.key("Escape")
            self.sync()
        if "f" not in lefts:
            raise Failure("Alt+F opened no File menu")
        self.menu_lefts = lefts
        self.menu_bottom = main.y + self.menu_h
        order = sorted(lefts.items(), key=lambda t: t[1])
        for i, (letter, x) in enumerate(order):
            right = order[i + 1][1] - 1 if i + 1 < len(order) else x + 60
            if letter != "f":
                self.menu_titles[letter] = (x + 4, right - 4)
        self.log(f"menus at x {', '.join(f'{k}={v}' for k, v in lefts.items())}; menu bar {self.menu_h} px")

    def exit_program(self):
        # Close what a user would close before reaching the menu bar.
        for _ in range(3):
            self.refresh()
            if not (self.of_kind("menu") or self.of_kind("list")):
                break
            self.key("Escape")
        main = self.main_window()
        if not main:
            raise Failure("no main window to choose File > Exit in")
        self.focus(main)
        self.key("alt+f")
        self.refresh()
        menus = self.of_kind("menu")
        if not menus or not self.is_file_menu(menus[0]):
            raise Failure("Alt+F did not open the File menu at the end")
        self.key("e", guard=False)
        self.xdo.stdin.close()
        try:
            code = self.app.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within 60 s of File > Exit")
        return code

    def under_asan(self):
        """Whether the program runs with AddressSanitizer, whose quarantine
        keeps freed blocks resident: its memory grows without a leak, and
        LeakSanitizer reports real leaks at the exit."""
        try:
            with open(f"/proc/{self.app.pid}/maps") as f:
                return "libasan" in f.read()
        except OSError:
            return False

    def judge_rss(self):
        """Resident memory after the warm-up may rise by the tolerance, no more."""
        if len(self.rss) < 4:
            return None
        warm_events = self.args.events * self.args.warmup
        after = [r for e, r in self.rss if e >= warm_events and r is not None]
        if len(after) < 2:
            return None
        base = after[0]
        end = self.rss[-1][1]
        tolerance = max(self.args.rss_tolerance_mib * 1024, base * self.args.rss_tolerance_pct / 100)
        # The trend after the warm-up, for the figures: KiB per 1000 events.
        xs = [e for e, r in self.rss if e >= warm_events and r is not None]
        mx, my = sum(xs) / len(xs), sum(after) / len(after)
        sxx = sum((x - mx) ** 2 for x in xs)
        slope = sum((x - mx) * (y - my) for x, y in zip(xs, after)) / sxx * 1000 if sxx else 0.0
        return base, end, tolerance, end - base > tolerance, slope

    def run(self):
        t0 = time.monotonic()
        self.use_display()
        self.start_xdotool()
        # The pointer starts in a corner, off the picture.
        self.move(SCREEN_W - 1, SCREEN_H - 1)
        self.events = 0
        self.start_app()
        self.wait_for("Setup", 60)
        # Return in the help window starts the tour, and Escape ends it.
        help_window = self.wait_for(HELP, 10, required=False)
        if help_window:
            if not self.key_closes(help_window, "Return"):
                raise Failure("Return did not close the help window")
            tour = self.wait_for("Base Address", 10, required=False)
            if tour and not self.key_closes(tour, "Escape"):
                raise Failure("Escape did not end the tour: its 'Base Address' window stayed")
        self.refresh()
        self.find_board()
        self.learn_menus()
        self.asan = self.under_asan()
        self.rss.append((0, self.rss_kib()))
        self.log(f"start-up {time.monotonic() - t0:.1f} s, RSS {self.rss[0][1]} KiB")
        self.events = 0
        self.t_events = time.monotonic()
        names = [a for a, _ in self.ACTIONS]
        weights = [w for _, w in self.ACTIONS]
        next_sample = self.args.sample
        next_refresh = 0
        while self.events < self.args.events:
            if self.events >= next_refresh:
                self.refresh()
                self.watch()
                next_refresh = self.events + self.rng.randint(4, 16)
            action = self.rng.choices(names, weights)[0]
            before = self.events
            getattr(self, action)()
            self.tally[action[4:]] = self.tally.get(action[4:], 0) + self.events - before
            if self.events >= next_sample:
                self.sync()
                self.watch()
                self.rss.append((self.events, self.rss_kib()))
                next_sample += self.args.sample
                if self.args.verbose:
                    self.log(f"{self.events} events, RSS {self.rss[-1][1]} KiB")
        self.sync()
        self.watch()
        self.ended = time.monotonic()
        self.rss.append((self.events, self.rss_kib()))
        self.screenshot("end")
        return self.exit_program()

    def report(self, code, failure):
        elapsed = (self.ended or time.monotonic()) - self.t_events if self.t_events else 0.0
        rss = self.judge_rss()
        with open(self.stderr_path, errors="replace") as f:
            stderr = f.read()
        sanitizer = len(REPORT.findall(stderr))
        summary = {
            "seed": self.args.seed,
            "events": self.events,
            "seconds": round(elapsed, 1),
            "events_per_second": round(self.events / elapsed, 1) if elapsed else 0,
            # Ended before File > Exit, or by a signal.
            "crashes": int(self.crashed or (code is not None and code < 0)),
            "early_exits": int(self.early),
            "exit_guards": self.guards,
            "reports": self.reports + sanitizer,
            "unexpected_windows": self.unexpected,
            "rss_start_kib": self.rss[0][1] if self.rss else None,
            "rss_end_kib": self.rss[-1][1] if self.rss else None,
            "exit_code": code,
        }
        verdict = failure is None and code == 0 and not sanitizer and not self.findings
        if rss:
            base, end, tolerance, grew, slope = rss
            summary.update(rss_after_warmup_kib=base, rss_tolerance_kib=int(tolerance),
                           rss_trend_kib_per_1000=round(slope, 1), rss_grew=grew)
            if grew and self.asan:
                self.notes.append(f"resident memory grew from {base} KiB after the warm-up to {end} KiB; not judged "
                                  "under AddressSanitizer, whose quarantine keeps freed memory")
            elif grew:
                verdict = False
                self.notes.append(f"resident memory grew from {base} KiB after the warm-up to {end} KiB, "
                                  f"more than the {int(tolerance)} KiB allowed")
        if failure:
            self.notes.append(failure)
        if sanitizer:
            self.notes.append(f"{sanitizer} sanitizer or exception reports on standard error: {self.stderr_path}")
        with open(os.path.join(self.out, "rss.txt"), "w") as f:
            f.writelines(f"{e} {r}\n" for e, r in self.rss)
        summary["verdict"] = "PASS" if verdict else "FAIL"
        with open(os.path.join(self.out, "summary.json"), "w") as f:
            json.dump(summary, f, indent=1)
        self.log("events by action: " + ", ".join(f"{k} {v}" for k, v in sorted(self.tally.items())))
        self.log("windows seen (looks): " + ", ".join(f"{k} {v}" for k, v in sorted(self.seen.items())))
        for n in self.notes + self.findings:
            self.log("  " + n)
        if not verdict:
            with open(os.path.join(self.out, "last-input.txt"), "w") as f:
                f.write("\n".join(self.history) + "\n")
            # The end of standard error says what went wrong, if anything did.
            tail = stderr[-6000:]
            if tail.strip():
                self.log("--- end of the program's output ---\n" + tail)
        self.log("RESULT " + " ".join(f"{k}={v}" for k, v in summary.items()))
        return verdict


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--program", required=True)
    p.add_argument("--layout", required=True)
    p.add_argument("--board", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--display", required=True, help="the X display to run on, e.g. :5")
    p.add_argument("--xvfb-pid", type=int, required=True, help="its server's process, watched for being idle")
    p.add_argument("--events", type=int, default=10000)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--sample", type=int, default=100, help="events between two RSS samples")
    p.add_argument("--warmup", type=float, default=0.3, help="share of the events before RSS is judged")
    p.add_argument("--rss-tolerance-mib", type=float, default=16)
    p.add_argument("--rss-tolerance-pct", type=float, default=10)
    p.add_argument("--stop-on-finding", action="store_true")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args()
    for tool in ("xdotool", "xwininfo", "xprop", "xclip", "import"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    run = Run(args)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    code, failure, ok = None, None, False
    try:
        code = run.run()
        if code != 0:
            failure = f"exit code {code} after File > Exit"
    except Failure as e:
        failure = str(e)
        if run.app and run.app.poll() is not None:
            code = run.app.returncode
    finally:
        try:
            if run.app:
                ok = run.report(code, failure)
            else:
                print("FAIL: " + (failure or "the program did not start"), flush=True)
        finally:
            run.stop()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
