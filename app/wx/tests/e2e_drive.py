#!/usr/bin/python3
"""Drives the real zarvel program through its window, as a user would.

Keys and mouse clicks go through the X server (xdotool); what the window
shows is read through the accessibility bus (AT-SPI). It needs an X display
with a window manager and a D-Bus session bus: run it under
with_x_session.sh.

    e2e_drive.py --zarvel BIN --cli BIN --sample FILE [--screenshot PNG]
                 [--failure-dir DIR]

On a failure it prints the step it was in, the windows of every program on
the accessibility bus and every window the window manager knows, and saves a
picture of the whole screen and the zarvel log in DIR.

Run it under a Chinese locale (LANG=zh_CN.UTF-8): the buttons of the message
boxes are then checked to be in Chinese.
"""

import argparse
import errno
import itertools
import locale
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

import pyatspi
from gi.repository import Atspi

# A loaded machine may keep the program from answering for a while: a read
# of its windows waits up to 5 s for the answer (libatspi's own is 0.8 s).
Atspi.set_timeout(5000, 15000)

TIMEOUT = 20.0
TEXTS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../words/zarvel_texts.h")


def load_texts(header):
    """The program's texts by name, as words/zarvel_texts.h defines them."""
    source = open(header, encoding="utf-8").read()
    return dict(re.findall(r'inline constexpr char (k\w+)\[\] = "([^"]*)";', source))


T = load_texts(TEXTS_HEADER)


class Failure(Exception):
    pass


class Steps:
    """The step the run is in, for the failure report."""

    def __init__(self):
        self.started = time.monotonic()
        self.name = "starting"
        self.at = self.started

    def __call__(self, name):
        self.name = name
        self.at = time.monotonic()

    def __str__(self):
        now = time.monotonic()
        return "%r, %.1f s into it, %.1f s into the run" % (self.name, now - self.at,
                                                            now - self.started)


step = Steps()


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(what, probe, timeout=TIMEOUT, show=None):
    """Polls probe() until it returns something true; returns that. On a
    timeout the failure tells what show() returns then."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes while windows come and go
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            seen = ""
            if show:
                try:
                    seen = " (seen: %r)" % (show(),)
                except Exception as error:
                    seen = " (%s)" % error
            raise Failure("timed out waiting for " + what + seen)
        time.sleep(0.05)


# The OK button of the message boxes: wxWidgets' own translation.
OK_BUTTON = "确定" if os.environ.get("LC_ALL", os.environ.get("LANG", "")).startswith("zh_CN") else "OK"

# The roles a message box may have on the accessibility bus: wxWidgets' own
# box is a window like the dialog.
BOX_ROLES = (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)

# xdotool reads its text arguments in the locale's encoding.
XDOTOOL_ENV = dict(os.environ, LC_ALL="C.UTF-8")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, env=XDOTOOL_ENV)


def press(*keys):
    xdotool("key", *keys)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_all(node, role):
    return [n for n in descendants(node) if n.getRole() == role]


def text_of(node):
    return node.queryText().getText(0, -1)


def has_state(node, state):
    return node.getState().contains(state)


def click(node, button=1, dx=None, dy=None):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = box.x + (box.width // 2 if dx is None else dx)
    y = box.y + (box.height // 2 if dy is None else dy)
    # No --sync: it waits for a motion that never comes when the pointer is
    # already there. The server handles the move before the click anyway.
    xdotool("mousemove", str(x), str(y), "click", str(button))


RUNNING = []  # every zarvel started here, ended at exit if still running


class Zarvel:
    """One run of the program and its windows."""

    def __init__(self, exe, log, files=()):
        self.proc = subprocess.Popen([exe, *files], stdout=log, stderr=log)
        RUNNING.append(self.proc)
        self.app = wait_for("zarvel on the accessibility bus", self._find_app)
        # A file named on the command line may bring a message box at once.
        self.dialog, panel = wait_for("the dialog and its controls",
                                      lambda: self._main_dialog(active=not files),
                                      show=self.windows)
        self.buttons = {b.name: b for b in find_all(panel, pyatspi.ROLE_PUSH_BUTTON)}
        self.fields = find_all(panel, pyatspi.ROLE_TEXT)  # in tab order
        self.boxes = find_all(panel, pyatspi.ROLE_CHECK_BOX)
        self.panel = panel

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.proc.pid:
                return app
        return None

    def _main_dialog(self, active=True):
        """The main dialog and the panel of its 14 controls, once they are all
        on the accessibility bus. A message box is a window of the same role
        and title, with other controls."""
        for w in self.app:
            if (w is not None and w.getRole() == pyatspi.ROLE_FRAME
                    and w.name == T["kDialogTitle"]
                    and (not active or has_state(w, pyatspi.STATE_ACTIVE))):
                panels = find_all(w, pyatspi.ROLE_PANEL)
                if panels and panels[0].childCount == 14:
                    return w, panels[0]
        return None

    def _is_box(self, w):
        """A message box: a window of the program titled as the dialog that
        is not the dialog."""
        return (w is not None and w.getRole() in BOX_ROLES and w.name == T["kDialogTitle"]
                and w != self.dialog)

    def window(self, role, name=None, active=True):
        """Waits for an active (or any) top-level window of the program."""

        def probe():
            for w in self.app:
                if w.getRole() == role and (name is None or w.name == name):
                    if not active or has_state(w, pyatspi.STATE_ACTIVE):
                        return w
            return None

        return wait_for("window %s %r" % (pyatspi.Role(role), name), probe, show=self.windows)

    def windows(self):
        """The program's top-level windows: role, name and states."""
        return [(w.getRoleName(), w.name, " ".join(pyatspi.stateToString(s)
                                                   for s in w.getState().getStates()))
                for w in self.app if w is not None]

    def box(self, active=True):
        """Waits for a message box of the program (an active one)."""
        def probe():
            for w in self.app:
                if self._is_box(w) and (not active or has_state(w, pyatspi.STATE_ACTIVE)):
                    return w
            return None

        return wait_for("a message box", probe, show=self.windows)

    def wait_box_closed(self):
        """Waits until no message box of the program is left and the main
        dialog is active again."""
        wait_for("the message box to close", lambda: not any(self._is_box(w) for w in self.app),
                 show=self.windows)
        wait_for("the dialog to be active", lambda: self._main_dialog(), show=self.windows)

    def wait_closed(self, role, name=None):
        """Waits until no window of the program has that role (and name) and
        the main dialog is active again."""

        def gone():
            return not any(w.getRole() == role and (name is None or w.name == name)
                           for w in self.app)

        wait_for("window %s %r to close" % (pyatspi.Role(role), name), gone, show=self.windows)
        wait_for("the dialog to be active", lambda: self._main_dialog(), show=self.windows)

    def field_texts(self):
        return [text_of(f) for f in self.fields]

    def message(self, active=True):
        """The texts of the message box now shown, and its caption. Every
        box says Zarvel, is the dialog's and has the OK button of the
        system's language. active: the window manager gave it the focus."""
        box = self.box(active=active)
        # The box's controls may reach the accessibility bus after the box.
        wait_for("the message box's text and button", lambda: (
            find_all(box, pyatspi.ROLE_LABEL) and find_all(box, pyatspi.ROLE_PUSH_BUTTON)))
        # The box shows each line of its text as a label of its own.
        lines = [text_of(l) for l in find_all(box, pyatspi.ROLE_LABEL) if text_of(l)]
        labels = ["\n".join(lines)] if lines else []
        window = self.box_window()
        if active:
            wait_for("the message box to be the active window", lambda: int(
                x_property(None, "_NET_ACTIVE_WINDOW").split()[-1], 16) == int(window, 16),
                show=lambda: x_property(None, "_NET_ACTIVE_WINDOW"))
        # The window's title, as the window manager shows it.
        caption = subprocess.run(["xdotool", "getwindowname", str(int(window, 16))], check=True,
                                 capture_output=True, text=True, env=XDOTOOL_ENV).stdout.strip()
        check(caption == T["kDialogTitle"], "message caption: %r" % caption)
        buttons = [b.name for b in find_all(box, pyatspi.ROLE_PUSH_BUTTON)]
        check(len(buttons) == 1 and buttons[0].startswith(OK_BUTTON),
              "message box buttons: %r" % buttons)
        self.icons = [i for i in find_all(box, pyatspi.ROLE_ICON)
                      if i.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width > 0]
        return labels, caption

    def question(self):
        """The texts and the buttons of the question now shown: captioned
        Zarvel, the dialog's, a warning icon, the buttons 保留有风险的, 全部删除
        and 取消 with 保留有风险的 the default."""
        box = self.box()
        wait_for("the question's text and its three buttons", lambda: (
            find_all(box, pyatspi.ROLE_LABEL)
            and len(find_all(box, pyatspi.ROLE_PUSH_BUTTON)) == 3))
        labels = [text_of(l) for l in find_all(box, pyatspi.ROLE_LABEL) if text_of(l)]
        window = self.box_window()
        caption = subprocess.run(["xdotool", "getwindowname", str(int(window, 16))], check=True,
                                 capture_output=True, text=True, env=XDOTOOL_ENV).stdout.strip()
        check(caption == T["kDialogTitle"], "question caption: %r" % caption)
        buttons = {b.name.replace("_", ""): b for b in find_all(box, pyatspi.ROLE_PUSH_BUTTON)}
        check(sorted(buttons) == sorted([T["kKeepRisky"], T["kRemoveAll"], T["kCancel"]]),
              "question buttons: %r" % sorted(buttons))
        check(has_state(buttons[T["kKeepRisky"]], pyatspi.STATE_FOCUSED)
              or has_state(buttons[T["kKeepRisky"]], pyatspi.STATE_IS_DEFAULT),
              "保留有风险的 is the default button")
        icons = [i for i in find_all(box, pyatspi.ROLE_ICON)
                 if i.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width > 0]
        check(icons, "the question shows its warning icon")
        return "\n".join(labels), buttons, window

    def wait_window_gone(self, window):
        """Waits until the window manager no longer holds the X window."""
        def gone():
            managed = x_property(None, "_NET_CLIENT_LIST").replace(",", " ").split()
            return int(window, 16) not in [int(w, 16) for w in managed if w.startswith("0x")]

        wait_for("the X window %s to go" % window, gone, show=x_windows)

    def box_window(self):
        """The X window of the message box: the one window of the program
        that the window manager holds as another's transient."""
        def probe():
            managed = x_property(None, "_NET_CLIENT_LIST").replace(",", " ").split()
            boxes = [w for w in managed if w.startswith("0x")
                     and x_property(w, "_NET_WM_PID") == str(self.proc.pid)
                     and x_property(w, "WM_TRANSIENT_FOR")]
            return boxes[0] if len(boxes) == 1 else None

        return wait_for("the message box's X window", probe, show=x_windows)

    def exit_status(self):
        try:
            return self.proc.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise Failure("zarvel did not end")


def accessible_windows():
    """Every program on the accessibility bus and its top-level windows."""
    lines = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        lines.append("%s (pid %d):" % (app.name, app.get_process_id()))
        for w in app:
            if w is not None:
                states = [pyatspi.stateToString(s) for s in w.getState().getStates()]
                lines.append("  %s %r %s" % (w.getRoleName(), w.name, " ".join(states)))
                shown = [text_of(n) for n in descendants(w)
                         if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_LABEL)]
                lines.append("    texts: %r" % shown[:20])
    return lines


def x_property(window, name):
    """A property of a window (or of the root window, for None) as xprop shows it."""
    where = ["-root"] if window is None else ["-id", window]
    out = subprocess.run(["xprop", *where, name], capture_output=True, text=True,
                         timeout=5).stdout.strip()
    if "=" in out:
        return out.split("=", 1)[1].strip()
    return "" if out.endswith("not found.") else out.split(":", 1)[-1].strip()


def x_windows():
    """Every window the window manager manages, in stacking order, and
    which of them it made active and which has the keyboard."""
    def run(*args):
        return subprocess.run(args, capture_output=True, text=True, timeout=5,
                              env=XDOTOOL_ENV).stdout.strip()

    active = x_property(None, "_NET_ACTIVE_WINDOW").split()[-1]
    focus = hex(int(run("xdotool", "getwindowfocus") or "0"))
    lines = ["active %s, keyboard focus %s" % (active, focus)]
    for window in x_property(None, "_NET_CLIENT_LIST_STACKING").replace(",", " ").split():
        if not window.startswith("0x"):
            continue
        geometry = run("xdotool", "getwindowgeometry", "--shell", str(int(window, 16)))
        box = dict(line.split("=", 1) for line in geometry.split())
        lines.append("  %s pid %s %s %sx%s+%s+%s transient for %s, %s" % (
            window, x_property(window, "_NET_WM_PID"), x_property(window, "_NET_WM_NAME"),
            box.get("WIDTH"), box.get("HEIGHT"), box.get("X"), box.get("Y"),
            (x_property(window, "WM_TRANSIENT_FOR").split() or ["nothing"])[-1],
            x_property(window, "_NET_WM_STATE") or "no state"))
    return lines


def report_failure(folder, log_path):
    """What was on screen when the run failed: printed, and the whole screen
    and the zarvel log saved in folder."""
    def section(title, lines):
        try:
            text = "\n".join(lines())
        except Exception as error:  # a hung bus or a dead X server
            text = "  (could not be read: %s)" % error
        print("%s:\n%s" % (title, text), file=sys.stderr)

    print("e2e step: %s" % step, file=sys.stderr)
    section("windows on the accessibility bus", accessible_windows)
    section("windows on the X screen, bottom to top", x_windows)
    if folder:
        os.makedirs(folder, exist_ok=True)
        screen = os.path.join(folder, "screen.png")
        shot = subprocess.run(["import", "-window", "root", screen], capture_output=True,
                              text=True, timeout=30)
        print("screen at the failure: %s" % (screen if shot.returncode == 0 else shot.stderr),
              file=sys.stderr)
        shutil.copy(log_path, os.path.join(folder, "zarvel.log"))
    print("zarvel log%s:" % (" (kept in %s)" % folder if folder else ""), file=sys.stderr)
    with open(log_path, errors="replace") as log:
        sys.stderr.write(log.read() or "(empty)\n")


def window_id(pid):
    out = subprocess.run(
        ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid), "--name", "^Zarvel$"],
        check=True, capture_output=True, text=True, timeout=TIMEOUT).stdout.split()
    return out[0]


def icon_sizes(window):
    """The sizes of the icons in a window's _NET_WM_ICON: width, height, pixels..."""
    out = subprocess.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"],
                         check=True, capture_output=True, text=True).stdout
    numbers = [int(n) for n in out.split("=", 1)[1].replace(",", " ").split()]
    sizes, at = [], 0
    while at + 1 < len(numbers):
        width, height = numbers[at], numbers[at + 1]
        sizes.append(width)
        at += 2 + width * height
    return sizes


def keystroke_chunks(text):
    """Runs of ASCII, and every other character alone."""
    for is_ascii, run in itertools.groupby(text, key=str.isascii):
        run = "".join(run)
        if is_ascii:
            yield run
        else:
            yield from run


def typed_text(field):
    """A field's text without the completion the field may have added after
    the caret, as selected text."""
    text = field.queryText()
    whole = text.getText(0, -1)
    if text.getNSelections() > 0:
        start, _ = text.getSelection(0)
        return whole[:start]
    return whole


def type_into(field, text):
    """Types text into the focused field, chunk by chunk. xdotool types a
    character the keyboard lacks by mapping it onto a spare key for a moment;
    when the program reads the key before the new mapping, the character is
    lost, so a chunk that does not arrive is typed again."""
    typed = ""
    for chunk in keystroke_chunks(text):
        for attempt in range(4):
            if attempt < 3:
                xdotool("type", "--delay", "5", chunk)
            else:
                # A loaded X server may drop the spare-key mapping every
                # time; the character then goes in through the field's own
                # editing interface, as an input method would put it there.
                field.queryEditableText().insertText(len(typed), chunk, len(chunk.encode()))
            try:
                wait_for("%r typed" % (typed + chunk),
                         lambda: typed_text(field) == typed + chunk, timeout=3,
                         show=lambda: typed_text(field))
                break
            except Failure:
                now = typed_text(field)
                if now != typed and (typed + chunk).startswith(now):
                    # Part of the chunk came: the rest of its keys follow.
                    wait_for("%r typed" % (typed + chunk),
                             lambda: typed_text(field) == typed + chunk,
                             show=lambda: typed_text(field))
                    break
                if attempt == 3 or now != typed:
                    raise
        typed += chunk


def browse(z, path):
    press("space")  # the focus is on the browse button
    chooser = z.window(pyatspi.ROLE_FILE_CHOOSER)
    if OK_BUTTON == "确定":  # the chooser speaks Chinese too
        names = [b.name for b in find_all(chooser, pyatspi.ROLE_PUSH_BUTTON)]
        check(any("取消" in n for n in names), "the chooser's buttons: %r" % names)
    press("ctrl+l")
    entry = wait_for("the chooser's location field", lambda: [
        t for t in find_all(chooser, pyatspi.ROLE_TEXT)
        if has_state(t, pyatspi.STATE_FOCUSED) and has_state(t, pyatspi.STATE_EDITABLE)][0])
    type_into(entry, path)
    if text_of(entry) != path:
        press("Delete")
        wait_for("the typed path alone", lambda: text_of(entry) == path,
                 show=lambda: text_of(entry))
    press("Return")
    z.wait_closed(pyatspi.ROLE_FILE_CHOOSER)
    wait_for("the browse to show " + path, lambda: z.field_texts()[0] == path)


def run_first(exe, log, program, expected, screenshot):
    step("zarvel starts")
    z = Zarvel(exe, log)
    labels = [l.name for l in find_all(z.panel, pyatspi.ROLE_LABEL)]
    check(labels == [T[k] for k in ("kPathLabel", "kTempPathLabel", "kSafeHeightLabel",
                                    "kLiftCountLabel", "kToolParamLabel")], "labels %r" % labels)
    check([b.name for b in z.boxes] == [T["kDeleteTemp"], T["kDeleteTool"]], "check boxes")
    check(z.field_texts() == [""] * 5, "fields empty at start: %r" % z.field_texts())
    check(all(has_state(b, pyatspi.STATE_CHECKED) for b in z.boxes), "both boxes checked")
    wait_for("the focus on browse", lambda: has_state(z.buttons[T["kBrowse"]], pyatspi.STATE_FOCUSED),
             show=lambda: [n.name or n.getRoleName() for n in descendants(z.panel)
                           if has_state(n, pyatspi.STATE_FOCUSED)])
    check(icon_sizes(window_id(z.proc.pid)) == [48, 256], "window icon in 48 and 256 px")

    original = open(program, "rb").read()
    step("browse through the file chooser")
    browse(z, program)
    check(z.field_texts() == [program, program + ".temp", "T0 (D6 平底刀 R0 L20)", "50.", "2"],
          "fields after browse: %r" % z.field_texts())
    check(open(program + ".temp", "rb").read() == original, "working copy made")
    if screenshot:
        time.sleep(0.3)  # let the last repaint reach the screen
        subprocess.run(["import", "-window", window_id(z.proc.pid), "-frame", screenshot],
                       check=True)

    # The About box from the context menu, and back.
    step("the About box")
    click(z.panel, button=3, dy=6)
    item = wait_for("the About item", lambda: [
        i for i in find_all(z.app, pyatspi.ROLE_MENU_ITEM)
        if has_state(i, pyatspi.STATE_SHOWING)][0])
    # GTK shows the mnemonic "&A" as an underlined A.
    check(item.name == T["kAboutMenuItem"].replace("&", ""), "About item: %r" % item.name)
    click(item)
    about = z.window(pyatspi.ROLE_FRAME, T["kAboutCaption"])
    labels = [text_of(l) for l in find_all(about, pyatspi.ROLE_LABEL)]
    lines = [T[k] for k in ("kAboutVersion", "kAboutRights", "kAboutContact", "kAboutHomepage")]
    check(labels == lines, "About box lines: %r" % labels)
    buttons = [b.name for b in find_all(about, pyatspi.ROLE_PUSH_BUTTON)]
    check(buttons == [T["kAboutOk"]], "About box button: %r" % buttons)
    press("Escape")
    z.wait_closed(pyatspi.ROLE_FRAME, T["kAboutCaption"])
    check(z.field_texts()[4] == "2", "dialog unchanged after About")

    # Convert: the message, the program on disk, the empty dialog.
    step("convert")
    click(z.buttons[T["kConvert"]])
    texts, _ = z.message()
    converted = T["kConvertedBefore"] + program + T["kConvertedAfter"]
    # part.nc's two lifts save 2.4 s on the default machine.
    converted += T["kSavedAbout"] + "2" + T["kSeconds"]
    check(texts == [converted], "convert message: %r" % texts)
    check(not z.icons, "no icon in a message")
    press("Return")
    z.wait_box_closed()
    check(open(program, "rb").read() == expected, "program rewritten as zarvel-cli does")
    check(not os.path.exists(program + ".temp"), "working copy deleted")
    wait_for("the fields to empty", lambda: z.field_texts() == [""] * 5)

    # A second convert only asks for a file; Esc answers it.
    step("the second convert")
    click(z.buttons[T["kConvert"]])
    texts, _ = z.message()
    check(texts == [T["kChooseFile"]], "second convert: %r" % texts)
    press("Escape")
    z.wait_box_closed()

    # The fields take no typing; Enter in one does nothing; Esc ends the
    # program.
    step("Enter in a field, then Esc")
    check(not any(has_state(f, pyatspi.STATE_EDITABLE) for f in z.fields),
          "the five fields are read-only")
    click(z.fields[3])
    wait_for("the focus in the field", lambda: has_state(z.fields[3], pyatspi.STATE_FOCUSED))
    press("Return")
    xdotool("type", "7")
    press("Tab")  # moves the focus once Enter and the typing are handled
    wait_for("the focus in the next field", lambda: has_state(z.fields[4], pyatspi.STATE_FOCUSED))
    check(text_of(z.fields[3]) == "", "nothing was typed into the field")
    check(z.proc.poll() is None, "Enter left the dialog open")
    press("Escape")
    check(z.exit_status() == 0, "exit status 0 after Esc")


class DragSource:
    """drag_source.py offering files, and what it tells of its drag."""

    def __init__(self, files):
        here = os.path.dirname(os.path.abspath(__file__))
        self.proc = subprocess.Popen([sys.executable, os.path.join(here, "drag_source.py"), *files],
                                     stdout=subprocess.PIPE, text=True)
        RUNNING.append(self.proc)
        self.heard = []
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self._lines.put(line.split())
        self._lines.put(None)

    def wait(self, what, wanted, timeout=TIMEOUT, meanwhile=None):
        """Waits for a line that wanted(words) accepts; calls meanwhile()
        every half second while none comes."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                words = self._lines.get(timeout=0.5)
            except queue.Empty:
                if time.monotonic() > deadline:
                    raise Failure("timed out waiting for the drag source: %s (it said %r)"
                                  % (what, self.heard))
                if meanwhile:
                    meanwhile()
                continue
            if words is None:
                raise Failure("the drag source ended before %s (it said %r)" % (what, self.heard))
            self.heard.append(" ".join(words))
            if wanted(words):
                return words


def drag_files(z, files):
    """Drags files from a small source window onto the dialog with the
    mouse, as from a file manager. The button goes up only once the dialog
    has answered that it takes the drop: released any earlier, on a slow
    machine, the drag ends on no target."""
    source = DragSource(files)
    source.wait("its window", lambda words: words == ["ready"])
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                          "^zarvel-drag-source$", "getwindowgeometry", "--shell"],
                         check=True, capture_output=True, text=True, timeout=TIMEOUT).stdout
    geometry = dict(line.split("=", 1) for line in out.split())
    x = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
    y = int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2
    xdotool("mousemove", str(x), str(y))
    xdotool("mousedown", "1")
    for step in range(1, 6):  # past GTK's drag threshold, in steps
        xdotool("mousemove", str(x + 4 * step), str(y + 4 * step))
        time.sleep(0.05)
    source.wait("the drag to begin", lambda words: words == ["begin"])
    target = z.panel.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    tx, ty = target.x + 6, target.y + target.height // 2  # the dialog's left margin
    for step in range(1, 11):
        xdotool("mousemove", str(x + (tx - x) * step // 10), str(y + (ty - y) * step // 10))
        time.sleep(0.05)

    def taken(words):  # by the dialog's own top-level window
        return (words[0] == "over" and words[2] != "0"
                and x_property(hex(int(words[1])), "_NET_WM_PID") == str(z.proc.pid))

    # A drag moves on with the pointer: while the dialog has not answered,
    # the pointer stirs within the margin, as a user's hand does.
    stir = itertools.cycle([(tx, ty + 1), (tx, ty)])
    source.wait("the dialog to take the drop", taken,
                meanwhile=lambda: xdotool("mousemove", *map(str, next(stir))))
    xdotool("mouseup", "1")
    source.wait("the drag to end", lambda words: words == ["end"])
    check("dropped" in source.heard and not any(h.startswith("failed") for h in source.heard),
          "the drag ended without its drop: the drag source said %r" % source.heard)
    try:
        source.proc.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the drag source did not end")


def run_open_from_outside(exe, log, folder, sample):
    """zarvel FILE browses FILE at start; files dropped on the window are
    browsed, the first of several with a word that only it is taken; the
    file-error box shows the stop icon."""
    programs = {}
    for name in ("opened.nc", "dropped.nc", "second.nc", "third.nc"):
        programs[name] = os.path.join(folder, name)
        shutil.copy(sample, programs[name])
    analysis = ["T0 (D6 平底刀 R0 L20)", "50.", "2"]

    opened = programs["opened.nc"]
    step("zarvel FILE")
    z = Zarvel(exe, log, [opened])
    wait_for("zarvel FILE to browse FILE", lambda: z.field_texts() == [opened, opened + ".temp"]
             + analysis, show=z.field_texts)
    check(open(opened + ".temp", "rb").read() == open(sample, "rb").read(), "FILE.temp made")

    dropped = programs["dropped.nc"]
    step("one file dropped")
    drag_files(z, [dropped])
    wait_for("the dropped file browsed", lambda: z.field_texts()[:2] == [dropped, dropped + ".temp"],
             show=z.field_texts)
    check(os.path.exists(dropped + ".temp"), "the dropped file's working copy")
    check(not os.path.exists(opened + ".temp"), "the unconverted FILE.temp gone with the next browse")

    step("several files dropped")
    drag_files(z, [programs["second.nc"], programs["third.nc"]])
    # The box comes while the drag source has the focus: whether the window
    # manager gives the box the focus then depends on which of the two it
    # hears first, the box or the dialog raising itself (openbox keeps a new
    # transient from taking the focus from another program). The box is
    # modal either way, so the keys reach it.
    texts, _ = z.message(active=False)
    check(texts == [T["kOnlyFirstFile"]], "several dropped: %r" % texts)
    press("Return")
    z.wait_box_closed()
    wait_for("the first of them browsed", lambda: z.field_texts()[0] == programs["second.nc"],
             show=z.field_texts)
    check(not os.path.exists(programs["third.nc"] + ".temp"), "the second of them left alone")
    check(not os.path.exists(dropped + ".temp"), "the dropped file's working copy gone")
    press("Escape")
    check(z.exit_status() == 0, "exit status 0")
    check(not os.path.exists(programs["second.nc"] + ".temp"), "closing deletes the unused working copy")

    step("the file-error box")
    blocked = os.path.join(folder, "blocked.nc")
    shutil.copy(sample, blocked)
    os.mkdir(blocked + ".temp")
    z = Zarvel(exe, log, [blocked])
    texts, _ = z.message()
    # The cause in the locale's language, as the C library words it.
    locale.setlocale(locale.LC_ALL, "")
    cause = os.strerror(errno.EISDIR)
    locale.setlocale(locale.LC_ALL, "C")
    expected = "\n".join([T["kFileErrorHeading"], blocked + ".temp", cause])
    check(texts == [expected], "file error: %r, not %r" % (texts, expected))
    check(z.icons, "the file-error box shows its icon")
    press("Return")
    z.wait_box_closed()
    press("Escape")
    check(z.exit_status() == 0, "exit status 0")


# A lift that feeds across at depth (line 4), then a plain one (line 7).
RISKY = b"%\r\nT0 (D6)\r\nG01X0.F300\r\nG00Z50.\r\nZ2.\r\nX5.\r\nG00Z50.\r\nZ2.\r\nZ-1.\r\nM30\r\n"


def run_risky(exe, log, cli, folder):
    """A convert that would remove a risky lift asks first: 保留有风险的 (Enter,
    the default) keeps it, 全部删除 removes every lift, 取消 writes nothing and leaves
    the dialog as it was. What is written is what zarvel-cli writes with
    --risky=keep and --risky=remove."""
    expected = {}
    for way in ("keep", "remove"):
        reference = os.path.join(folder, "reference-%s.nc" % way)
        open(reference, "wb").write(RISKY)
        subprocess.run([cli, "--risky=" + way, reference], check=True, stdout=subprocess.DEVNULL)
        expected[way] = open(reference, "rb").read()
        os.remove(reference)
    check(expected["keep"] != expected["remove"], "keeping the risky lift changes the result")
    program = os.path.join(folder, "risky.nc")
    for answer in ("yes", "no", "cancel"):
        step("the risky-lift question, " + answer)
        open(program, "wb").write(RISKY)
        z = Zarvel(exe, log, [program])
        wait_for("zarvel FILE to browse FILE", lambda: z.field_texts()[4] == "2",
                 show=z.field_texts)
        before = z.field_texts()
        click(z.buttons[T["kConvert"]])
        text, buttons, window = z.question()
        check("第 4 行：刀具低于原程序的高度进给横移" in text, "the question names the lift: %r" % text)
        check("第 7 行" not in text, "the plain lift is not named: %r" % text)
        if answer == "yes":
            press("Return")
        else:
            click(buttons[T["kRemoveAll"] if answer == "no" else T["kCancel"]])
        # A converted message may follow at once: the question's own window
        # must go.
        z.wait_window_gone(window)
        if answer == "cancel":
            z.wait_box_closed()
            check(open(program, "rb").read() == RISKY, "取消 writes nothing")
            check(z.field_texts() == before, "取消 leaves the dialog as it was")
            check(os.path.exists(program + ".temp"), "取消 keeps the working copy")
            press("Escape")
        else:
            texts, _ = z.message()
            converted = T["kConvertedBefore"] + program + T["kConvertedAfter"]
            if answer == "yes":
                converted += T["kKeptBefore"] + "1" + T["kKeptAfter"]
            # 是 removes the plain lift (1.16 s), 否 both (2.32 s).
            converted += T["kSavedAbout"] + ("1" if answer == "yes" else "2") + T["kSeconds"]
            check(texts == [converted], "converted message: %r" % texts)
            press("Return")
            z.wait_box_closed()
            way = "keep" if answer == "yes" else "remove"
            check(open(program, "rb").read() == expected[way], "written as --risky=" + way)
            press("Escape")
        check(z.exit_status() == 0, "exit status 0")
        check(not os.path.exists(program + ".temp"), "no working copy left")


def run_stop_signals(exe, log, folder, sample):
    """SIGTERM, SIGINT and SIGHUP end zarvel as closing does: the unconverted
    working copy goes (删除临时文件 is checked), the program stays as it was,
    nothing else is left, and the exit status says which signal it was. Also
    while a box is open: the risky-lift question is answered 取消."""
    program = os.path.join(folder, "stopped.nc")
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        step("zarvel FILE, then %s" % sig.name)
        shutil.copy(sample, program)
        z = Zarvel(exe, log, [program])
        wait_for("zarvel FILE to browse FILE", lambda: z.field_texts()[:2] == [program, program + ".temp"],
                 show=z.field_texts)
        check(os.path.exists(program + ".temp"), "the working copy made")
        z.proc.send_signal(sig)
        check(z.exit_status() == 128 + sig, "exit status 128 + %s" % sig.name)
        check(not os.path.exists(program + ".temp"), "%s removes the working copy" % sig.name)
        check(open(program, "rb").read() == open(sample, "rb").read(), "the program as it was")
    step("the risky-lift question open, then SIGTERM")
    open(program, "wb").write(RISKY)
    z = Zarvel(exe, log, [program])
    wait_for("zarvel FILE to browse FILE", lambda: z.field_texts()[4] == "2", show=z.field_texts)
    click(z.buttons[T["kConvert"]])
    z.question()
    z.proc.send_signal(signal.SIGTERM)
    check(z.exit_status() == 128 + signal.SIGTERM, "exit status 128 + SIGTERM with the box open")
    check(open(program, "rb").read() == RISKY, "nothing written")
    check(not os.path.exists(program + ".temp"), "the working copy removed")
    step("the file chooser open, then SIGTERM")
    shutil.copy(sample, program)
    z = Zarvel(exe, log, [program])
    wait_for("zarvel FILE to browse FILE", lambda: z.field_texts()[:2] == [program, program + ".temp"],
             show=z.field_texts)
    click(z.buttons[T["kBrowse"]])
    z.window(pyatspi.ROLE_FILE_CHOOSER)
    z.proc.send_signal(signal.SIGTERM)
    check(z.exit_status() == 128 + signal.SIGTERM, "exit status 128 + SIGTERM with the chooser open")
    check(open(program, "rb").read() == open(sample, "rb").read(), "the program as it was")
    check(not os.path.exists(program + ".temp"), "the working copy removed")
    os.remove(program)


def run_second(exe, log):
    step("the close box")
    z = Zarvel(exe, log)
    press("alt+F4")  # the window manager's close, as the close box does
    check(z.exit_status() == 0, "exit status 0 after the close box")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zarvel", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--screenshot")
    parser.add_argument("--failure-dir")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="jobs-")  # short: the screenshot shows it
    log_path = os.path.join(work, "zarvel.log")
    try:
        folder = os.path.join(work, "零件")  # a UTF-8 name through the chooser
        os.mkdir(folder)
        program = os.path.join(folder, "part.nc")
        shutil.copy(args.sample, program)
        reference = os.path.join(work, "reference.nc")
        shutil.copy(args.sample, reference)
        subprocess.run([args.cli, reference], check=True, stdout=subprocess.DEVNULL)
        expected = open(reference, "rb").read()

        with open(log_path, "w") as log:
            started = time.monotonic()
            run_first(args.zarvel, log, program, expected, args.screenshot)
            run_second(args.zarvel, log)
            run_open_from_outside(args.zarvel, log, folder, args.sample)
            run_risky(args.zarvel, log, args.cli, folder)
            run_stop_signals(args.zarvel, log, folder, args.sample)
        print("e2e: browse, About, convert, Enter, Esc, close box, a file on the command line,"
              " dropped files, the file-error box, the risky-lift question's three answers"
              " and the stop signals passed in %.1f s"
              % (time.monotonic() - started))
        return 0
    except Exception as failure:
        if not isinstance(failure, Failure):
            traceback.print_exc()
        print("e2e FAILED: %s" % failure, file=sys.stderr)
        report_failure(args.failure_dir, log_path)
        return 1
    finally:
        for proc in RUNNING:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
