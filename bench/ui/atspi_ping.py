#!/usr/bin/python3
"""Reads a property of an application over AT-SPI every 50 ms, as a screen reader's
polls do, from another process, until the application leaves the bus; then prints the
longest time one read waited for its answer, how many waited over 200 ms, and for each of
those when it began on the monotonic clock (which the benchmarks print too).

    atspi_ping.py APPNAME

Each read is org.freedesktop.DBus.Properties.Get of the root object's Name on the
accessibility bus; the application answers it from its event loop, so a read waits as
long as the loop does not run.
"""
import sys
import time

from gi.repository import Gio, GLib


def a11y_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None)
    address = reply.unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def name_of(bus, owner, path, timeout_ms=5000):
    reply = bus.call_sync(owner, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, timeout_ms, None)
    return reply.unpack()[0]


def find_app(bus, name, seconds=60.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            reply = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                  "org.a11y.atspi.Accessible", "GetChildren", None,
                                  GLib.VariantType("(a(so))"), Gio.DBusCallFlags.NONE, 5000,
                                  None)
            for owner, path in reply.unpack()[0]:
                try:
                    if name_of(bus, owner, path) == name:
                        return owner, path
                except GLib.Error:
                    pass
        except GLib.Error:
            pass
        time.sleep(0.2)
    return None


def main():
    name = sys.argv[1]
    bus = a11y_bus()
    found = find_app(bus, name)
    if found is None:
        print(f"atspi_ping: no application {name!r} on the accessibility bus", file=sys.stderr)
        return 1
    owner, path = found
    longest, over, reads = 0.0, [], 0
    while True:
        start = time.monotonic()
        try:
            name_of(bus, owner, path, timeout_ms=120000)
        except GLib.Error:
            break  # gone
        waited = time.monotonic() - start
        reads += 1
        longest = max(longest, waited)
        if waited > 0.2:
            over.append((start, waited))
        time.sleep(0.05)
    print(f"atspi_ping: {reads} reads, longest wait {longest * 1000:.0f} ms, "
          f"{len(over)} over 200 ms")
    for start, waited in over:
        print(f"atspi_ping: a wait of {waited * 1000:.0f} ms from {start:.3f} s (monotonic clock)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
