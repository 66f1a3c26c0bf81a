#!/usr/bin/python3
"""A screen reader's view of the running program, through the real AT-SPI client
library: checks the tree, an action, text, focus events and a value, and exits non-zero
with the reason on the first thing that is wrong.

Arguments: the program's X window for xdotool's typing, or "headless" where there is no
keyboard (the text is then set through EditableText); and the frame's expected screen
rectangle as X,Y,CX,CY."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

window = sys.argv[1]
headless = window == "headless"
expected_frame = tuple(int(v) for v in sys.argv[2].split(","))
focus_events = []
inserted = []


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def pump(seconds):
    """Lets events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def until(check, why, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        pump(0.05)
    fail(why)


def find(node, predicate):
    if predicate(node):
        return node
    for child in node:
        if child is not None:
            found = find(child, predicate)
            if found:
                return found
    return None


def role(name):
    return lambda a: a.getRoleName() == name


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def on_focus(event):
    if event.detail1 == 1:
        focus_events.append(event.source)


def on_insert(event):
    inserted.append(event.any_data)


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")

desktop = pyatspi.Registry.getDesktop(0)
app = until(lambda: next((a for a in desktop if a is not None and a.name == "folvex"), None),
            "the application is not listed")
frame = find(app, role("frame"))
if not frame or frame.name != "Notebook Control Sample Program":
    fail("no frame named after the program's title")
book = find(frame, role("page tab list"))
if not book:
    fail("no page tab list")
tabs = [tab.name for tab in book]
if tabs != ["Page 1", "Page 2", "Page 2A", "Page 2B", "Page 3"]:
    fail("page tabs are %r" % tabs)
if [r.getRoleName() for r in book] != ["page tab"] * 5:
    fail("the page tab list holds other roles")
if [tab.description for tab in book] != ["Page 1", "Page 2", "Page 2A", "Page 2B", "Page 3"]:
    fail("page tab descriptions are %r" % [tab.description for tab in book])

# Screen pixels, y from the top.
extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
if (extents.x, extents.y, extents.width, extents.height) != expected_frame:
    fail("frame extents %r, expected %r" % ((extents.x, extents.y, extents.width, extents.height), expected_frame))

# The fields of the page on top, each named by and labelled by its label.
page1 = book[0]
field = find(page1, lambda a: a.getRoleName() == "text" and a.getState().contains(pyatspi.STATE_SINGLE_LINE))
if not field:
    fail("no entry field on Page 1")
labels = [t for r in field.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
          for t in [r.getTarget(i) for i in range(r.getNTargets())]]
if [l.name for l in labels] != ["Enter info:"] or labels[0].getRoleName() != "label":
    fail("the entry field's label is %r" % [l.name for l in labels])
if field.name != "Enter info:":
    fail("the entry field is named %r" % field.name)
if not field.getState().contains(pyatspi.STATE_EDITABLE):
    fail("the entry field is not editable")

# Text typed into the focused entry field reads back through Text, and is heard.
until(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), "the entry field does not have the focus")
if headless:
    field.queryEditableText().setTextContents("hello")
else:
    xdotool("type", "--window", window, "--delay", "20", "hello")
text = field.queryText()
until(lambda: text.getText(0, -1) == "hello", "typed text reads back as %r" % text.getText(0, -1))
if text.characterCount != 5 or text.caretOffset != 5:
    fail("count %d, caret %d after typing" % (text.characterCount, text.caretOffset))
until(lambda: "".join(inserted) == "hello", "heard insertions %r" % inserted)

# Each Tab moves the focus, and the screen reader hears of each move.
if not headless:
    focus_events.clear()
    for _ in range(3):
        xdotool("key", "--window", window, "Tab")
        pump(0.3)
    until(lambda: len(focus_events) >= 3, "%d focus events for 3 Tabs" % len(focus_events))
    if focus_events[0] == field or len(set(focus_events[:3])) != 3:
        fail("the Tabs did not move the focus on to three fields")

# "switch" on Page 3 turns the notebook there.
page3 = book[4]
action = page3.queryAction()
names = [action.getName(i) for i in range(action.nActions)]
if "switch" not in names:
    fail("Page 3's actions are %r" % names)
action.doAction(names.index("switch"))
until(lambda: page3.getState().contains(pyatspi.STATE_SELECTED), "Page 3 is not selected after switch")
if book[0].getState().contains(pyatspi.STATE_SELECTED):
    fail("Page 1 is still selected")
if book.querySelection().getSelectedChild(0) != page3:
    fail("the page tab list's selection is not Page 3")

# The slider's value reads and sets through Value.
slider = until(lambda: find(page3, role("slider")), "no slider on Page 3")
value = slider.queryValue()
if (value.minimumValue, value.maximumValue) != (0.0, 99.0):
    fail("slider range %r" % ((value.minimumValue, value.maximumValue),))
value.currentValue = 42
until(lambda: value.currentValue == 42.0, "the slider's value is %r after setting 42" % value.currentValue)

print("OK")
