#!/usr/bin/env python3
"""The real program under a real window manager, measured from outside as a person sees it.

Each check runs in a desktop session of its own: Xvfb (1280 x 800), a D-Bus session bus with
the accessibility bus of at-spi2-core, the openbox window manager, and velmira with Qt's
accessibility on. The X server and the window manager tell where the windows and their frames
are and how they are stacked (xwininfo, xprop); the accessibility bus tells where the controls
are and what they show (pyatspi). Keys go in through xdotool, pictures through the X clipboard
(xclip). Symbol pictures are made by libqrencode (velmira_symbol_picture), so every expected
text is the text that was encoded; expected places and sizes come from the designed twips, 15
to a pixel.

Usage: DesktopTest.py CHECK --velmira PROGRAM [--symbol-tool TOOL] [--picture-window TOOL]
                      [--version V] [--contact C]

Checks: text-box, image-window, open-dialog, message-boxes, damaged-symbol, several-symbols,
zoomed-screenshot, larger-than-screen, utf8-symbol, every-kind, read-screen, read-screen-part,
read-screen-part-portal, read-screen-portal, pdf-document, pdf-pages, clipboard-kept,
hanging-pdf, designed-width, menu-keys, every-text-shown, picture-frame, no-display,
no-display-wayland. The first four and menu-keys run with the designed reading set in the program's settings file (画像全体から探す off, 文字コード Shift-JIS,
no correction); designed-width and picture-frame with each reading in turn; the others with the
settings a new user starts with.
Exits 77, which the test runner counts as skipped, when a tool it needs is not installed.
A message box or window that the check does not expect fails it at once.
"""

import argparse
import importlib.util
import io
import json
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
SCREEN = (1280, 800)
TWIPS_PER_PIXEL = 15
# A window is given this long to appear or to settle; a slow machine stays well within it.
PATIENCE = 20.0
POLL = 0.05
SETTLE = 0.3  # how long a window must stay closed to count as closed

# The designed main window and its text box, in twips.
MAIN_WINDOW = (5310, 2070)
TEXT_BOX = (120, 360, 5055, 1575)
IMAGE_GAP = 100  # FormQRImage stands this far to the right of the main window
IMAGE_FRAME = (360, 600)  # FormQRImage is this much wider and taller than its picture

READ_MENU = "読み取り"
READ_SCREEN_ITEM = "画面から読み取る"
CANNOT_CAPTURE = "画面を取り込めませんでした"
OTHER_CLIENT_CAPTION = "velmira-test-symbol"  # the window of a picture shown by another client

MAIN_CAPTION = "Velmira"
IMAGE_CAPTION = "QRｺｰﾄﾞｲﾒｰｼﾞ"
OPEN_TITLE = "ＱＲコード画像ファイルを開く"
CAPTION_SUFFIX = " - KRV Velmira"
FILTER_LABELS = ["BMPﾌｧｲﾙ(*.bmp)", "JPEGﾌｧｲﾙ(*.jpg)", "GIFﾌｧｲﾙ(*.gif)", "PNGﾌｧｲﾙ(*.png)",
                 "画像ﾌｧｲﾙ(*.bmp;*.png;*.jpg;*.gif;*.webp;*.tif;*.pdf;*.svg)", "PDFﾌｧｲﾙ(*.pdf)",
                 "SVGﾌｧｲﾙ(*.svg)"]
EVERY_PICTURE = FILTER_LABELS[4]  # two entries, PDF and SVG, below it
MWM_HINTS_FUNCTIONS, MWM_FUNC_ALL, MWM_FUNC_CLOSE = 0x1, 0x1, 0x20
WORKING_TITLE = "読み取り中"  # the box of a document read away from the windows
CANCEL_CAPTION = "キャンセル"
DAMAGED_TITLE = "読み取り注意"
DAMAGED_TEXT = "読み取った文字列は誤り訂正符号と一致しません。内容が正しくない可能性があります。"
CORRECTION_HINT = "「誤り訂正を行う」にすると正しく読める可能性があります。"
# The 読み取り menu as designed, in the program's settings file.
DESIGNED_READING = """[reading]
whole-picture=false
correct=false
character-set=shift-jis
"""
# The settings a new user starts with, written out, to stand over those of an earlier start.
FULL_READING = """[reading]
whole-picture=true
correct=false
character-set=auto
correct-whole-picture=true
"""


def pixels(twips):
    return round(twips / TWIPS_PER_PIXEL)


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def need(tool, package):
    path = shutil.which(tool)
    if path is None:
        raise Skip(f"{tool} is not installed (Debian package {package})")
    return path


def find_at_spi_bus_launcher():
    for directory in ("/usr/libexec", "/usr/lib/at-spi2-core", "/usr/lib/x86_64-linux-gnu"):
        path = os.path.join(directory, "at-spi-bus-launcher")
        if os.access(path, os.X_OK):
            return path
    raise Skip("at-spi-bus-launcher is not installed (Debian package at-spi2-core)")


def ensure_pyatspi():
    """Debian's python3-pyatspi is for Debian's own python3, which may not be first on PATH."""
    if importlib.util.find_spec("pyatspi") is not None:
        return
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.access(
        system_python, os.X_OK
    ):
        os.execv(system_python, [system_python] + sys.argv)
    raise Skip("pyatspi is not installed (Debian package python3-pyatspi)")


class Rect:
    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height

    right = property(lambda self: self.left + self.width)
    bottom = property(lambda self: self.top + self.height)

    def inside(self, other):
        return (
            self.left >= other.left
            and self.top >= other.top
            and self.right <= other.right
            and self.bottom <= other.bottom
        )

    def overlaps(self, other):
        return (
            self.left < other.right
            and other.left < self.right
            and self.top < other.bottom
            and other.top < self.bottom
        )

    def __eq__(self, other):
        return isinstance(other, Rect) and vars(self) == vars(other)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.left}+{self.top}"


def extents(accessible):
    import pyatspi

    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return Rect(e.x, e.y, e.width, e.height)


def descendants(accessible):
    stack = [accessible]
    while stack:
        node = stack.pop()
        yield node
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            continue
        stack.extend(child for child in reversed(children) if child is not None)


class Session:
    """Xvfb, the session and accessibility buses, openbox and the program, all our own."""

    def __init__(self, velmira):
        for tool, package in (
            ("Xvfb", "xvfb"),
            ("openbox", "openbox"),
            ("dbus-launch", "dbus-x11"),
            ("xdotool", "xdotool"),
            ("xclip", "xclip"),
            ("xprop", "x11-utils"),
            ("xwininfo", "x11-utils"),
        ):
            need(tool, package)
        bus_launcher = find_at_spi_bus_launcher()
        ensure_pyatspi()

        self.velmira = os.path.abspath(velmira)
        self.dir = tempfile.mkdtemp(prefix="velmira-desktop-")
        self.processes = []
        self.dbus_pid = None
        self.program = None
        self.app = None
        # Once the program is up, any other window of its fails the check unless it is allowed
        # or bears a caption that the check expects.
        self.allowed_windows = None
        self.expected_captions = set()
        # Menus and the file dialog's completer: windows that no window manager manages.
        self.popups_allowed = False
        # A message box whose title the check does not know.
        self.boxes_allowed = False
        self.log_path = os.path.join(self.dir, "velmira.log")
        self.xvfb_log_path = os.path.join(self.dir, "xvfb.log")
        try:
            self._start(bus_launcher)
        except BaseException:
            self.close()
            raise

    def _start_display(self):
        """Xvfb on a display number of its own, picked at random from a range that the search
        of other X servers for a free number, from :0 up, does not reach soon."""
        tried = []
        for _ in range(5):
            number = random.randrange(200, 30000)
            display = f":{number}"
            with open(self.xvfb_log_path, "w") as xvfb_log:
                # -noreset: without it the server starts anew whenever its last client leaves,
                # and refuses the next one for a moment.
                xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % SCREEN,
                                         "-nolisten", "tcp", "-noreset"], stdout=xvfb_log,
                                        stderr=xvfb_log)

            def ours():
                """Up and taking clients, and the server on that display is ours."""
                try:
                    with open(f"/tmp/.X{number}-lock") as lock:
                        if int(lock.read().strip() or 0) != xvfb.pid:
                            return False
                except (OSError, ValueError):
                    return False
                return subprocess.run(["xprop", "-display", display, "-root", "-len", "0"],
                                      capture_output=True, timeout=PATIENCE).returncode == 0

            deadline = time.monotonic() + PATIENCE
            while xvfb.poll() is None and time.monotonic() < deadline:
                if ours():
                    self.processes.append(xvfb)
                    return display
                time.sleep(POLL)
            if xvfb.poll() is None:
                xvfb.terminate()
            xvfb.wait()
            with open(self.xvfb_log_path) as xvfb_log:
                tried.append(f"{display}: {xvfb_log.read().strip()}")
        raise Failure("Xvfb did not start: " + "; ".join(tried))

    def _start(self, bus_launcher):
        env = dict(os.environ)
        for name in ("home", "config", "runtime", "cwd", "tmp", "files"):
            os.makedirs(os.path.join(self.dir, name), mode=0o700)
        env.update(
            HOME=os.path.join(self.dir, "home"),
            XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
            XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
        )
        for name in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)

        env["DISPLAY"] = self._start_display()

        bus = subprocess.run(["dbus-launch", "--sh-syntax"], env=env, capture_output=True,
                             text=True, timeout=PATIENCE)
        for name, value in re.findall(r"^(\w+)='?([^';\n]*)'?;", bus.stdout, re.M):
            env[name] = value
        if "DBUS_SESSION_BUS_ADDRESS" not in env:
            raise Failure("dbus-launch gave no session bus: " + bus.stderr)
        self.dbus_pid = int(env["DBUS_SESSION_BUS_PID"])

        self.processes.append(subprocess.Popen([bus_launcher, "--launch-immediately"], env=env,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        wm_log_path = os.path.join(self.dir, "openbox.log")
        with open(wm_log_path, "w") as wm_log:
            openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=wm_log,
                                       stderr=wm_log, stdin=subprocess.DEVNULL)
        self.processes.append(openbox)
        self.env = env
        os.environ.update(env)  # for pyatspi, which finds its bus through them

        def managing():
            if openbox.poll() is not None:
                with open(wm_log_path) as wm_log:
                    raise Failure(f"openbox ended with status {openbox.returncode}: "
                                  f"{wm_log.read().strip()}")
            return "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")

        self.wait("openbox to manage the display", managing)

        import pyatspi

        self.pyatspi = pyatspi

    # --- processes and polling

    def x(self, *args, check=False):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                timeout=PATIENCE)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def start_velmira(self, reading=DESIGNED_READING, args=(), **extra_env):
        """Starts the program with the 読み取り settings given (none: a new user's)."""
        if reading is not None:
            settings = os.path.join(self.env["XDG_CONFIG_HOME"], "velmira")
            os.makedirs(settings, exist_ok=True)
            with open(os.path.join(settings, "velmira.ini"), "w") as ini:
                ini.write(reading)
        env = dict(self.env)
        env.update(extra_env)
        env.update(
            QT_ACCESSIBILITY="1",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_QPA_PLATFORM="xcb",
            QT_QPA_PLATFORMTHEME="",  # Qt's own dialogs, whatever desktop the machine has
            TMPDIR=os.path.join(self.dir, "tmp"),
        )
        here = os.path.dirname(os.path.abspath(__file__))
        suppressions = os.path.join(here, "LeakSuppressions.txt")
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions + (
            ":" + env["LSAN_OPTIONS"] if env.get("LSAN_OPTIONS") else "")
        log = open(self.log_path, "w")
        self.program = subprocess.Popen([self.velmira, *args], env=env, cwd=os.path.join(self.dir, "cwd"),
                                        stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        self.processes.append(self.program)
        main_caption = "^Velmira$"
        if args:  # a FILE read at start may have named the window already
            # a document's page after its name once it is read
            main_caption = "^(Velmira|%s( [0-9]+/[0-9]+ページ)?%s)$" % (
                re.escape(os.path.basename(args[0])), re.escape(CAPTION_SUFFIX))
        self.main = self.wait("the main window", lambda: self.window_named(main_caption))
        self.allowed_windows = {self.main}
        self.allowed_windows |= self.visible_windows()  # nothing but the main window yet
        if args:  # a FILE to read at start may already show in the image window, or be read
            self.allowed_windows -= {w for w in self.allowed_windows
                                     if self.caption(w) in (IMAGE_CAPTION, WORKING_TITLE)}
            self.allowed_windows.add(self.main)
        if len(self.allowed_windows) != 1:
            raise Failure("windows besides the main window at start: " + "; ".join(
                self.describe_window(w) for w in self.allowed_windows - {self.main}))
        self.wait("the window manager to frame the main window", lambda: self.frame_extents(self.main))
        self.app = self.wait("velmira on the accessibility bus", self.find_application)
        self.pointer_away()
        return self.main

    def pointer_away(self):
        # Off every window, so that no tool tip turns up.
        self.x("xdotool", "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1))

    def wait(self, what, condition, seconds=PATIENCE):
        """Polls until the condition gives something true; fails after `seconds`."""
        deadline = time.monotonic() + seconds
        last = None
        while True:
            self.check_program()
            try:
                last = condition()
            except Failure:
                raise
            except Exception as error:  # a window or object that went away meanwhile
                last = None
                detail = error
            else:
                detail = None
            if last:
                return last
            if time.monotonic() > deadline:
                raise Failure(f"no {what} within {seconds:.0f} s" +
                              (f" ({detail})" if detail else ""))
            time.sleep(POLL)

    def check_program(self):
        if self.program is None:
            return
        status = self.program.poll()
        if status is not None:
            raise Failure(f"velmira ended with status {status}")
        if self.allowed_windows is None:
            return
        unexpected = []
        for window in self.visible_windows() - self.allowed_windows:
            if self.caption(window) in self.expected_captions:
                continue
            info = self.x("xwininfo", "-id", str(window))
            if "IsViewable" not in info:
                continue  # gone as it was looked at: a menu closing
            if self.popups_allowed and "Override Redirect State: yes" in info:
                continue
            if self.boxes_allowed and "_NET_WM_WINDOW_TYPE_DIALOG" in self.prop(
                    window, "_NET_WM_WINDOW_TYPE"):
                continue
            unexpected.append(window)
        if unexpected:
            raise Failure("a window nobody expected: " +
                          "; ".join(self.describe_window(w) for w in unexpected))

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.dbus_pid:
            try:
                os.kill(self.dbus_pid, 15)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def log(self):
        """The program's output, without the warnings of Qt's accessibility as it is walked."""
        try:
            with open(self.log_path) as log:
                return "".join(line for line in log
                               if not line.startswith("QAccessibleTable::child: Invalid index"))
        except OSError:
            return ""

    # --- the X server and the window manager

    def visible_windows(self):
        if self.program is None:
            return set()
        out = self.x("xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid))
        return {int(w) for w in out.split()}

    def window_named(self, pattern):
        out = self.x("xdotool", "search", "--onlyvisible", "--name", pattern)
        found = [int(w) for w in out.split()]
        return found[0] if found else None

    def caption(self, window):
        out = self.x("xprop", "-id", str(window), "_NET_WM_NAME")
        found = re.search(r'= "(.*)"$', out.strip())
        return found.group(1) if found else None

    def is_popup(self, window):
        return "Override Redirect State: yes" in self.x("xwininfo", "-id", str(window))

    def popups(self):
        return [w for w in self.visible_windows() - self.allowed_windows if self.is_popup(w)]

    def describe_window(self, window):
        name = self.x("xprop", "-id", str(window), "WM_NAME", "_NET_WM_NAME").strip()
        texts = []
        for accessible in self.top_levels() if self.app else []:
            if accessible.getState().contains(self.pyatspi.STATE_SHOWING):
                texts += [d.name for d in descendants(accessible) if d.name]
        kind = self.prop(window, "_NET_WM_WINDOW_TYPE").strip()
        return f"{name} {kind} showing {texts}"

    def client_rect(self, window):
        info = self.x("xwininfo", "-id", str(window), check=True)
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return Rect(value("Absolute upper-left X"), value("Absolute upper-left Y"),
                    value("Width"), value("Height"))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame that the window manager drew, if it has."""
        out = self.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
        numbers = re.findall(r"\d+", out.split("=", 1)[-1]) if "=" in out else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else None

    def frame_rect(self, window):
        client = self.client_rect(window)
        left, right, top, bottom = self.frame_extents(window)
        return Rect(client.left - left, client.top - top, client.width + left + right,
                    client.height + top + bottom)

    def stacking(self):
        """Client windows, bottom first."""
        out = self.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def prop(self, window, name):
        return self.x("xprop", "-id", str(window), name)

    def press(self, *keys, window=None):
        target = window or self.main
        self.x("xdotool", "windowactivate", "--sync", str(target))
        self.x("xdotool", "key", "--clearmodifiers", *keys, check=True)

    def put_on_clipboard(self, path, kind):
        # xclip serves the selection until another client takes it.
        clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", kind,
                                 "-i", path], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.processes.append(clip)
        self.wait(f"{kind} on the clipboard", lambda: kind in self.x(
            "xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"))

    # --- the accessibility bus

    def find_application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "velmira" and app.childCount > 0:
                # Names and states as they are now: without an event loop here, what the bus
                # library would keep of them is never brought up to date.
                from gi.repository import Atspi

                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def top_levels(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]

    def top_level(self, name, role=None):
        for accessible in self.top_levels():
            if accessible is None or accessible.name != name:
                continue
            if role is not None and accessible.getRole() != role:
                continue
            if accessible.getState().contains(self.pyatspi.STATE_SHOWING):
                return accessible
        return None

    def main_frame(self):
        return self.wait("the main window on the accessibility bus",
                         lambda: next((a for a in self.top_levels()
                                       if a is not None and a.getRole() == self.pyatspi.ROLE_FRAME
                                       and a.getState().contains(self.pyatspi.STATE_SHOWING)
                                       and self.child(a, self.pyatspi.ROLE_TEXT)), None))

    def child(self, root, role, name=None):
        for accessible in descendants(root):
            if accessible.getRole() == role and (name is None or accessible.name == name):
                return accessible
        return None

    def text_box(self):
        return self.child(self.main_frame(), self.pyatspi.ROLE_TEXT)

    def text(self):
        box = self.text_box()
        return box.queryText().getText(0, -1)

    def wait_for_text(self, expected, what):
        try:
            return self.wait(what, lambda: self.text() == expected)
        except Failure as failure:
            raise Failure(f"{failure}; the text box holds {self.text()!r}") from None


# --- the checks


def check_text_box(session, args):
    """The whole text box lies inside the main window, at start and after resizes."""
    session.start_velmira()
    s = session
    box = s.text_box()
    if box.name != "解析文字列":
        raise Failure(f"the text box is named {box.name!r}, not after its label 解析文字列")

    def measure():
        client = s.client_rect(s.main)
        menu_bar = extents(s.child(s.main_frame(), s.pyatspi.ROLE_MENU_BAR))
        return s.frame_rect(s.main), client, menu_bar, extents(s.text_box())

    frame, client, menu_bar, text = measure()
    print(f"at start: frame {frame}, client area {client}, menu bar {menu_bar}, text box {text}")
    designed = tuple(pixels(t) for t in MAIN_WINDOW)
    if (frame.width, frame.height) != designed:
        raise Failure(f"the window measures {frame.width}x{frame.height} with its frame, "
                      f"not the designed {designed[0]}x{designed[1]}")
    left, top, width, height = (pixels(t) for t in TEXT_BOX)
    # Where the designed box would reach out of the client area below the menu bar it keeps its
    # place and is shortened (or narrowed) until its margin there equals the one on the left.
    area = Rect(client.left, menu_bar.bottom, client.width, client.bottom - menu_bar.bottom)
    if top + height > area.height:
        height = area.height - top - left
    if left + width > area.width:
        width = area.width - 2 * left
    want = Rect(area.left + left, area.top + top, width, height)
    if text != want:
        raise Failure(f"at start the text box is {text}, not {want}")
    if not text.inside(client):
        raise Failure(f"at start the text box {text} reaches out of the window {client}")

    across = frame.width - text.width
    down = frame.height - text.height
    start_client = client
    for size in ((600, 400), (250, 100), (900, 300), (start_client.width, start_client.height)):
        s.x("xdotool", "windowsize", str(s.main), str(size[0]), str(size[1]), check=True)

        def resized():
            frame, client, menu_bar, text = measure()
            if (client.width, client.height) != size:
                return None
            want = Rect(client.left + left, menu_bar.bottom + top, frame.width - across,
                        frame.height - down)
            return (frame, client, text) if text == want else None

        try:
            frame, client, text = s.wait(f"text box {across} and {down} pixels smaller than the "
                                         f"window at {size[0]}x{size[1]}", resized)
        except Failure as failure:
            raise Failure(f"{failure}; measured: {measure()}") from None
        if not text.inside(client):
            raise Failure(f"at {size[0]}x{size[1]} the text box {text} reaches out of the "
                          f"window {client}")
        print(f"at {size[0]}x{size[1]}: frame {frame}, text box {text}")
    if text.width != want.width or text.height != want.height:
        raise Failure(f"back at the start size the text box is {text}, not {want}")


def symbol(session, args, name, text, module=4, version=1):
    path = os.path.join(session.dir, "files", name)
    subprocess.run([args.symbol_tool, text, path, str(module), str(version)], check=True,
                   timeout=PATIENCE)
    return path


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def check_image_window(session, args):
    """A pasted picture stands beside the main window, on screen, never trapping it."""
    s = session
    s.start_velmira()
    s.expected_captions.add(IMAGE_CAPTION)
    screen = Rect(0, 0, *SCREEN)
    gap = pixels(IMAGE_GAP)
    extra = tuple(pixels(t) for t in IMAGE_FRAME)

    def paste(path, text):
        s.put_on_clipboard(path, "image/png")
        s.press("ctrl+v")
        s.wait_for_text(text, f"decoded text {text!r}")
        image = s.wait("the image window", lambda: s.window_named(f"^{IMAGE_CAPTION}$"))
        width, height = png_size(path)
        size = (width + extra[0], height + extra[1])

        def settled():
            frame = s.frame_rect(image) if s.frame_extents(image) else None
            return frame if frame and (frame.width, frame.height) == size else None

        try:
            return image, s.wait(f"image window of {size[0]}x{size[1]} with its frame", settled)
        except Failure as failure:
            raise Failure(f"{failure}; it is {s.frame_rect(image)}") from None

    def in_front(window, other):
        order = s.stacking()
        return window in order and other in order and order.index(window) > order.index(other)

    def click_title_bar(window, other):
        """Clicks the window's title bar where the other window leaves it free, as a person
        activates a window; false when the other covers all of it."""
        frame = s.frame_rect(window)
        covering = s.frame_rect(other)
        y = frame.top + s.frame_extents(window)[2] // 2
        # Past the window icon on the left, short of the buttons on the right.
        for x in range(frame.left + 30, frame.right - 70, 5):
            if not Rect(x, y, 1, 1).inside(covering):
                s.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1", check=True)
                s.pointer_away()
                return True
        return False

    def move_main(left, top):
        s.x("xdotool", "windowmove", "--sync", str(s.main), str(left), str(top))
        s.wait("the main window moved",
               lambda: (s.client_rect(s.main).left, s.client_rect(s.main).top) == (left, top))

    # A small picture goes exactly where it was designed to: beside the main window.
    small_text = "https://example.org/velmira?window=beside"
    small = symbol(s, args, "small.png", small_text)

    def paste_beside(what):
        image, frame = paste(small, small_text)
        main = s.frame_rect(s.main)
        want = Rect(main.right + gap, main.top, frame.width, frame.height)
        print(f"small picture{what}: main window {main}, image window {frame}")
        if frame != want:
            raise Failure(f"the image window of a small picture{what} is at {frame}, not beside "
                          f"the main window at {want}")
        return image

    image = paste_beside("")

    # Still a tool window: no close button, not in the task bar; but neither owned by the main
    # window nor of a type that window managers keep above it (dialog, utility).
    window_type = s.prop(image, "_NET_WM_WINDOW_TYPE")
    state = s.prop(image, "_NET_WM_STATE")
    if "_NET_WM_WINDOW_TYPE_NORMAL" not in window_type:
        raise Failure(f"the image window is of a type kept above the main window: "
                      f"{window_type.strip()}")
    if "_NET_WM_STATE_SKIP_TASKBAR" not in state:
        raise Failure(f"the image window would show in the task bar: {state.strip()}")
    # Motif hints: flags, functions, decorations. openbox draws a close button whatever they
    # say; the program asks for none, and refuses to close.
    motif = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", s.prop(image, "_MOTIF_WM_HINTS"))]
    if len(motif) < 2 or not motif[0] & MWM_HINTS_FUNCTIONS or motif[1] & (MWM_FUNC_ALL |
                                                                          MWM_FUNC_CLOSE):
        raise Failure(f"the image window asks for a close button: _MOTIF_WM_HINTS {motif}")
    if "window id" in s.prop(image, "WM_TRANSIENT_FOR"):
        raise Failure("the image window is kept above the main window (WM_TRANSIENT_FOR)")
    window = s.wait("the image window on the accessibility bus", lambda: s.top_level(IMAGE_CAPTION))
    if not any(d.name == IMAGE_CAPTION for d in descendants(window) if d != window):
        raise Failure("the image window's picture box has no name for a screen reader")

    # A large picture that fits the screen: 69 modules of 10 pixels.
    large_text = "https://example.org/velmira?window=large"
    large = symbol(s, args, "large.png", large_text, 10, 11)
    cases = [
        ("the main window where openbox put it", None, False),
        ("the main window near the top left corner", (20, 40), True),
        ("the main window near the right edge", (SCREEN[0] - 380, 300), True),
    ]
    for what, place, room in cases:
        if place:
            move_main(*place)
        image, frame = paste(large, large_text)
        main = s.frame_rect(s.main)
        print(f"large picture, {what}: main window {main}, image window {frame}")
        if not frame.inside(screen):
            raise Failure(f"with {what} the image window {frame} is off the screen")
        if room and frame.overlaps(main):
            raise Failure(f"with {what} the image window {frame} covers the main window {main}, "
                          "though the screen has room beside it")
        if not frame.overlaps(main):
            continue
        s.wait(f"main window {main} in front of the image window {frame} that covers it",
               lambda: in_front(s.main, image))
        # The picture brought to the front by a click, then the main window.
        if click_title_bar(image, s.main):
            s.wait("the image window in front once clicked", lambda: in_front(image, s.main))
        if not click_title_bar(s.main, image):
            raise Failure(f"with {what} the image window {frame} covers the main window's "
                          f"title bar {main}")
        s.wait("the main window in front of the image window once clicked",
               lambda: in_front(s.main, image))

    # Hidden by an import that finds no picture, the window comes back beside the main window,
    # still out of the task bar.
    notes = os.path.join(s.dir, "files", "notes.txt")
    with open(notes, "w") as text:
        text.write("only text\n")
    s.put_on_clipboard(notes, "UTF8_STRING")
    expect_box(s, lambda: s.press("ctrl+v"), "画像なし", "クリップボードに画像がありません")
    s.wait("the image window hidden", lambda: not s.window_named(f"^{IMAGE_CAPTION}$"))
    move_main(100, 100)
    image = paste_beside(" shown again")
    if "_NET_WM_STATE_SKIP_TASKBAR" not in s.prop(image, "_NET_WM_STATE"):
        raise Failure("the image window shown again would show in the task bar")


def dialog_words(dialog, allowed):
    """Every word in Latin letters that the dialog shows or tells a screen reader, but those
    allowed."""
    found = set()
    for accessible in descendants(dialog):
        texts = [accessible.name or "", accessible.description or ""]
        try:
            texts.append(accessible.queryText().getText(0, -1))
        except Exception:  # no text interface
            pass
        for text in texts:
            for word in re.findall(r"[A-Za-z]{2,}", text):
                if word.lower() not in allowed:
                    found.add(f"{word} (in {text!r})")
    return found


def open_file_dialog(s):
    """Ctrl+O: the open-file dialog, its window and its accessible."""
    s.expected_captions.add(OPEN_TITLE)
    s.popups_allowed = True  # the completer's list of matching names
    s.press("ctrl+o")
    window = s.wait("the open-file dialog", lambda: s.window_named(f"^{OPEN_TITLE}$"))
    dialog = s.wait("the open-file dialog on the accessibility bus",
                    lambda: s.top_level(OPEN_TITLE, s.pyatspi.ROLE_DIALOG))
    return window, dialog


def focus(s, accessible, what):
    accessible.queryComponent().grabFocus()
    s.wait(f"the keyboard on {what}",
           lambda: accessible.getState().contains(s.pyatspi.STATE_FOCUSED))


def type_into_file_dialog(s, window, dialog, path):
    """Chooses 画像ﾌｧｲﾙ, types the path as the file name and presses 開く, as a person does.
    The button is pressed through the accessibility bus: Return would go to the
    completer's list of matching names whenever that shows, and it shows as late as the
    directory is read."""
    s.x("xdotool", "windowactivate", "--sync", str(window))
    types = s.wait("the dialog's list of entries", lambda: next(
        (d for d in descendants(dialog)
         if d.getRole() == s.pyatspi.ROLE_COMBO_BOX and d.name in FILTER_LABELS), None))
    # Its list opens on a click and takes the keys until it closes.
    box = extents(types)
    s.x("xdotool", "mousemove", "--sync", str(box.left + box.width // 2),
        str(box.top + box.height // 2), "click", "1", check=True)
    s.wait("the list of entries open", s.popups)
    s.x("xdotool", "key", "End", "Up", "Up", "Return", check=True)
    s.wait(f"the entry {EVERY_PICTURE} chosen",
           lambda: types.name == EVERY_PICTURE and not s.popups())
    s.pointer_away()
    field = s.child(dialog, s.pyatspi.ROLE_TEXT)
    focus(s, field, "the file name")
    s.x("xdotool", "type", "--delay", "10", path, check=True)
    s.wait(f"{path} as the file name", lambda: field.queryText().getText(0, -1) == path)
    button = next(d for d in descendants(dialog) if d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON
                  and d.name.startswith("開く"))
    s.wait("開く enabled", lambda: button.getState().contains(s.pyatspi.STATE_ENABLED))
    action = button.queryAction()
    action.doAction(next(i for i in range(action.nActions) if action.getName(i) == "Press"))
    s.wait("the dialog to close", lambda: not s.window_named(f"^{OPEN_TITLE}$"))
    s.wait("the completer's list to close", lambda: not s.popups())
    s.popups_allowed = False
    s.expected_captions.discard(OPEN_TITLE)


def check_open_dialog(session, args):
    """Ctrl+O: a dialog in Japanese; PNG, WebP and TIFF typed into it decode."""
    s = session
    s.start_velmira()
    s.expected_captions.add(IMAGE_CAPTION)
    pictures = [
        ("opened.png", "PNGファイルを開きました"),
        ("opened.webp", "https://example.org/velmira?file=webp"),
        ("opened.tif", "https://example.org/velmira?file=tiff"),
    ]
    files = [(symbol(s, args, name, text), text) for name, text in pictures]
    not_a_picture = os.path.join(s.dir, "files", "notes.png")
    with open(not_a_picture, "w") as notes:
        notes.write("not a picture at all\n")

    # What may stand in Latin letters: this session's directories and files, and the formats
    # named in the filter's labels.
    allowed = {"bmp", "jpg", "jpeg", "gif", "png", "webp", "tif", "tiff", "pdf", "svg"}
    for path in [os.path.join(s.dir, "cwd"), s.env["HOME"], not_a_picture] + [p for p, _ in files]:
        allowed.update(w.lower() for w in re.findall(r"[A-Za-z]{2,}", path))

    window, dialog = open_file_dialog(s)
    english = dialog_words(dialog, allowed)
    if english:
        raise Failure("the open-file dialog speaks English: " + ", ".join(sorted(english)))
    print("the open-file dialog shows no English words")

    for path, text in files:
        name = os.path.basename(path)
        if window is None:
            window, dialog = open_file_dialog(s)
        type_into_file_dialog(s, window, dialog, path)
        window = None
        s.wait_for_text(text, f"decoded text of {name}")
        caption = name + CAPTION_SUFFIX
        s.wait(f"the caption {caption!r}", lambda: s.window_named(f"^{re.escape(caption)}$"))
        print(f"{name} typed into the dialog decoded: {text}")

    # A file that is not a picture gets the program's warning, whatever its name says.
    window, dialog = open_file_dialog(s)
    expect_box(s, lambda: type_into_file_dialog(s, window, dialog, not_a_picture), "エラー",
               "画像を読み込めませんでした")
    print("a file that is not a picture: エラー 画像を読み込めませんでした")


def expect_box(session, action, title, text):
    """Runs the action, which must bring up the message box; checks its text and closes it.
    Gives the texts the box shows."""
    s = session
    s.expected_captions.add(title)
    action()
    window = s.wait(f"the message box {title!r}", lambda: s.window_named(f"^{re.escape(title)}$"))
    box = s.wait(f"the message box {title!r} on the accessibility bus", lambda: s.top_level(title))
    texts = [d.name for d in descendants(box) if d.name and d != box]
    if not any(text in t for t in texts):
        raise Failure(f"the message box {title!r} says {texts}, not {text!r}")
    s.press("Return", window=window)
    s.wait(f"the message box {title!r} to close", lambda: not s.window_named(f"^{re.escape(title)}$"))
    s.expected_captions.discard(title)
    return texts


def check_message_boxes(session, args):
    """The warning of an empty clipboard and the version information, with their texts."""
    s = session
    s.start_velmira()
    texts = expect_box(s, lambda: s.press("ctrl+v"), "画像なし", "クリップボードに画像がありません")
    print(f"Ctrl+V with nothing on the clipboard: 画像なし says {texts}")
    texts = expect_box(s, lambda: s.press("ctrl+h"), "バージョン情報", "Velmira")
    for part in ("Velmira", args.version, "オルバネル", args.contact):
        if part and not any(part in t for t in texts):
            raise Failure(f"the version information {texts} does not tell {part!r}")
    print(f"Ctrl+H: バージョン情報 says {texts}")



READS_LIST = "読み取り結果"


def reads_list_of_page(session, args):
    """Reads the symbol tool's page of three symbols in the full profile; the list of reads
    and the texts in reading order."""
    s = session
    s.start_velmira(reading=None)
    s.expected_captions.add(IMAGE_CAPTION)
    path, texts = test_picture(s, args, "page", "page.png")
    if len(texts) != 3:
        raise Failure(f"the page holds {texts}, not three texts")
    paste_and_read(s, path, texts)
    table = s.wait(f"the list {READS_LIST}", lambda: next(
        (d for d in descendants(s.main_frame()) if d.name == READS_LIST
         and d.getRole() == s.pyatspi.ROLE_TABLE
         and d.getState().contains(s.pyatspi.STATE_SHOWING)), None))
    return table, texts


def table_rows(table):
    cells = table.queryTable()
    return [[cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)]
            for r in range(cells.nRows)]


def check_reads_list(session, args):
    """A page of three symbols gives three rows, numbered from 1, each with its text."""
    table, texts = reads_list_of_page(session, args)
    rows = table_rows(table)
    if len(rows) != 3:
        raise Failure(f"{READS_LIST} holds {len(rows)} rows, not three: {rows}")
    for number, (row, text) in enumerate(zip(rows, texts), start=1):
        if row[0] != str(number) or row[2] != "正常" or row[-1] != text:
            raise Failure(f"row {number} reads {row}, not the intact symbol {text!r}")
    # Under the text box, inside the window, every row in sight.
    s = session
    client, box, shown = s.client_rect(s.main), extents(s.text_box()), extents(table)
    if not shown.inside(client) or shown.overlaps(box) or shown.top < box.bottom:
        raise Failure(f"{READS_LIST} at {shown}, the text box at {box}, the window at {client}")
    last = extents(table.queryTable().getAccessibleAt(2, 0))
    if not last.inside(shown):
        raise Failure(f"the third row at {last} lies outside {READS_LIST} at {shown}")
    print(f"{READS_LIST}: {rows}")
    if args.screenshot:
        # The main window moved off the picture, so the second symbol's outline shows.
        s.x("xdotool", "windowmove", str(s.main), "880", "380", check=True)
        time.sleep(0.5)
        click_middle(s, table.queryTable().getAccessibleAt(1, 0))
        time.sleep(0.5)
        s.x("import", "-window", "root", args.screenshot, check=True)


def check_copy_read(session, args):
    """コピー puts the selected row's text on the clipboard, すべてコピー every text one line
    each, and Ctrl+C in the list the selected row's."""
    s = session
    table, texts = reads_list_of_page(s, args)

    def clipboard():
        return s.x("xclip", "-o", "-selection", "clipboard")

    def button(name):
        return s.wait(f"the button {name}", lambda: next(
            (d for d in descendants(s.main_frame()) if d.name == name
             and d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON), None))

    def expect_clipboard(expected, what):
        try:
            s.wait(what, lambda: clipboard() == expected)
        except Failure as failure:
            raise Failure(f"{failure}; the clipboard holds {clipboard()!r}") from None

    cells = table.queryTable()
    s.x("xdotool", "windowactivate", "--sync", str(s.main))
    click_middle(s, cells.getAccessibleAt(1, cells.nColumns - 1))
    click_middle(s, button("コピー"))
    expect_clipboard(texts[1], "the second text on the clipboard")
    click_middle(s, button("すべてコピー"))
    expect_clipboard("\n".join(texts), "every text on the clipboard")
    click_middle(s, cells.getAccessibleAt(2, 0))
    s.press("ctrl+c")
    expect_clipboard(texts[2], "the third text on the clipboard by Ctrl+C")
    print(f"copied {texts[1]!r}, every text, then {texts[2]!r}")


def stand_in_browser(session):
    """A script, first on PATH as xdg-open and named by BROWSER, that writes each address it
    is asked to open as a line of a record; the environment to start the program with, and a
    function that gives the recorded addresses."""
    bin_dir = os.path.join(session.dir, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    record = os.path.join(session.dir, "opened.txt")
    script = os.path.join(bin_dir, "xdg-open")
    with open(script, "w") as out:
        out.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                  + shlex.quote(record) + "; done\n")
    os.chmod(script, 0o755)
    env = {"PATH": bin_dir + os.pathsep + session.env.get("PATH", os.defpath), "BROWSER": script}

    def opened():
        try:
            with open(record) as lines:
                return lines.read().splitlines()
        except FileNotFoundError:
            return []
    return env, opened


def read_one_symbol(session, text, **extra_env):
    """Starts the program in the full profile, pastes libqrencode's symbol of `text` and selects
    its row in the list of reads."""
    qrencode = need("qrencode", "qrencode")
    s = session
    files = os.path.join(s.dir, "files")
    os.makedirs(files, exist_ok=True)
    path = os.path.join(files, "symbol.png")
    subprocess.run([qrencode, "-o", path, "-s", "6", "-m", "4", "-l", "M", text], check=True,
                   timeout=PATIENCE)
    s.start_velmira(reading=None, **extra_env)
    s.expected_captions.add(IMAGE_CAPTION)
    s.put_on_clipboard(path, "image/png")
    s.press("ctrl+v")
    s.wait(f"the decoded text {text!r}", lambda: s.text().replace("\r\n", "\n") == text)
    table = s.wait(f"the list {READS_LIST}", lambda: next(
        (d for d in descendants(s.main_frame()) if d.name == READS_LIST
         and d.getRole() == s.pyatspi.ROLE_TABLE
         and d.getState().contains(s.pyatspi.STATE_SHOWING)), None))
    s.x("xdotool", "windowactivate", "--sync", str(s.main))
    click_middle(s, table.queryTable().getAccessibleAt(0, 0))


def main_button(session, name):
    s = session
    return s.wait(f"the button {name}", lambda: next(
        (d for d in descendants(s.main_frame()) if d.name == name
         and d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON
         and d.getState().contains(s.pyatspi.STATE_SHOWING)
         and d.getState().contains(s.pyatspi.STATE_ENABLED)), None))


OPEN_LINK = "リンクを開く"


def confirm_link(session, answer, screenshot=None):
    """Presses リンクを開く, waits for its confirmation, presses `answer` in it; the box's texts.
    `screenshot`: where the screen is saved while the box shows."""
    s = session
    s.expected_captions.add(OPEN_LINK)
    click_middle(s, main_button(s, OPEN_LINK))
    s.wait("the link's confirmation", lambda: s.window_named(f"^{OPEN_LINK}$"))
    box = s.wait("the link's confirmation on the accessibility bus", lambda: s.top_level(OPEN_LINK))
    texts = [d.name for d in descendants(box) if d.name and d != box]
    if screenshot:
        time.sleep(0.5)
        s.x("import", "-window", "root", screenshot, check=True)
    button = s.wait(f"the button {answer}", lambda: next(
        (d for d in descendants(box) if d.name == answer
         and d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON), None))
    click_middle(s, button)
    s.wait("the confirmation to close", lambda: not s.window_named(f"^{OPEN_LINK}$"))
    s.expected_captions.discard(OPEN_LINK)
    return texts


def check_open_link(session, args):
    """リンクを開く shows the address and its host; cancelled, nothing opens; confirmed, the
    stand-in browser is asked for exactly the address."""
    s = session
    address = "https://www.example.org/velmira/test?id=27"
    env, opened = stand_in_browser(s)
    read_one_symbol(s, address, **env)
    texts = confirm_link(s, "キャンセル")
    if not any(address in t for t in texts) or not any("www.example.org" in t for t in texts):
        raise Failure(f"the confirmation says {texts}, not the address and its host")
    time.sleep(1)  # what a wrongly started browser would have written by now
    if opened():
        raise Failure(f"cancelled, yet the browser was asked for {opened()}")
    confirm_link(s, "開く")
    s.wait("the browser asked for the address", opened)
    time.sleep(0.5)
    if opened() != [address]:
        raise Failure(f"the browser was asked for {opened()}, not [{address!r}]")
    print(f"confirmation {texts}; opened {opened()}")


def check_punycode_link(session, args):
    """A host in punycode that mixes scripts is shown decoded, with a warning."""
    s = session
    address = "https://xn--80ak6aa92e.com/"
    env, opened = stand_in_browser(s)
    read_one_symbol(s, address, **env)
    texts = confirm_link(s, "キャンセル", args.screenshot)
    said = "\n".join(texts)
    decoded = "xn--80ak6aa92e".encode().decode("idna")
    for part in ("xn--80ak6aa92e.com", decoded + ".com", "警告"):
        if part not in said:
            raise Failure(f"the confirmation says {texts}, without {part!r}")
    if opened():
        raise Failure(f"cancelled, yet the browser was asked for {opened()}")
    print(f"the punycode host: {texts}")


def shown_texts(session):
    """The texts of the labels that the main window shows: the selected read's details."""
    s = session
    return [d.name for d in descendants(s.main_frame())
            if d.getRole() == s.pyatspi.ROLE_LABEL and d.name
            and d.getState().contains(s.pyatspi.STATE_SHOWING)]


def check_wifi_symbol(session, args):
    """A Wi-Fi login shows its network name and security but not its password, which 表示
    shows and パスワードをコピー puts on the clipboard; the escaped ';' is the password's."""
    s = session
    ssid, password = "velmira-net", "s3cret;pass"
    read_one_symbol(s, "WIFI:T:WPA;S:velmira-net;P:s3cret\\;pass;;")
    details = s.wait("the network's details", lambda: next(
        (t for t in shown_texts(s) if ssid in t and "WPA" in t), None))
    # The text box and the row show the symbol's text as read; the details keep it hidden.
    if password in details:
        raise Failure(f"the details show the password: {details!r}")
    click_middle(s, main_button(s, "表示"))
    s.wait("the password shown after 表示",
           lambda: any(ssid in t and password in t for t in shown_texts(s)))
    click_middle(s, main_button(s, "パスワードをコピー"))
    s.wait("the password on the clipboard",
           lambda: s.x("xclip", "-o", "-selection", "clipboard") == password)
    print(f"details {details!r}; the password copied")


def check_join_network(session, args):
    """ネットワークに接続 asks NetworkManager (a stand-in on the bus the program takes as its
    system bus) to add and join the network with the symbol's name, key management and key."""
    import select

    s = session
    here = os.path.dirname(os.path.abspath(__file__))
    manager = subprocess.Popen([sys.executable, os.path.join(here, "FakeNetworkManager.py")],
                               env=s.env, stdout=subprocess.PIPE, text=True,
                               stdin=subprocess.DEVNULL)
    s.processes.append(manager)

    def line():
        if not select.select([manager.stdout], [], [], PATIENCE)[0]:
            raise Failure("no word from the stand-in NetworkManager")
        return manager.stdout.readline().strip()

    ready = line()
    if ready.startswith("SKIP"):
        raise Skip(ready[len("SKIP: "):])
    if ready != "ready":
        raise Failure(f"the stand-in NetworkManager did not start: {ready!r}")
    read_one_symbol(s, "WIFI:S:velmira\\:net;T:WPA;P:pass\\\\word;;",
                    DBUS_SYSTEM_BUS_ADDRESS=s.env["DBUS_SESSION_BUS_ADDRESS"])
    click_middle(s, main_button(s, "ネットワークに接続"))
    call = line()
    if not call.startswith("call "):
        raise Failure(f"the stand-in NetworkManager says {call!r}")
    asked = json.loads(call[len("call "):])
    settings = asked["settings"]
    if settings.get("802-11-wireless", {}).get("ssid") != "velmira:net" or \
            settings.get("connection", {}).get("type") != "802-11-wireless" or \
            settings.get("802-11-wireless-security") != {"key-mgmt": "wpa-psk",
                                                         "psk": "pass\\word"} or \
            asked["device"] != "/" or asked["specific_object"] != "/":
        raise Failure(f"NetworkManager was asked {asked}")
    print(f"NetworkManager asked {asked}")


def check_save_contact(session, args):
    """連絡先を保存 writes the vCard symbol's contact as a .vcf file chosen in the save dialog."""
    s = session
    card = ("BEGIN:VCARD\nVERSION:3.0\nN:Yamada;Taro\nFN:Taro Yamada\n"
            "TEL;TYPE=CELL:+81-90-1234-5678\nEMAIL:taro@example.jp\nEND:VCARD")
    read_one_symbol(s, card)
    s.wait("the contact's details", lambda: any(
        "Taro Yamada" in t and "+81-90-1234-5678" in t and "taro@example.jp" in t
        for t in shown_texts(s)))
    path = os.path.join(s.dir, "files", "taro.vcf")
    save_through_dialog(s, "連絡先を保存", path)
    s.wait("the .vcf file", lambda: os.path.exists(path))
    with open(path, newline="") as saved:
        text = saved.read()
    lines = text.split("\r\n")
    for line in ("BEGIN:VCARD", "VERSION:3.0", "FN:Taro Yamada", "END:VCARD"):
        if line not in lines:
            raise Failure(f"the saved card lacks the line {line!r}: {text!r}")
    if not any(l.startswith("TEL") and l.endswith(":+81-90-1234-5678") for l in lines) or \
            not any(l.startswith("EMAIL") and l.endswith(":taro@example.jp") for l in lines):
        raise Failure(f"the saved card lacks the telephone or the mail address: {text!r}")
    print(f"saved {text!r}")


def save_through_dialog(session, title, path):
    """Presses the button `title`, types `path` into the save dialog it opens and saves."""
    s = session
    s.expected_captions.add(title)
    s.popups_allowed = True  # the completer's list of matching names
    click_middle(s, main_button(s, title))
    window = s.wait("the save dialog", lambda: s.window_named(f"^{title}$"))
    dialog = s.wait("the save dialog on the accessibility bus",
                    lambda: s.top_level(title, s.pyatspi.ROLE_DIALOG))
    s.x("xdotool", "windowactivate", "--sync", str(window))
    field = s.child(dialog, s.pyatspi.ROLE_TEXT)
    focus(s, field, "the file name")
    s.x("xdotool", "key", "ctrl+a", "BackSpace", check=True)
    s.x("xdotool", "type", "--delay", "10", path, check=True)
    s.wait(f"{path} as the file name", lambda: field.queryText().getText(0, -1) == path)
    button = next(d for d in descendants(dialog) if d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON
                  and (d.name.startswith("保存") or d.name.startswith("Save")))
    action = button.queryAction()
    action.doAction(next(i for i in range(action.nActions) if action.getName(i) == "Press"))
    s.wait("the dialog to close", lambda: not s.window_named(f"^{title}$"))
    s.popups_allowed = False
    s.expected_captions.discard(title)


def check_save_event(session, args):
    """An event shows its title and time, and 予定を保存 writes it as an .ics calendar."""
    s = session
    event = ("BEGIN:VEVENT\nSUMMARY:Velmira review\nDTSTART:20270104T130000Z\n"
             "DTEND:20270104T140000Z\nLOCATION:Room 3\nEND:VEVENT")
    read_one_symbol(s, event)
    s.wait("the event's details", lambda: any(
        "Velmira review" in t and "2027-01-04 13:00" in t for t in shown_texts(s)))
    path = os.path.join(s.dir, "files", "review.ics")
    save_through_dialog(s, "予定を保存", path)
    s.wait("the .ics file", lambda: os.path.exists(path))
    with open(path, newline="") as saved:
        lines = saved.read().split("\r\n")
    for line in ("BEGIN:VCALENDAR", "BEGIN:VEVENT", "SUMMARY:Velmira review",
                 "DTSTART:20270104T130000Z", "LOCATION:Room 3", "END:VEVENT", "END:VCALENDAR"):
        if line not in lines:
            raise Failure(f"the saved calendar lacks the line {line!r}: {lines}")
    print(f"saved {lines}")


def check_open_mail(session, args):
    """A mailto: symbol shows its address; アプリで開く opens it in the desktop's handler only
    once confirmed."""
    s = session
    address = "mailto:taro@example.jp?subject=Velmira"
    env, opened = stand_in_browser(s)
    read_one_symbol(s, address, **env)
    s.wait("the mail's details", lambda: any(
        "taro@example.jp" in t and "Velmira" in t for t in shown_texts(s)))
    title = "アプリで開く"
    for answer in ("キャンセル", "開く"):
        s.expected_captions.add(title)
        click_middle(s, main_button(s, title))
        box = s.wait("the confirmation", lambda: s.window_named(f"^{title}$") and
                     s.top_level(title))
        click_middle(s, s.wait(f"the button {answer}", lambda: next(
            (d for d in descendants(box) if d.name == answer
             and d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON), None)))
        s.wait("the confirmation to close", lambda: not s.window_named(f"^{title}$"))
        s.expected_captions.discard(title)
        if answer == "キャンセル":
            time.sleep(1)
            if opened():
                raise Failure(f"cancelled, yet the handler was asked for {opened()}")
    s.wait("the handler asked for the address", opened)
    if opened() != [address]:
        raise Failure(f"the handler was asked for {opened()}, not [{address!r}]")
    print(f"opened {opened()}")


def check_one_time_password(session, args):
    """A one-time password's key is told with its issuer and a warning, its secret hidden."""
    s = session
    secret = "JBSWY3DPEHPK3PXP"
    read_one_symbol(s, f"otpauth://totp/Example:taro@example.jp?secret={secret}&issuer=Example")
    details = s.wait("the key's details", lambda: next(
        (t for t in shown_texts(s) if "Example" in t and "taro@example.jp" in t), None))
    if "警告" not in details or secret in details:
        raise Failure(f"the details say {details!r}: the warning, and never the secret")
    print(f"details {details!r}")


def test_picture(session, args, kind, name):
    """One of the symbol tool's test pictures, and the texts encoded in it in reading order."""
    path = os.path.join(session.dir, "files", name)
    made = subprocess.run([args.symbol_tool, "--" + kind, path], check=True, timeout=PATIENCE,
                          capture_output=True, text=True)
    return path, json.loads(made.stdout)


def paste_and_read(session, path, texts):
    s = session
    s.put_on_clipboard(path, "image/png")
    s.press("ctrl+v")
    s.wait_for_text("\n\n".join(texts), f"decoded texts {texts!r}")


def check_damaged_symbol(session, args):
    """A symbol within correction reads corrected, as a new user starts, and no box comes; with
    誤り訂正を行う off, or beyond correction, its text shows only under the warning that it may be
    wrong, the hint that correction would help only where it would."""
    s = session
    path, (text,) = test_picture(s, args, "damaged", "damaged.png")
    beyond, _ = test_picture(s, args, "beyond-correction", "beyond.png")
    uncorrected = FULL_READING + "correct-whole-picture=false\n"
    for reading in (None, uncorrected):
        s.start_velmira(reading=reading)
        s.expected_captions.add(IMAGE_CAPTION)
        s.put_on_clipboard(path, "image/png")
        if reading is None:
            s.press("ctrl+v")
            s.wait_for_text(text, f"the damaged symbol corrected to {text!r}")
            time.sleep(1)
            if s.window_named(f"^{re.escape(DAMAGED_TITLE)}$"):
                raise Failure(f"a corrected read brought up {DAMAGED_TITLE!r}")
            print(f"a damaged symbol within correction reads corrected: {s.text()!r}")
        else:
            texts = expect_box(s, lambda: s.press("ctrl+v"), DAMAGED_TITLE, DAMAGED_TEXT)
            if not any(CORRECTION_HINT in t for t in texts):
                raise Failure(f"the warning {texts} does not suggest {CORRECTION_HINT!r}")
            if not s.text():
                raise Failure("the unverified text was not shown under the warning")
            print(f"with correction off: {DAMAGED_TITLE} says {texts}; the text box shows "
                  f"{s.text()!r}")
        s.put_on_clipboard(beyond, "image/png")
        texts = expect_box(s, lambda: s.press("ctrl+v"), DAMAGED_TITLE, DAMAGED_TEXT)
        if any(CORRECTION_HINT in t for t in texts):
            raise Failure(f"beyond correction, the warning {texts} still suggests correction")
        if not s.text():
            raise Failure("the text of the symbol beyond correction was not shown under the "
                          "warning")
        print(f"beyond correction: {DAMAGED_TITLE} says {texts}; the text box shows {s.text()!r}")
        s.press("ctrl+q")
        s.program.wait(timeout=PATIENCE)
        s.allowed_windows = None


def check_several_symbols(session, args):
    """A page with three symbols and text: three texts, an empty line between two."""
    s = session
    s.start_velmira(reading=None)
    s.expected_captions.add(IMAGE_CAPTION)
    path, texts = test_picture(s, args, "page", "page.png")
    if len(texts) != 3:
        raise Failure(f"the page holds {texts}, not three texts")
    paste_and_read(s, path, texts)
    print(f"a page of three symbols: {texts}")


def check_zoomed_screenshot(session, args):
    """A screenshot at 125 %, text round its symbol, reads."""
    s = session
    s.start_velmira(reading=None)
    s.expected_captions.add(IMAGE_CAPTION)
    path, texts = test_picture(s, args, "screenshot", "screenshot.png")
    paste_and_read(s, path, texts)
    print(f"a 125 % screenshot: {texts}")


def check_larger_than_screen(session, args):
    """A picture 930 pixels high on a screen of 800, given on the command line as a file
    manager gives it: its window lies wholly on the screen, the picture within it."""
    s = session
    s.expected_captions.add(IMAGE_CAPTION)
    text = "https://example.org/velmira?picture=larger-than-the-screen"
    path = symbol(s, args, "larger.png", text, 10, 17)
    width, height = png_size(path)
    if height <= SCREEN[1]:
        raise Failure(f"the picture of {width}x{height} is no larger than the screen")
    s.start_velmira(reading=None, args=[path])
    s.wait_for_text(text, "the decoded text of the file named at start")
    caption = os.path.basename(path) + CAPTION_SUFFIX
    s.wait(f"the caption {caption!r}", lambda: s.window_named(f"^{re.escape(caption)}$"))
    image = s.wait("the image window", lambda: s.window_named(f"^{IMAGE_CAPTION}$"))
    screen = Rect(0, 0, *SCREEN)

    def settled():
        if not s.frame_extents(image):
            return None
        frame = s.frame_rect(image)
        return frame if frame.inside(screen) else None

    try:
        frame = s.wait("the image window wholly on the screen", settled)
    except Failure as failure:
        raise Failure(f"{failure}; it is {s.frame_rect(image)}") from None
    window = s.wait("the image window on the accessibility bus", lambda: s.top_level(IMAGE_CAPTION))
    box = next(d for d in descendants(window) if d != window and d.name == IMAGE_CAPTION)
    shown = extents(box)
    if not shown.inside(frame) or shown.height >= height:
        raise Failure(f"the picture shows at {shown} in the window {frame}, not scaled into it")
    # Scaled keeping its aspect, to the whole pixel.
    if abs(shown.width * height - shown.height * width) > max(width, height):
        raise Failure(f"the picture of {width}x{height} shows at {shown}, out of proportion")
    print(f"a picture of {width}x{height}: the window {frame}, the picture shown at {shown}")
def image_frame(session, size):
    """The image window's frame once it measures `size` (width, height) or, with a width of
    None, once it is that high."""
    s = session
    image = s.wait("the image window", lambda: s.window_named(f"^{IMAGE_CAPTION}$"))

    def settled():
        if not s.frame_extents(image):
            return None
        frame = s.frame_rect(image)
        return frame if size[0] in (None, frame.width) and frame.height == size[1] else None

    try:
        return image, s.wait(f"the image window of {size} with its frame", settled)
    except Failure as failure:
        raise Failure(f"{failure}; it is {s.frame_rect(image)}") from None


def check_designed_width(session, args):
    """A picture narrower than the caption: under the designed reading the window is the
    designed 360 twips wider than the picture; as a new user starts, as wide as the caption."""
    s = session
    text = "narrow"
    path = symbol(s, args, "narrow.png", text, 2)
    width, height = png_size(path)
    extra = tuple(pixels(t) for t in IMAGE_FRAME)
    designed = (width + extra[0], height + extra[1])
    frames = {}
    for reading, what in ((DESIGNED_READING, "designed"), (FULL_READING, "full")):
        s.start_velmira(reading=reading)
        s.expected_captions.add(IMAGE_CAPTION)
        s.put_on_clipboard(path, "image/png")
        s.press("ctrl+v")
        s.wait_for_text(text, f"the text {text!r}")
        _, frames[what] = image_frame(s, designed if what == "designed" else (None, designed[1]))
        print(f"a picture of {width}x{height}, {what} reading: the image window {frames[what]}")
        s.press("ctrl+q")
        s.program.wait(timeout=PATIENCE)
        s.allowed_windows = None
    if frames["full"].width <= designed[0]:
        raise Failure(f"as a new user starts the image window {frames['full']} is no wider than "
                      f"the designed {designed[0]} pixels: its caption cannot show whole")


def check_menu_keys(session, args):
    """The menus from the keyboard, their captions as designed: F10 opens the first, Alt and a
    letter opens its menu without typing the letter into the text box, and Alt alone takes the
    keyboard to the menu bar."""
    s = session
    s.start_velmira()
    s.popups_allowed = True
    welcome = s.text()
    menu_bar = s.child(s.main_frame(), s.pyatspi.ROLE_MENU_BAR)
    captions = [menu_bar.getChildAtIndex(i).name for i in range(menu_bar.childCount)]
    if captions != ["ファイル", READ_MENU, "ヘルプ"]:
        raise Failure(f"the menu bar shows {captions}")
    # The keyboard in the text box, where a letter that opens no menu would be typed.
    box = s.text_box()
    box.queryComponent().grabFocus()
    s.wait("the keyboard in the text box", lambda: box.getState().contains(s.pyatspi.STATE_FOCUSED))

    def item_showing(name):
        return next((d for t in s.top_levels() if t is not None for d in descendants(t)
                     if d.name == name and d.getRole() == s.pyatspi.ROLE_MENU_ITEM
                     and d.getState().contains(s.pyatspi.STATE_SHOWING)), None)

    cases = [
        ("F10", ["F10"], "ＱＲコード画像をクリップボードから取り込む"),
        ("Alt+F", ["alt+f"], "プログラム終了"),
        ("Alt+R", ["alt+r"], READ_SCREEN_ITEM),
        ("Alt+H", ["alt+h"], "バージョン情報"),
        ("Alt alone, then Down", ["alt", "Down"], "ＱＲコード画像ファイルを開く"),
    ]
    for what, keys, item in cases:
        for key in keys:
            s.press(key)
        s.wait(f"the item {item} showing after {what}", lambda: item_showing(item))
        s.press("Escape")
        s.press("Escape")
        s.wait(f"the menu closed after {what}", lambda: not s.popups() and not item_showing(item))
        if s.text() != welcome:
            raise Failure(f"{what} changed the text box to {s.text()!r}")
        print(f"{what}: the menu showing {item}")
    s.popups_allowed = False


def check_every_text_shown(session, args):
    """A page of three symbols read as a new user starts: the main window, designed at first,
    grows by at most half the screen until every text shows whole in the text box."""
    s = session
    s.start_velmira(reading=None)
    s.expected_captions.add(IMAGE_CAPTION)
    designed = tuple(pixels(t) for t in MAIN_WINDOW)
    start = s.frame_rect(s.main)
    if (start.width, start.height) != designed:
        raise Failure(f"at start the main window is {start}, not the designed {designed}")
    path, texts = test_picture(s, args, "page", "page.png")
    paste_and_read(s, path, texts)

    # The box's scroll bar, always there, has nothing to scroll once every line shows.
    def scroll_range():
        bar = next(d for d in descendants(s.text_box()) if d.getRole() == s.pyatspi.ROLE_SCROLL_BAR
                   and d.getState().contains(s.pyatspi.STATE_SHOWING))
        value = bar.queryValue()
        return value.maximumValue - value.minimumValue

    try:
        s.wait("every line of the text box shown, nothing to scroll", lambda: scroll_range() == 0)
    except Failure as failure:
        raise Failure(f"{failure}: the scroll bar ranges over {scroll_range()} lines; the main "
                      f"window is {s.frame_rect(s.main)}") from None
    frame = s.frame_rect(s.main)
    if frame.height > SCREEN[1] // 2 or frame.height < designed[1] or frame.width != designed[0]:
        raise Failure(f"the main window is {frame}: not the designed width, or higher than half "
                      "the screen")
    if not frame.inside(Rect(0, 0, *SCREEN)):
        raise Failure(f"the main window {frame} runs off the screen")
    print(f"three texts: the main window {start} at start, {frame} once they are read")


def window_manager_frame(session, window):
    """The frame window that the window manager put round the client window, as xdotool
    measures it. (xdotool getwindowgeometry of a client window inside a frame adds the
    client's offset in the frame once more: 20 pixels too low under openbox.)"""
    s = session
    tree = s.x("xwininfo", "-tree", "-id", str(window), check=True)
    parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
    shell = dict(re.findall(r"^(\w+)=(-?\d+)$", s.x("xdotool", "getwindowgeometry", "--shell",
                                                       str(parent), check=True), re.M))
    return Rect(*(int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")))


def check_picture_frame(session, args):
    """Pictures of 650 and 900 pixels at 1280 x 800 under openbox: the image window's frame,
    title bar and border included, lies wholly on the screen, by _NET_FRAME_EXTENTS round the
    client window and by the frame window itself: shown for the first time, before the window
    manager has framed the window, under the designed reading, and shown again and again with
    the main window in two places."""
    s = session
    screen = Rect(0, 0, *SCREEN)
    extra = tuple(pixels(t) for t in IMAGE_FRAME)
    pictures = {650: ("p650.png", 10, 10), 900: ("p900.png", 20, 5)}
    paths = {}
    for side, (name, module, version) in pictures.items():
        paths[side] = symbol(s, args, name, f"https://example.org/velmira?picture={side}",
                             module, version)
        if png_size(paths[side]) != (side, side):
            raise Failure(f"{name} is {png_size(paths[side])}, not {side} pixels square")

    def on_screen(side, what):
        text = f"https://example.org/velmira?picture={side}"
        s.wait_for_text(text, f"the text of the {side}-pixel picture")
        # A picture that fits is framed exactly as designed; one that does not, scaled down
        # until its frame is the screen's height.
        size = (side + extra[0], side + extra[1]) if side + extra[1] <= SCREEN[1] else (
            None, SCREEN[1])
        image, frame = image_frame(s, size)
        outer = window_manager_frame(s, image)
        print(f"a {side}-pixel picture, {what}: the frame {frame}, the frame window {outer}")
        if outer != frame:
            raise Failure(f"the frame window {outer} is not the frame {frame} that "
                          "_NET_FRAME_EXTENTS tells")
        if not frame.inside(screen):
            raise Failure(f"the frame {frame} of a {side}-pixel picture, {what}, runs off the "
                          f"screen {screen}")

    s.start_velmira(reading=DESIGNED_READING)
    s.expected_captions.add(IMAGE_CAPTION)
    s.put_on_clipboard(paths[650], "image/png")
    s.press("ctrl+v")
    on_screen(650, "shown for the first time, under the designed reading")
    s.press("ctrl+q")
    s.program.wait(timeout=PATIENCE)
    s.allowed_windows = None

    s.start_velmira(reading=FULL_READING)
    s.expected_captions.add(IMAGE_CAPTION)
    for place in (None, (20, SCREEN[1] - 200)):
        if place:
            s.x("xdotool", "windowmove", "--sync", str(s.main), *map(str, place))
            s.wait("the main window moved", lambda: (s.client_rect(s.main).left,
                                                     s.client_rect(s.main).top) == place)
        for side in (650, 900, 650):
            s.put_on_clipboard(paths[side], "image/png")
            s.press("ctrl+v")
            on_screen(side, "pasted with the main window at " +
                      (f"{place}" if place else "openbox's place"))


def show_elsewhere(session, args, path, left, top):
    """Shows the picture in a window of another X client, placed at left, top."""
    s = session
    if not args.picture_window:
        raise Failure("--picture-window is needed")
    s.processes.append(subprocess.Popen([args.picture_window, path, OTHER_CLIENT_CAPTION],
                                        env=s.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL))
    window = s.wait("the other client's window",
                    lambda: s.window_named(f"^{OTHER_CLIENT_CAPTION}$"))
    s.wait("the window manager to frame the other client's window", lambda: s.frame_extents(window))
    s.x("xdotool", "windowmove", "--sync", str(window), str(left), str(top))
    s.wait("the other client's window in place",
           lambda: (s.client_rect(window).left, s.client_rect(window).top) == (left, top))
    return window


def click_middle(session, accessible):
    """A click of the first button in the middle of what `accessible` shows."""
    box = extents(accessible)
    session.x("xdotool", "mousemove", "--sync", str(box.left + box.width // 2),
              str(box.top + box.height // 2), "click", "1", check=True)


def read_screen(session):
    """Opens the menu 読み取り and clicks 画面から読み取る, both found on the accessibility bus,
    as a person does."""
    s = session
    s.popups_allowed = True

    def shown_named(root, name):
        return next((d for d in descendants(root) if d.name == name and
                     d.getState().contains(s.pyatspi.STATE_SHOWING)), None)

    def click(accessible):
        click_middle(s, accessible)

    s.x("xdotool", "windowactivate", "--sync", str(s.main))
    menu_bar = s.child(s.main_frame(), s.pyatspi.ROLE_MENU_BAR)
    click(s.wait(f"the menu {READ_MENU}", lambda: shown_named(menu_bar, READ_MENU)))
    s.wait(f"the menu {READ_MENU} open", s.popups)
    click(s.wait(f"the item {READ_SCREEN_ITEM}",
                 lambda: next((shown_named(t, READ_SCREEN_ITEM) for t in s.top_levels()
                               if t is not None and shown_named(t, READ_SCREEN_ITEM)), None)))
    s.pointer_away()
    s.wait("the menu to close", lambda: not s.popups())
    s.popups_allowed = False


def check_utf8_symbol(session, args):
    """A UTF-8 symbol, as most generators write one, reads right as a new user starts, and as
    Shift-JIS bytes when 文字コード says Shift-JIS."""
    s = session
    path, (text,) = test_picture(s, args, "utf8", "utf8.png")
    # What Shift-JIS makes of the UTF-8 bytes, by Python's own code page 932.
    as_shift_jis = text.encode("utf-8").decode("cp932", errors="replace")
    shift_jis = DESIGNED_READING.replace("whole-picture=false", "whole-picture=true")
    for reading, expected in ((None, text), (shift_jis, as_shift_jis)):
        s.start_velmira(reading=reading)
        s.expected_captions.add(IMAGE_CAPTION)
        s.put_on_clipboard(path, "image/png")
        s.press("ctrl+v")
        s.wait_for_text(expected, f"the UTF-8 symbol read as {expected!r}")
        print(f"a UTF-8 symbol: {s.text()!r}")
        s.press("ctrl+q")  # プログラム終了, so that the next start reads its settings afresh
        s.program.wait(timeout=PATIENCE)
        s.allowed_windows = None  # the next start's main window is not known until it shows


def on_white(png):
    """A PNG's picture as RGB on white, whatever its palette and transparency."""
    import PIL.Image

    with PIL.Image.open(io.BytesIO(png)) as image:
        rgba = image.convert("RGBA")
    picture = PIL.Image.new("RGB", rgba.size, "white")
    picture.paste(rgba, mask=rgba)
    return picture


def qrencode_picture(qrencode, text, level, *options):
    """libqrencode's symbol of text at level, 6 pixels a module, a quiet zone of 4."""
    png = subprocess.run([qrencode, "-o", "-", "-s", "6", "-m", "4", "-l", level, *options],
                         input=text.encode(), stdout=subprocess.PIPE, check=True,
                         timeout=PATIENCE).stdout
    return on_white(png)


def check_every_kind(session, args):
    """Through the one entry the desktop reads: a Micro QR symbol (segno's) beside a QR Code
    symbol turned by 20 degrees (libqrencode's, turned by PIL), both texts in the text box; and
    a level-H symbol with a logo over its centre, its text corrected and no 読み取り注意 box."""
    try:
        import PIL.Image
        import PIL.ImageDraw
        import segno
    except ImportError as missing:
        raise Skip(f"{missing.name} is not installed (Debian packages python3-pil, python3-segno)")
    qrencode = need("qrencode", "qrencode")
    s = session
    scale = 6  # pixels a module, as qrencode_picture draws them
    files = os.path.join(s.dir, "files")
    os.makedirs(files, exist_ok=True)

    micro_text = "MICRO 42"
    micro_png = io.BytesIO()
    segno.make(micro_text, micro=True).save(micro_png, kind="png", scale=scale, border=2)
    micro = on_white(micro_png.getvalue())
    turned_text = "https://example.org/velmira/turned"
    turned = qrencode_picture(qrencode, turned_text, "M").rotate(
        20, expand=True, fillcolor="white", resample=PIL.Image.BICUBIC)
    both = PIL.Image.new("RGB", (micro.width + turned.width + 120,
                                 max(micro.height, turned.height) + 80), "white")
    both.paste(micro, (40, 40))
    both.paste(turned, (micro.width + 80, 40))
    both_path = os.path.join(files, "micro-and-turned.png")
    both.save(both_path)

    # Version 5-H, 37 modules: a logo of 9 by 9 modules over the centre, clear of the
    # alignment pattern, covers fewer codewords than each block corrects.
    logo_text = "https://example.org/velmira/logo"
    logo = qrencode_picture(qrencode, logo_text, "H", "-v", "5")
    first, last = (4 + 14) * scale, (4 + 23) * scale - 1
    draw = PIL.ImageDraw.Draw(logo)
    draw.rectangle([first, first, last, last], fill="white")
    draw.ellipse([first + scale, first + scale, last - scale, last - scale], fill=(200, 40, 40))
    logo_path = os.path.join(files, "logo.png")
    logo.save(logo_path)

    s.start_velmira(reading=None)
    s.expected_captions.add(IMAGE_CAPTION)
    s.put_on_clipboard(both_path, "image/png")
    s.press("ctrl+v")
    wanted = {micro_text, turned_text}
    try:
        s.wait(f"the texts {sorted(wanted)}", lambda: set(s.text().split("\n\n")) == wanted)
    except Failure as failure:
        raise Failure(f"{failure}; the text box holds {s.text()!r}") from None
    print(f"a Micro QR symbol and a turned one: {s.text()!r}")

    s.put_on_clipboard(logo_path, "image/png")
    s.press("ctrl+v")
    s.wait_for_text(logo_text, f"the logo symbol corrected to {logo_text!r}")
    time.sleep(1)
    if s.window_named(f"^{re.escape(DAMAGED_TITLE)}$"):
        raise Failure(f"the corrected logo symbol brought up {DAMAGED_TITLE!r}")
    print(f"a level-H symbol under a logo: {s.text()!r}, no {DAMAGED_TITLE}")


def check_pdf_document(session, args):
    """A PDF named at start: the first page that holds a symbol in the image window, shown
    whole as a page, and every symbol of every page in the text box, in page order."""
    s = session
    path, texts = test_picture(s, args, "pdf", "pages.pdf")
    s.expected_captions |= {IMAGE_CAPTION, WORKING_TITLE}
    s.start_velmira(reading=None, args=(path,))
    # The symbols stand on the second and the third page, each text after its page.
    labelled = [f"{page}ページ: {text}" for page, text in zip((2, 3), texts)]
    s.wait_for_text("\n\n".join(labelled), f"the PDF's texts {labelled!r}")
    image = s.wait("the image window", lambda: s.window_named(f"^{IMAGE_CAPTION}$"))
    rect = s.client_rect(image)
    # An A4 page, scaled to the screen: 297 / 210 tall for its width.
    if abs(rect.height / rect.width - 297 / 210) > 0.05:
        raise Failure(f"the image window {rect} does not show a portrait A4 page")
    print(f"a PDF of three pages: {texts!r}, a page shown in {rect}")


def red_middle(session, box):
    """The middle of the outline colour's pixels on the screen inside `box` (desktop
    coordinates), as fractions of the box's width and height; none where there are none."""
    import PIL.Image

    s = session
    shot = os.path.join(s.dir, "files", "screen.png")
    s.x("import", "-window", "root", shot, check=True)
    with PIL.Image.open(shot) as image:
        picture = image.convert("RGB").crop((box.left, box.top, box.right, box.bottom))
    xs, ys = [], []
    for k, (r, g, b) in enumerate(picture.getdata()):
        if r > 180 and g < 90 and b < 90:  # the outline's red, 0xe02020
            xs.append(k % picture.width)
            ys.append(k // picture.width)
    if not xs:
        return None
    return (sum(xs) / len(xs) / box.width, sum(ys) / len(ys) / box.height)


def check_pdf_pages(session, args):
    """A PDF of three pages with a symbol on each: 次のページ and 前のページ, then PageDown and
    PageUp, step through them, the main window's title naming the page and the image window
    showing the page's symbol outlined where the page has it."""
    try:
        import PIL.Image  # noqa: F401
    except ImportError as missing:
        raise Skip(f"{missing.name} is not installed (Debian package python3-pil)")
    need("import", "imagemagick")
    s = session
    path, texts = test_picture(s, args, "pdf-pages", "invoice.pdf")
    s.expected_captions |= {IMAGE_CAPTION, WORKING_TITLE}
    s.start_velmira(reading=None, args=(path,))
    labelled = [f"{page}ページ: {text}" for page, text in enumerate(texts, start=1)]
    s.wait_for_text("\n\n".join(labelled), f"the PDF's texts {labelled!r}")
    image = s.wait("the image window", lambda: s.window_named(f"^{IMAGE_CAPTION}$"))
    # The middle of each page's 40 mm symbol on the A4 page, as fractions of its size.
    middles = [((20 + 20) / 210, (20 + 20) / 297), ((85 + 20) / 210, (128 + 20) / 297),
               ((150 + 20) / 210, (237 + 20) / 297)]

    def button(name):
        return s.wait(f"the button {name}", lambda: next(
            (d for d in descendants(s.main_frame()) if d.name == name
             and d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON
             and d.getState().contains(s.pyatspi.STATE_SHOWING)), None))

    def expect_page(page, how):
        caption = f"invoice.pdf {page}/3ページ{CAPTION_SUFFIX}"
        try:
            s.wait(f"the title {caption!r} {how}", lambda: s.caption(s.main) == caption)
        except Failure as failure:
            raise Failure(f"{failure}; it is {s.caption(s.main)!r}") from None
        window = s.wait("the image window on the accessibility bus",
                        lambda: s.top_level(IMAGE_CAPTION))
        box = next(d for d in descendants(window) if d != window and d.name == IMAGE_CAPTION)
        want = middles[page - 1]

        def outlined():
            found = red_middle(s, extents(box))
            return found if found and abs(found[0] - want[0]) < 0.05 \
                and abs(found[1] - want[1]) < 0.05 else None

        try:
            s.wait(f"the outline of page {page}'s symbol near {want} {how}", outlined)
        except Failure as failure:
            raise Failure(f"{failure}; the outline's middle is at "
                          f"{red_middle(s, extents(box))}") from None

    expect_page(1, "once read")
    click_middle(s, button("次のページ"))
    expect_page(2, "after 次のページ")
    click_middle(s, button("次のページ"))
    expect_page(3, "after 次のページ again")
    click_middle(s, button("前のページ"))
    expect_page(2, "after 前のページ")
    s.x("xdotool", "windowactivate", "--sync", str(s.main))
    s.press("Next")
    expect_page(3, "after PageDown")
    s.press("Prior")
    s.press("Prior")
    expect_page(1, "after PageUp twice")
    # Selecting the row of the third page's symbol turns to it.
    table = s.wait(f"the list {READS_LIST}", lambda: next(
        (d for d in descendants(s.main_frame()) if d.name == READS_LIST
         and d.getRole() == s.pyatspi.ROLE_TABLE), None))
    click_middle(s, table.queryTable().getAccessibleAt(2, 0))
    expect_page(3, "after its row was selected")
    print(f"a PDF of three pages stepped through: {texts!r}")


def check_clipboard_kept(session, args):
    """A picture opened as a new user starts reads without touching the clipboard: text copied
    elsewhere is still there to paste."""
    s = session
    s.start_velmira(reading=None)
    s.expected_captions.add(IMAGE_CAPTION)
    copied = "コピーしておいた文字 copied elsewhere"
    copied_path = os.path.join(s.dir, "files", "copied.txt")
    with open(copied_path, "w", encoding="utf-8") as text:
        text.write(copied)
    s.put_on_clipboard(copied_path, "UTF8_STRING")
    text = "https://example.org/velmira?clipboard=kept"
    path = symbol(s, args, "kept.png", text)
    window, dialog = open_file_dialog(s)
    type_into_file_dialog(s, window, dialog, path)
    s.wait_for_text(text, "the decoded text of the opened picture")
    on_clipboard = s.x("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING")
    if on_clipboard != copied:
        raise Failure(f"the clipboard holds {on_clipboard!r} after the open, not {copied!r}")
    print(f"a picture opened: {text!r} read, the clipboard still holds {copied!r}")


def hanging_pdf(path):
    """A page whose inline image claims 10^6 x 10^6 grey pixels and holds 100 bytes: poppler
    draws it for as long as it is let (velmira-decode still drew it after 20 s)."""
    content = (b"q 200 0 0 200 100 300 cm\nBI /W 1000000 /H 1000000 /BPC 8 /CS /G ID "
               + bytes(range(100)) + b"\nEI\nQ\n")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    pdf = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        pdf += b"%010d 00000 n \n" % offset
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as out:
        out.write(pdf)


def start_hanging_read(s, path):
    """Opens the hanging PDF through the dialog; gives the 読み取り中 box and its キャンセル
    button on the accessibility bus."""
    s.expected_captions.add(WORKING_TITLE)
    window, dialog = open_file_dialog(s)
    type_into_file_dialog(s, window, dialog, path)
    s.wait("the 読み取り中 box", lambda: s.window_named(f"^{WORKING_TITLE}$"))
    box = s.wait("the 読み取り中 box on the accessibility bus", lambda: s.top_level(WORKING_TITLE))
    texts = [d.name for d in descendants(box) if d.name and d != box]
    name = os.path.basename(path)
    if not any(name in t and "読み取り中…" in t for t in texts):
        raise Failure(f"the 読み取り中 box says {texts}, not what it reads")
    button = s.wait("its キャンセル button", lambda: next(
        (d for d in descendants(box)
         if d.getRole() == s.pyatspi.ROLE_PUSH_BUTTON and d.name == CANCEL_CAPTION), None))
    return box, button


def check_hanging_pdf(session, args):
    """A PDF page that poppler never finishes drawing: the window answers meanwhile, キャンセル
    ends the read, and the program is closed as well during another such read."""
    s = session
    path = os.path.join(s.dir, "files", "hanging.pdf")
    hanging_pdf(path)
    s.start_velmira(reading=None)
    _, cancel = start_hanging_read(s, path)

    # The window thread is free: a resize reaches the text box, which keeps its margins.
    before = extents(s.text_box())
    frame = s.frame_rect(s.main)
    s.x("xdotool", "windowsize", "--sync", str(s.main), str(frame.width + 120),
        str(frame.height + 90), check=True)
    s.wait("the text box to follow the resize",
           lambda: extents(s.text_box()).width > before.width
           and extents(s.text_box()).height > before.height)
    if not s.window_named(f"^{WORKING_TITLE}$"):
        raise Failure("the hanging read ended by itself")

    action = cancel.queryAction()
    action.doAction(next(i for i in range(action.nActions) if action.getName(i) == "Press"))
    s.wait("the 読み取り中 box to close", lambda: not s.window_named(f"^{WORKING_TITLE}$"))
    if s.text():
        raise Failure(f"the cancelled read left {s.text()!r} in the text box")
    # The commands read again.
    s.expected_captions.add(IMAGE_CAPTION)
    text = "https://example.org/velmira?after=cancel"
    s.put_on_clipboard(symbol(s, args, "after.png", text), "image/png")
    s.press("ctrl+v")
    s.wait_for_text(text, "the pasted symbol after the cancelled read")
    print(f"a hanging PDF: the window followed a resize, キャンセル ended the read, {text!r} read")

    s.press("ctrl+q")
    status = s.program.wait(timeout=PATIENCE)
    if status != 0:
        raise Failure(f"velmira ended with status {status} after a cancelled read")
    s.allowed_windows = None

    # Closed by the window manager while the read runs, the program ends, and cleanly.
    s.start_velmira(reading=None)
    start_hanging_read(s, path)
    s.press("alt+F4")
    status = s.program.wait(timeout=PATIENCE)
    if status != 0:
        raise Failure(f"velmira closed during a read ended with status {status}")
    s.program = None
    print("a hanging PDF: the program closed during the read ended with status 0")


def check_read_screen(session, args):
    """画面から読み取る reads the symbol that another program shows, never the one in the
    program's own image window."""
    s = session
    s.start_velmira()
    s.expected_captions.add(IMAGE_CAPTION)
    own_text = "https://example.org/velmira?window=own"
    s.put_on_clipboard(symbol(s, args, "own.png", own_text), "image/png")
    s.press("ctrl+v")
    s.wait_for_text(own_text, "the own symbol's text")
    image = s.wait("the image window", lambda: s.window_named(f"^{IMAGE_CAPTION}$"))
    s.wait("the image window framed", lambda: s.frame_extents(image))

    other_text = "https://example.org/velmira?screen=other-client"
    show_elsewhere(s, args, symbol(s, args, "other.png", other_text), 600, 420)
    # By its shortcut first, then, with the own symbol shown again, through the menu.
    s.press("ctrl+r")
    s.wait_for_text(other_text, "the other client's symbol's text after Ctrl+R")
    s.wait("the main window shown again", lambda: s.window_named("^.*Velmira$"))
    s.press("ctrl+v")
    s.wait_for_text(own_text, "the own symbol's text again")
    read_screen(s)
    s.wait_for_text(other_text, "the other client's symbol's text")
    s.wait("the main window shown again", lambda: s.window_named("^.*Velmira$"))
    print(f"{READ_SCREEN_ITEM}: read {other_text!r}, not the image window's {own_text!r}")


SCREEN_PART_TITLE = "読み取る範囲を選択"  # the window the screen is shown in to drag over


def check_read_screen_part(session, args):
    """画面の範囲を選んで読み取る (Ctrl+Shift+R): two symbols another program shows, a
    rectangle dragged round the right one reads it alone, then round the left one; Escape
    cancels and brings the windows back with the text as it was."""
    try:
        import PIL.Image
    except ImportError as missing:
        raise Skip(f"{missing.name} is not installed (Debian package python3-pil)")
    s = session
    s.start_velmira(reading=None)
    s.expected_captions |= {IMAGE_CAPTION, SCREEN_PART_TITLE}
    texts = ["https://example.org/velmira?part=left", "https://example.org/velmira?part=right"]
    pictures = [on_white(open(symbol(s, args, f"part-{k}.png", t), "rb").read())
                for k, t in enumerate(texts)]
    gap = 120
    width = pictures[0].width + gap + pictures[1].width
    height = max(p.height for p in pictures)
    both = PIL.Image.new("RGB", (width, height), "white")
    both.paste(pictures[0], (0, 0))
    both.paste(pictures[1], (pictures[0].width + gap, 0))
    path = os.path.join(s.dir, "files", "two-symbols.png")
    both.save(path)
    left, top = 500, 380
    show_elsewhere(s, args, path, left, top)
    main_shown = "^.*Velmira$"

    def drag_round(k):
        x = left + (0 if k == 0 else pictures[0].width + gap)
        picture = pictures[k]
        s.x("xdotool", "windowactivate", "--sync", str(s.main))
        s.press("ctrl+shift+r")
        chooser = s.wait("the screen shown to choose from",
                         lambda: s.window_named(f"^{SCREEN_PART_TITLE}$"))
        s.wait("the screen shown over the whole screen",
               lambda: s.client_rect(chooser).width >= SCREEN[0] - 1)
        # From 20 pixels outside the picture's corner to 20 past the other, inside the gap.
        s.x("xdotool", "mousemove", "--sync", str(x - 20), str(top - 20), "mousedown", "1",
            check=True)
        s.x("xdotool", "mousemove", "--sync", str(x + picture.width // 2),
            str(top + picture.height // 2), check=True)
        s.x("xdotool", "mousemove", "--sync", str(x + picture.width + 20),
            str(top + picture.height + 20), "mouseup", "1", check=True)
        s.wait_for_text(texts[k], f"the text of the symbol dragged round, {texts[k]!r}, alone")
        s.wait("the main window shown again", lambda: s.window_named(main_shown))

    drag_round(1)
    drag_round(0)
    s.x("xdotool", "windowactivate", "--sync", str(s.main))
    s.press("ctrl+shift+r")
    chooser = s.wait("the screen shown to choose from",
                     lambda: s.window_named(f"^{SCREEN_PART_TITLE}$"))
    s.press("Escape", window=chooser)
    s.wait("the screen's window gone", lambda: s.window_named(f"^{SCREEN_PART_TITLE}$") is None)
    s.wait("the main window shown again", lambda: s.window_named(main_shown))
    s.wait_for_text(texts[0], "the text as it was after Escape")
    print(f"a part of the screen read: {texts[1]!r}, then {texts[0]!r}; Escape cancelled")


def start_fake_portal(session, picture):
    """The fake desktop portal on the session bus, answering its first screenshot with
    `picture` and refusing the next."""
    s = session
    here = os.path.dirname(os.path.abspath(__file__))
    portal = subprocess.Popen([sys.executable, os.path.join(here, "FakeScreenshotPortal.py"),
                               "ok:file://" + picture, "refuse"], env=s.env,
                              stdout=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL)
    s.processes.append(portal)
    ready = portal.stdout.readline().strip()
    if ready.startswith("SKIP"):
        raise Skip(ready[len("SKIP: "):])
    if ready != "ready":
        raise Failure(f"the fake portal did not start: {ready!r}")


def check_read_screen_part_portal(session, args):
    """Through the desktop portal, 画面の範囲を選んで読み取る uses the portal's own selection: the
    part it answers with is read, and no window of ours shows the screen; cancelled in the
    portal, nothing is read and no box comes."""
    s = session
    part_text = "https://example.org/velmira?screen=portal-part"
    picture = symbol(s, args, "portal-part.png", part_text)
    start_fake_portal(s, picture)
    s.start_velmira(reading=None, VELMIRA_SCREENSHOT_PORTAL="1")
    s.expected_captions.add(IMAGE_CAPTION)  # and not the window that shows the screen
    s.press("ctrl+shift+r")
    s.wait_for_text(part_text, "the text of the portal's part of the screen")
    s.wait("the main window shown again", lambda: s.window_named("^.*Velmira$"))
    # The user cancels the portal's selection: the text stays, and no box comes.
    s.press("ctrl+shift+r")
    s.wait("the main window shown again after the cancel",
           lambda: s.window_named("^.*Velmira$"))
    time.sleep(SETTLE)
    s.wait_for_text(part_text, "the text as it was after the cancel")
    print(f"a part of the screen through the portal: read {part_text!r}, then cancelled")


def check_read_screen_portal(session, args):
    """Through the desktop portal, as under Wayland: a fake portal on the session bus answers
    with a picture, then refuses."""
    s = session
    portal_text = "https://example.org/velmira?screen=portal"
    picture = symbol(s, args, "portal.png", portal_text)
    start_fake_portal(s, picture)
    s.start_velmira(VELMIRA_SCREENSHOT_PORTAL="1")
    s.expected_captions.add(IMAGE_CAPTION)
    read_screen(s)
    s.wait_for_text(portal_text, "the text of the portal's picture")
    print(f"{READ_SCREEN_ITEM} through the portal: read {portal_text!r}")

    # Refused: a warning, and the text box as it was.
    s.boxes_allowed = True
    read_screen(s)
    box = s.wait("a warning that the screen was not taken", lambda: next(
        (t for t in s.top_levels() if t is not None and t.getRole() != s.pyatspi.ROLE_FRAME
         and t.getState().contains(s.pyatspi.STATE_SHOWING)
         and any(CANNOT_CAPTURE in (d.name or "") for d in descendants(t))), None))
    texts = [d.name for d in descendants(box) if d.name]
    window = s.wait("the warning's window", lambda: next(
        (w for w in s.visible_windows() if "_NET_WM_WINDOW_TYPE_DIALOG" in s.prop(
            w, "_NET_WM_WINDOW_TYPE")), None))
    s.press("Return", window=window)
    s.wait("the warning to close", lambda: window not in s.visible_windows())
    s.boxes_allowed = False
    if s.text() != portal_text:
        raise Failure(f"a refused screenshot changed the text box to {s.text()!r}")
    print(f"{READ_SCREEN_ITEM} refused by the portal: {texts}, the text box unchanged")


def check_no_display(args, platform=None):
    """Without any display the program says so in one line of its own and fails. With
    `platform` set as QT_QPA_PLATFORM (wayland: a display is still needed, just not X's)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    if platform:
        env["QT_QPA_PLATFORM"] = platform
    result = subprocess.run([os.path.abspath(args.velmira)], env=env, capture_output=True,
                            text=True, timeout=PATIENCE, stdin=subprocess.DEVNULL)
    lines = result.stderr.splitlines()
    where = f"QT_QPA_PLATFORM={platform}" if platform else "no QT_QPA_PLATFORM"
    if result.returncode == 0:
        raise Failure(f"velmira without a display ({where}) ended with status 0")
    if len(lines) != 1 or "display" not in lines[0] or result.stdout:
        raise Failure(f"velmira without a display ({where}) said "
                      f"{result.stdout + result.stderr!r}")
    print(f"without a display ({where}): status {result.returncode}, {lines[0]!r}")


# The checks that need no desktop session.
NO_DISPLAY_CHECKS = {
    "no-display": lambda args: check_no_display(args),
    "no-display-wayland": lambda args: check_no_display(args, "wayland"),
}


CHECKS = {
    "text-box": check_text_box,
    "image-window": check_image_window,
    "open-dialog": check_open_dialog,
    "message-boxes": check_message_boxes,
    "damaged-symbol": check_damaged_symbol,
    "several-symbols": check_several_symbols,
    "zoomed-screenshot": check_zoomed_screenshot,
    "larger-than-screen": check_larger_than_screen,
    "utf8-symbol": check_utf8_symbol,
    "every-kind": check_every_kind,
    "read-screen": check_read_screen,
    "pdf-document": check_pdf_document,
    "pdf-pages": check_pdf_pages,
    "read-screen-part": check_read_screen_part,
    "read-screen-part-portal": check_read_screen_part_portal,
    "clipboard-kept": check_clipboard_kept,
    "hanging-pdf": check_hanging_pdf,
    "read-screen-portal": check_read_screen_portal,
    "designed-width": check_designed_width,
    "menu-keys": check_menu_keys,
    "every-text-shown": check_every_text_shown,
    "picture-frame": check_picture_frame,
    "reads-list": check_reads_list,
    "copy-read": check_copy_read,
    "open-link": check_open_link,
    "punycode-link": check_punycode_link,
    "wifi-symbol": check_wifi_symbol,
    "save-contact": check_save_contact,
    "join-network": check_join_network,
    "save-event": check_save_event,
    "open-mail": check_open_mail,
    "one-time-password": check_one_time_password,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("check", choices=sorted(CHECKS) + sorted(NO_DISPLAY_CHECKS))
    parser.add_argument("--velmira", required=True)
    parser.add_argument("--symbol-tool")
    parser.add_argument("--picture-window")
    parser.add_argument("--version", default="")
    parser.add_argument("--contact", default="")
    # The screen as the check left it, for the README's pictures (ImageMagick's import).
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    if args.symbol_tool:
        args.symbol_tool = os.path.abspath(args.symbol_tool)
    if args.picture_window:
        args.picture_window = os.path.abspath(args.picture_window)

    session = None
    try:
        if args.check in NO_DISPLAY_CHECKS:
            NO_DISPLAY_CHECKS[args.check](args)
        else:
            session = Session(args.velmira)
            CHECKS[args.check](session, args)
    except Skip as skip:
        print(f"SKIP: {skip}")
        return SKIPPED
    except Failure as failure:
        print(f"FAIL: {failure}")
        if session is not None and session.log():
            print("--- velmira's output:\n" + session.log())
        return 1
    finally:
        if session is not None:
            session.close()
    print(f"ok: {args.check}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
