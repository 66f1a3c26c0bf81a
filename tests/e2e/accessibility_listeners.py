#!/usr/bin/python3
"""What goes over the accessibility bus as pages turn, read by a plain D-Bus connection
that hears every event signal the program sends and registers its listeners with the
registry itself, as the client library does: nothing while no listener is registered,
then what the listeners ask for, and nothing again once they are gone. Exits non-zero
with the reason on the first count that is wrong."""

import pyatspi
from gi.repository import Gio, GLib

from atspi_helpers import fail, find, pump, until

EVENT_PREFIX = "org.a11y.atspi.Event."


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                              Gio.DBusCallFlags.NONE, 5000, None)
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)


sent = []


def on_signal(connection, sender, path, interface, member, parameters):
    if interface.startswith(EVENT_PREFIX):
        sent.append((interface[len(EVENT_PREFIX):], member, parameters.unpack()[0]))


bus = accessibility_bus()
bus.signal_subscribe(None, None, None, None, None, Gio.DBusSignalFlags.NONE, on_signal)

desktop = pyatspi.Registry.getDesktop(0)
app = until(lambda: next((a for a in desktop if a is not None and a.name == "folvex"), None),
            "the application is not listed")
book = until(lambda: find(app, lambda a: a.getRoleName() == "page tab list"), "no page tab list")
tabs = [book[0], book[2]]


def turns(what):
    """Turns to the second tab and back, and answers the event signals sent meanwhile."""
    pump(0.3)
    sent.clear()
    for tab in (tabs[1], tabs[0]):
        tab.queryAction().doAction(0)
        pump(0.5)
    got = list(sent)
    print("%s: %r" % (what, got))
    return got


def listen(method, event):
    """Registers (or deregisters) a listener for an event named as the client library
    names them to the registry."""
    arguments = GLib.Variant("(sass)", (event, [], "")) if method == "RegisterEvent" else GLib.Variant("(s)", (event,))
    bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", method,
                  arguments, None, Gio.DBusCallFlags.NONE, 5000, None)


def check(what, got, wanted):
    if not wanted(got):
        fail("%s: the program sent %r" % (what, got))


check("with no listener", turns("with no listener"), lambda got: got == [])

listen("RegisterEvent", "Object:SelectionChanged:")
got = turns("listening for selection changes")
check("listening for selection changes", got,
      lambda got: got and all(event[:2] == ("Object", "SelectionChanged") for event in got))

listen("RegisterEvent", "Object::")
got = turns("listening for every object event")
check("listening for every object event", got,
      lambda got: ("Object", "StateChanged", "selected") in got and ("Object", "SelectionChanged", "") in got)

listen("DeregisterEvent", "Object:SelectionChanged:")
listen("DeregisterEvent", "Object::")
check("with the listeners gone", turns("with the listeners gone"), lambda got: got == [])

print("OK")
