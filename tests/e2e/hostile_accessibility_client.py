#!/usr/bin/python3
"""A hostile or broken client on the accessibility bus, talking D-Bus to the program
directly (no client library between to tidy its calls up). Exits non-zero with the
reason on the first thing that is wrong, prints OK (and what it measured) otherwise.

Modes:
  table   every method of every object with out-of-range numbers, negative and huge
          offsets, noncharacters and huge strings, and every object of a window that is
          not there; every call is answered, the field keeps its text, and the
          program is still there afterwards.
  modal   20 000 actions on the page tabs, the first of which opens a message box
          (the test makes Page 3's dialog fail to load); afterwards there is one box,
          whose objects it prints after "GONE" for the test to close it and come back.
  gone P  calls to the objects at paths P of a window that has been destroyed are
          answered with errors, and the program runs on.
  flood N N InsertText calls on the entry field and N DoAction calls on the page
          tabs, sent without waiting while the program is stopped (SIGSTOP), so that
          they all wait for it when it goes on; prints FLOODED then, for the test to
          watch the program work through them, and checks it still answers after.
"""
import os
import signal
import sys
import time

from gi.repository import Gio, GLib

mode = sys.argv[1]
TIMEOUT_MS = 10000


def fail(why):
    print("FAIL: " + why, flush=True)
    sys.exit(1)


session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)


class Refused(Exception):
    def __init__(self, name):
        super().__init__(name)
        self.name = name


def call(dest, path, iface, method, signature="", args=(), timeout=TIMEOUT_MS):
    """The reply's values; a D-Bus error raises Refused with its name. A call the
    program does not answer in time, or cannot answer because it is gone, fails."""
    params = GLib.Variant("(" + signature + ")", tuple(args)) if signature else None
    try:
        reply = bus.call_sync(dest, path, iface, method, params, None, Gio.DBusCallFlags.NO_AUTO_START,
                              timeout, None)
        return reply.unpack() if reply is not None else ()
    except GLib.Error as e:
        name = Gio.DBusError.get_remote_error(e)
        if e.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT) or \
                name in ("org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.ServiceUnknown"):
            fail("%s.%s%r on %s got no answer: %s" % (iface, method, tuple(args), path, e.message))
        raise Refused(name or e.message)


def send(dest, path, iface, method, signature, args):
    """A call sent without waiting for, or asking for, an answer."""
    message = Gio.DBusMessage.new_method_call(dest, path, iface, method)
    message.set_body(GLib.Variant("(" + signature + ")", tuple(args)))
    message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
    bus.send_message(message, Gio.DBusSendMessageFlags.NONE)


ACCESSIBLE = "org.a11y.atspi.Accessible"


def prop(dest, path, iface, name):
    return call(dest, path, "org.freedesktop.DBus.Properties", "Get", "ss", (iface, name))[0]


def find_program():
    end = time.monotonic() + TIMEOUT_MS / 1000
    while time.monotonic() < end:
        for dest, path in call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", ACCESSIBLE,
                               "GetChildren")[0]:
            try:
                if prop(dest, path, ACCESSIBLE, "Name") == "folvex":
                    return dest, path
            except Refused:
                pass  # another application, or one going
        time.sleep(0.1)
    fail("the application is not listed")


dest, root = find_program()


def children(path):
    return [p for _, p in call(dest, path, ACCESSIBLE, "GetChildren")[0]]


def walk(path):
    found = [path]
    for child in children(path):
        found += walk(child)
    return found


def role(path):
    return call(dest, path, ACCESSIBLE, "GetRole")[0]


def text_of(path):
    return call(dest, path, "org.a11y.atspi.Text", "GetText", "ii", (0, -1))[0]


def until(check, why, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        time.sleep(0.05)
    fail(why)


ROLE_ALERT, ROLE_PAGE_TAB, ROLE_TEXT = 2, 37, 61
objects = walk(root)
tabs = [p for p in objects if role(p) == ROLE_PAGE_TAB]
fields = [p for p in objects if role(p) == ROLE_TEXT and
          "org.a11y.atspi.EditableText" in call(dest, p, ACCESSIBLE, "GetInterfaces")[0]]
if len(tabs) != 5 or not fields:
    fail("%d page tabs and %d editable fields" % (len(tabs), len(fields)))
field = fields[0]

# ---------------------------------------------------------------- table

NONCHARACTERS = ["\ufffe", "\uffff", "\U0010ffff"]
HUGE = "x" * (3 << 20)  # past what a client may hand over at once
HOSTILE = {
    "i": [-1, -2 ** 31, 2 ** 31 - 1, 65538],
    "u": [2 ** 32 - 1, 3, 2 ** 31, 65538],
    "n": [-1, -2 ** 15, 2 ** 15 - 1, 0],
    "d": [float("nan"), float("inf"), -float("inf"), 1e308],
    "b": [True, False, True, False],
    "s": NONCHARACTERS + [HUGE],
}


def methods(path):
    """(interface, method, in-signature) of everything the object serves."""
    xml = call(dest, path, "org.freedesktop.DBus.Introspectable", "Introspect")[0]
    info = Gio.DBusNodeInfo.new_for_xml(xml)
    return [(i.name, m.name, "".join(a.signature for a in m.in_args))
            for i in info.interfaces if i.name.startswith("org.a11y.atspi.") for m in i.methods]


def table():
    # A noncharacter is an error, not the end of the program, and the text stays.
    call(dest, field, "org.a11y.atspi.EditableText", "SetTextContents", "s", ("hello world",))
    until(lambda: text_of(field) == "hello world", "the field does not read 'hello world'")
    for bad in NONCHARACTERS:
        try:
            call(dest, field, "org.a11y.atspi.EditableText", "SetTextContents", "s", (bad,))
            fail("SetTextContents(%r) was not refused" % bad)
        except Refused:
            pass

    # The cases the bridge once got wrong, each with what it must answer now.
    editable = "org.a11y.atspi.EditableText"
    cases = [
        ("org.a11y.atspi.Component", "Contains", "iiu", (2 ** 31 - 1, 5, 2), (False,)),
        ("org.a11y.atspi.Component", "Contains", "iiu", (-2 ** 31, -2 ** 31, 1), (False,)),
        ("org.a11y.atspi.Component", "GetAccessibleAtPoint", "iiu", (2 ** 31 - 1, 5, 2),
         (("", "/org/a11y/atspi/null"),)),
        (editable, "InsertText", "isi", (-1, "x", 1), (False,)),
        (editable, "InsertText", "isi", (-2 ** 31, "x", -1), (False,)),
        (editable, "DeleteText", "ii", (-1, -1), (False,)),
        (editable, "CutText", "ii", (-5, 3), (False,)),
        (editable, "PasteText", "i", (-1,), (False,)),
    ]
    for iface, method, signature, args, expected in cases:
        answer = call(dest, field, iface, method, signature, args)
        if answer != expected:
            fail("%s%r answered %r, not %r" % (method, args, answer, expected))
    # An offset past 65535 is clamped to the text, not wrapped.
    call(dest, field, "org.a11y.atspi.Text", "SetCaretOffset", "i", (65538,))
    until(lambda: prop(dest, field, "org.a11y.atspi.Text", "CaretOffset") == 11,
          "the caret is at %r after SetCaretOffset(65538)" % prop(dest, field, "org.a11y.atspi.Text", "CaretOffset"))

    # Every method of every object, each argument from its type's hostile values, on
    # Page 3's objects too (its slider and spin button serve Value).
    call(dest, tabs[4], "org.a11y.atspi.Action", "DoAction", "i", (0,))
    everything = until(lambda: (lambda found: found if len(found) > len(objects) else None)(walk(root)),
                       "Page 3 brought no objects")
    answered = refused = 0
    for path in everything:
        for iface, method, signature in methods(path):
            if not signature:
                continue
            for k in range(4):
                args = []
                for t in signature:
                    values = HOSTILE[t]
                    # Huge strings only where text goes in; elsewhere they are just slow.
                    args.append(NONCHARACTERS[k % 3] if t == "s" and iface != editable else values[k])
                try:
                    call(dest, path, iface, method, signature, args)
                    answered += 1
                except Refused:
                    refused += 1
    for value in (float("nan"), float("inf")):
        for path in everything:
            if "org.a11y.atspi.Value" in call(dest, path, ACCESSIBLE, "GetInterfaces")[0]:
                try:
                    call(dest, path, "org.freedesktop.DBus.Properties", "Set", "ssv",
                         ("org.a11y.atspi.Value", "CurrentValue", GLib.Variant("d", value)))
                    fail("CurrentValue %r was not refused" % value)
                except Refused:
                    refused += 1

    # Objects that are not there: a window number nobody has, an item past the last, junk.
    ghosts = [root.replace("/root", "/999999"), tabs[0] + "99", tabs[0].rsplit("_", 1)[0] + "_99999999999",
              root + "/x", root.replace("/root", "/1_2_3"), root.replace("/root", "/0"),
              root.replace("/root", "/99999999999999999999")]
    for path in ghosts:
        for iface, method, signature in [(ACCESSIBLE, "GetRole", ""), (ACCESSIBLE, "GetChildAtIndex", "i"),
                                         ("org.a11y.atspi.Action", "DoAction", "i"),
                                         ("org.a11y.atspi.Text", "GetText", "ii"),
                                         (editable, "InsertText", "isi")]:
            try:
                answer = call(dest, path, iface, method, signature, [HOSTILE[t][0] for t in signature])
                fail("%s.%s on the missing %s was answered %r" % (iface, method, path, answer))
            except Refused:
                refused += 1

    if text_of(field) != "hello world":
        fail("the field holds %r after the hostile calls" % text_of(field))
    if children(root) == []:
        fail("the application lost its frame")
    print("%d objects: answered %d calls, refused %d" % (len(everything), answered, refused))


# ---------------------------------------------------------------- modal

def modal():
    # Page 3 fails to load: its first action opens a box, the rest find it up.
    for k in range(20000):
        send(dest, tabs[4 if k % 2 == 0 else 2], "org.a11y.atspi.Action", "DoAction", "i", (0,))
    bus.flush_sync(None)
    # Answered once everything sent before it has been.
    call(dest, root, ACCESSIBLE, "GetChildren", timeout=60000)
    alerts = [p for p in children(root) if role(p) == ROLE_ALERT]
    if len(alerts) != 1:
        fail("%d message boxes after the actions" % len(alerts))
    print("GONE " + " ".join(walk(alerts[0])))


def gone():
    for path in sys.argv[2:]:
        for iface, method, signature, args in [
                (ACCESSIBLE, "GetRole", "", ()), (ACCESSIBLE, "GetChildAtIndex", "i", (0,)),
                ("org.a11y.atspi.Component", "Contains", "iiu", (0, 0, 0)),
                ("org.a11y.atspi.Component", "GetExtents", "u", (0,)),
                ("org.a11y.atspi.Action", "DoAction", "i", (0,)),
                ("org.a11y.atspi.Text", "GetText", "ii", (0, -1)),
                ("org.a11y.atspi.EditableText", "InsertText", "isi", (0, "x", 1))]:
            try:
                answer = call(dest, path, iface, method, signature, args)
                fail("%s.%s on the destroyed %s was answered %r" % (iface, method, path, answer))
            except Refused:
                pass
    if any(role(p) == ROLE_ALERT for p in children(root)):
        fail("the message box is still listed")


# ---------------------------------------------------------------- flood

def flood():
    call(dest, field, "org.a11y.atspi.EditableText", "SetTextContents", "s", ("",))
    pid = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", "s", (dest,))[0]
    os.kill(pid, signal.SIGSTOP)
    for k in range(int(sys.argv[2])):
        send(dest, field, "org.a11y.atspi.EditableText", "InsertText", "isi", (0, "a", 1))
        send(dest, tabs[k % 5], "org.a11y.atspi.Action", "DoAction", "i", (0,))
    bus.flush_sync(None)
    os.kill(pid, signal.SIGCONT)
    print("FLOODED", flush=True)
    sent = time.monotonic()
    call(dest, root, ACCESSIBLE, "GetChildren", timeout=120000)
    text = text_of(field)
    if not text or set(text) != {"a"}:
        fail("the field holds %r after the flood" % text[:40])
    print("flood served %.1f s after the last call went; the field holds %d characters"
          % (time.monotonic() - sent, len(text)))


{"table": table, "modal": modal, "gone": gone, "flood": flood}[mode]()
print("OK")
