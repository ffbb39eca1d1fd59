#!/usr/bin/env python3
"""Reads the running Settings program the way a screen reader does, over
AT-SPI: prints its accessible tree, checks the names of the circles (and
what tells the four Base Address circles apart), the title line, the help
window's heading, the edit box, the combo boxes, the jumper and the switch
bank; opens the "Load" window, hears the jumper change when the combo box is
turned from the keys before anything has read the jumper, and sees its state
change after a real click on it.

    read_tree.py MAIN_WINDOW_ID OUTDIR

A check that fails keeps a screenshot of that moment in OUTDIR, named
after it, as the shell scripts' waits do (tools/xwindows.sh).
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CIRCLES = sorted(["Base Address"] * 4 + ["IRQ Level", "Load"])
# What tells the four circles of one name apart: the switch bank each sets.
BASE_DESCRIPTIONS = ["Switch bank SW1", "Switch bank SW2", "Switch bank SW3", "Switch bank SW4"]


XWINDOWS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "xwindows.sh")


def fail(msg):
    slug = re.sub(r"[^a-z0-9]+", "-", msg.split(":")[0].lower()).strip("-")[:70]
    shot = os.path.join(sys.argv[2], "accessibility-client-failed-" + slug + ".png")
    subprocess.run(["import", "-window", "root", shot], stderr=subprocess.DEVNULL, timeout=20, check=False)
    print("FAIL: %s (screenshot: %s)" % (msg, shot), file=sys.stderr)
    sys.exit(1)


def wait_until(seconds, what, *command):
    """The shell helper of the same name (tools/xwindows.sh) on one of its
    one-look predicates: whether it held within the seconds; one that runs
    out tells what it saw and keeps its screenshot in OUTDIR."""
    script = '. "$1"; failure_shots "$2" accessibility-client; shift 2; wait_until "$@"'
    r = subprocess.run(["bash", "-c", script, "wait_until", XWINDOWS, sys.argv[2], str(seconds), what, *command],
                       stdout=subprocess.DEVNULL, check=False)
    return r.returncode == 0


def states(acc):
    s = acc.getState()
    names = ["showing", "checked", "pressed", "expanded", "checkable", "expandable"]
    return [n for n in names if s.contains(getattr(pyatspi, "STATE_" + n.upper()))]


def walk(acc, depth=0):
    yield acc, depth
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def dump(app):
    lines = []
    for acc, depth in walk(app):
        line = "  " * depth + acc.getRoleName()
        if acc.name:
            line += ' "%s"' % acc.name
        if acc.description:
            line += " (%s)" % acc.description
        st = states(acc)
        if st:
            line += " [" + ", ".join(st) + "]"
        lines.append(line)
    return "\n".join(lines)


def pump(seconds):
    context = GLib.MainContext.default()
    until = time.time() + seconds
    while time.time() < until:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Settings":
                return app
        time.sleep(0.1)
    fail("no application named Settings on the accessibility bus")


def find(app, role, name=None, showing=None):
    # Read afresh: a window the program opened since, and a panel that moved
    # into it, are not in what the client library keeps from earlier reads.
    app.clear_cache()
    found = []
    for acc, _ in walk(app):
        if acc.getRole() != role or (name is not None and acc.name != name):
            continue
        if showing is not None and acc.getState().contains(pyatspi.STATE_SHOWING) != showing:
            continue
        found.append(acc)
    return found


def xdotool(*args):
    # --sync waits for the focus without a limit of its own.
    try:
        subprocess.run(["xdotool", *args], check=False, timeout=5)
    except subprocess.TimeoutExpired:
        pass


def top_window(app, title):
    """The showing window of that title, looked for among the application's
    windows only: nothing inside them is read."""
    app.clear_cache()
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name == title and w.getState().contains(pyatspi.STATE_SHOWING):
            return w
    return None


def open_window(main_window, key, title):
    """Opens an option's window from the Settings menu with the keys. Without
    a window manager the focus may still be on its way to the main window, so
    a try that opened nothing is closed with Escape and made again."""
    app = find_app()
    for _ in range(3):
        xdotool("windowfocus", "--sync", main_window)
        xdotool("key", "alt+s")
        if not wait_until(3, "the Settings menu to open", "menu_open"):
            continue
        xdotool("key", key)
        for _ in range(20):
            pump(0.1)
            shown = top_window(app, title)
            if shown is not None:
                return shown
        xdotool("key", "Escape")
    fail("Alt+S, %s: no showing window named %s in the tree:\n%s" % (key.upper(), title, dump(app)))


def wait_heard(heard, want, what):
    """Waits until the events heard are the ones wanted."""
    for _ in range(50):
        pump(0.1)
        if heard == want:
            return
    fail("%s: checked events heard from LD %s, want %s" % (what, heard, want))


def main():
    main_window = sys.argv[1]
    app = find_app()
    print("The tree at the start:\n" + dump(app) + "\n")

    circles = find(app, pyatspi.ROLE_PUSH_BUTTON)
    names = sorted(c.name for c in circles if c.name in CIRCLES)
    if names != CIRCLES:
        fail("circles found by name: %s, want %s" % (names, CIRCLES))
    for c in circles:
        if c.name in CIRCLES and not c.getState().contains(pyatspi.STATE_EXPANDABLE):
            fail("circle '%s' is not expandable" % c.name)

    bases = sorted(c.description for c in circles if c.name == "Base Address")
    if bases != BASE_DESCRIPTIONS:
        fail("the Base Address circles are described as %s, want %s" % (bases, BASE_DESCRIPTIONS))
    if len(find(app, pyatspi.ROLE_LABEL, "QSX-44 Series Settings Program")) != 1:
        fail("the title line is not in the tree as a label")
    if len(find(app, pyatspi.ROLE_LABEL, "How to use this program")) != 1:
        fail("the help window's heading is not in the tree as a label")
    # The edit box named by its panel's window, not by the address in it.
    edits = [e for e in find(app, pyatspi.ROLE_TEXT) if e.getRoleName() == "text" and e.name]
    if [e.name for e in edits] != ["Base Address"]:
        fail("named text boxes %s, want the base-address box named Base Address" % [e.name for e in edits])

    banks = find(app, pyatspi.ROLE_IMAGE, "Address switches")
    if len(banks) != 1:
        fail("%d address switch banks, want 1" % len(banks))
    want = "Address 200: A3 on, A4 on, A5 on, A6 on, A7 on, A8 on, A9 off"
    if banks[0].description != want:
        fail("the bank reads '%s', want '%s'" % (banks[0].description, want))

    # Heard from the program itself, not read back on request.
    heard = []

    def on_checked(event):
        if event.source is not None and event.source.name == "LD":
            heard.append(event.detail1)

    pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")

    load = open_window(main_window, "l", "Load")
    # Nothing has read the window's controls yet. The keys turn the combo box,
    # which has the focus, and the jumper it sets is heard to close and open.
    load_x = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Load$"],
                            capture_output=True, text=True, timeout=5).stdout.split()
    if not load_x:
        fail("no X window named Load")
    xdotool("windowfocus", "--sync", load_x[0])
    xdotool("key", "Down")
    wait_heard(heard, [1], "Down in the Load combo box")
    xdotool("key", "Up")
    wait_heard(heard, [1, 0], "Up in the Load combo box")
    boxes = [b.name for b in find(load, pyatspi.ROLE_COMBO_BOX)]
    if boxes != ["Load"]:
        fail("the Load window's combo boxes are named %s, want ['Load']" % boxes)
    jumper = None
    for _ in range(50):
        shown = find(load, pyatspi.ROLE_CHECK_BOX, "LD", showing=True)
        if shown:
            jumper = shown[0]
            break
        pump(0.1)
    if jumper is None:
        fail("the Load window shows no jumper named LD:\n" + dump(load))
    # One, wherever the client looks: the panel's controls get their windows
    # when it first shows, and moving it into the window makes no second one.
    jumpers = find(app, pyatspi.ROLE_CHECK_BOX, "LD")
    if len(jumpers) != 1:
        fail("%d jumpers named LD, want 1" % len(jumpers))
    if jumper.getState().contains(pyatspi.STATE_CHECKED):
        fail("the LD jumper starts checked")
    print("The Load window:\n" + dump(load) + "\n")
    load_circle = [c for c in find(app, pyatspi.ROLE_PUSH_BUTTON, "Load")][0]
    print("The Load circle while its window is up: " + ", ".join(states(load_circle)))
    if "expanded" not in states(load_circle):
        fail("the Load circle is not expanded while its window is up")

    # A real click in the middle of where the client says the jumper is.
    x, y, w, h = jumper.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    checked = False
    for _ in range(50):
        pump(0.1)
        if jumper.getState().contains(pyatspi.STATE_CHECKED) and len(heard) == 3:
            checked = True
            break
    if not checked:
        fail("after a click at %d,%d the LD jumper is %s; checked events heard: %s"
             % (x + w // 2, y + h // 2, states(jumper), heard))
    if heard[-1] != 1:
        fail("the last checked event says %s, not 1" % heard[-1])
    print("After a click on the LD jumper: %s; checked events heard: %s" % (", ".join(states(jumper)), heard))
    pyatspi.Registry.deregisterEventListener(on_checked, "object:state-changed:checked")

    # The interrupt jumpers, made when their panel is first entered, each
    # named by the level written beside it.
    irq = open_window(main_window, "i", "IRQ Level")
    want = ["IRQ2", "IRQ3", "IRQ4", "IRQ5", "IRQ6", "IRQ7", "IRQ10", "IRQ11", "IRQ12", "IRQ14", "IRQ15"]
    names = []
    for _ in range(50):
        names = [j.name for j in find(irq, pyatspi.ROLE_CHECK_BOX, showing=True)]
        if names == want:
            break
        pump(0.1)
    if names != want:
        fail("the IRQ Level window shows jumpers %s, want %s" % (names, want))
    boxes = [b.name for b in find(irq, pyatspi.ROLE_COMBO_BOX)]
    if boxes != ["IRQ Level"]:
        fail("the IRQ Level window's combo boxes are named %s, want ['IRQ Level']" % boxes)
    print("The IRQ Level window:\n" + dump(irq))


main()
