#!/usr/bin/env python3
"""A stand-in for the desktop portal's screenshot on the session bus, for the tests.

Owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Screenshot at
/org/freedesktop/portal/desktop. Each Screenshot call gets its request object path at once, as
the portal gives it (named after the caller and its handle_token), and a moment later that
path's org.freedesktop.portal.Request.Response signal with the next of the given answers.
Prints "ready" once the name is owned, then one line "call OPTIONS" (JSON) per request.

Usage: FakeScreenshotPortal.py ANSWER...
  ANSWER is ok:URI (response 0, results {"uri": URI}), refuse (response 1) or silent (none).
Exits 77 when python3-dbus or python3-gi is not installed.
"""

import json
import os
import sys

SKIPPED = 77


def import_dbus():
    """Debian's python3-dbus and python3-gi are for Debian's own python3, which may not be first
    on PATH."""
    try:
        import dbus.service  # noqa: F401
        from gi.repository import GLib  # noqa: F401
        return
    except ImportError:
        pass
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.access(
        system_python, os.X_OK
    ):
        os.execv(system_python, [system_python] + sys.argv)
    print("SKIP: python3-dbus and python3-gi are needed", flush=True)
    sys.exit(SKIPPED)


import_dbus()

import dbus  # noqa: E402
import dbus.mainloop.glib  # noqa: E402
import dbus.service  # noqa: E402
from gi.repository import GLib  # noqa: E402

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SCREENSHOT = "org.freedesktop.portal.Screenshot"
REQUEST = "org.freedesktop.portal.Request"
ANSWER_DELAY_MS = 50


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, answers):
        super().__init__(bus, PATH)
        self.bus = bus
        self.answers = answers
        self.requests = 0

    @dbus.service.method(SCREENSHOT, in_signature="sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def Screenshot(self, parent_window, options, sender):
        plain = {str(k): (bool(v) if isinstance(v, dbus.Boolean) else str(v))
                 for k, v in options.items()}
        print("call " + json.dumps({"parent_window": str(parent_window), **plain}), flush=True)
        self.requests += 1
        token = plain.get("handle_token", f"fake{self.requests}")
        path = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        request = Request(self.bus, path)
        answer = self.answers.pop(0) if self.answers else "silent"

        def respond():
            if answer == "refuse":
                request.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
            elif answer.startswith("ok:"):
                request.Response(dbus.UInt32(0), dbus.Dictionary(
                    {"uri": dbus.String(answer[3:])}, signature="sv"))
            return False

        if answer != "silent":
            GLib.timeout_add(ANSWER_DELAY_MS, respond)
        return dbus.ObjectPath(path)


def main():
    answers = sys.argv[1:]
    for answer in answers:
        if answer not in ("refuse", "silent") and not answer.startswith("ok:"):
            print(f"unknown answer {answer!r}", file=sys.stderr)
            return 2
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)  # noqa: F841
    portal = Portal(bus, answers)  # noqa: F841
    print("ready", flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
