#!/usr/bin/env python3
"""A stand-in for NetworkManager on the session bus, for the tests: the program is started with
that bus as its system bus.

Owns org.freedesktop.NetworkManager and serves AddAndActivateConnection at
/org/freedesktop/NetworkManager. Prints "ready" once the name is owned, then one line
"call SETTINGS" (JSON; byte arrays as text) per call, which it answers with made-up paths.
Exits 77 when python3-dbus or python3-gi is not installed.
"""

import json
import sys

# Re-runs this script under Debian's python3 where the bindings are missing, as the portal's
# stand-in does.
from FakeScreenshotPortal import import_dbus  # noqa: F401

import dbus  # noqa: E402
import dbus.mainloop.glib  # noqa: E402
import dbus.service  # noqa: E402
from gi.repository import GLib  # noqa: E402

SERVICE = "org.freedesktop.NetworkManager"
PATH = "/org/freedesktop/NetworkManager"


def plain(value):
    if isinstance(value, dbus.Array) and value.signature == "y":
        return bytes(value).decode("utf-8", errors="replace")
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    return str(value)


class NetworkManager(dbus.service.Object):
    @dbus.service.method(SERVICE, in_signature="a{sa{sv}}oo", out_signature="oo")
    def AddAndActivateConnection(self, connection, device, specific_object):
        print("call " + json.dumps({"settings": plain(connection), "device": str(device),
                                    "specific_object": str(specific_object)}), flush=True)
        return (dbus.ObjectPath(PATH + "/Settings/1"),
                dbus.ObjectPath(PATH + "/ActiveConnection/1"))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)  # noqa: F841
    manager = NetworkManager(bus, PATH)  # noqa: F841
    print("ready", flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
