#!/usr/bin/python3
"""A screen reader's view of the running program, through the real AT-SPI client
library: checks the tree, an action, text, focus events and a value, and exits non-zero
with the reason on the first thing that is wrong.

Arguments: the program's X window for xdotool's typing, or "headless" or "keyboardless"
where xdotool has no keyboard to type on (the text is then set through EditableText);
the frame's expected screen rectangle as X,Y,CX,CY; and "box" to read the message box
that Page 3 opens instead (its dialog fails to load)."""
import subprocess
import sys

import pyatspi

from atspi_helpers import fail, find, pump, until

window = sys.argv[1]
headless = window in ("headless", "keyboardless")
expected_frame = tuple(int(v) for v in sys.argv[2].split(","))
box_mode = len(sys.argv) > 3 and sys.argv[3] == "box"
focus_events = []
inserted = []


def role(name):
    return lambda a: a.getRoleName() == name


def xdotool(*args):
    """Types while events keep arriving: the registry asks this process's keystroke
    listeners about each key while xdotool waits for the program to take it."""
    typing = subprocess.Popen(["xdotool", *args])
    while typing.poll() is None:
        pump(0.02)
    if typing.returncode != 0:
        fail("xdotool %r failed" % (args,))


def rect(extents):
    return (extents.x, extents.y, extents.width, extents.height)


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def read_message_box(app, book):
    """Page 3's dialog fails to load: the box that says so is read, its button takes the
    focus and is heard doing so, and pressing it dismisses the box."""
    page3 = book[4]
    page3.queryAction().doAction(0)
    alert = until(lambda: find(app, role("alert")), "no alert for the failed page")
    parts = [(child.getRoleName(), child.name) for child in alert]
    if len(parts) != 2 or parts[0][0] != "label" or parts[1] != ("push button", "OK"):
        fail("the alert's children are %r" % parts)
    message = parts[0][1]
    if "WinLoadDlg" not in message or alert.description != message:
        fail("the alert says %r, its description %r" % (message, alert.description))
    button = alert[1]
    until(lambda: button in focus_events, "no focus event for the box's button")
    if not button.getState().contains(pyatspi.STATE_FOCUSED):
        fail("the box's button is not focused")
    label_box, button_box = rect(alert[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)), \
        rect(button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    alert_box = rect(alert.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    if not (inside(label_box, alert_box) and inside(button_box, alert_box)) or label_box[1] >= button_box[1]:
        fail("text %r and button %r in the alert %r" % (label_box, button_box, alert_box))
    index = list(app).index(alert)
    removed = []
    pyatspi.Registry.registerEventListener(lambda e: removed.append((e.source, e.detail1)),
                                           "object:children-changed:remove")
    button.queryAction().doAction(0)
    until(lambda: find(app, role("alert")) is None, "the box is still there after pressing OK")
    until(lambda: (app, index) in removed, "the box's going was told as %r, not at index %d" % (removed, index))
    print("OK")
    sys.exit(0)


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
if box_mode:
    read_message_box(app, book)

# Screen pixels, y from the top.
extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
if (extents.x, extents.y, extents.width, extents.height) != expected_frame:
    fail("frame extents %r, expected %r" % ((extents.x, extents.y, extents.width, extents.height), expected_frame))
# Window coordinates start at the frame's corner, wherever the frame is.
in_window = rect(frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS))
if in_window != (0, 0, extents.width, extents.height):
    fail("frame extents %r in window coordinates" % (in_window,))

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

# Each character has its own cell, left to right in the field, and is found at its centre.
field_box = rect(field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
cells = [text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS) for i in range(5)]
for i, cell in enumerate(cells):
    if cell[2] <= 0 or not inside(cell, field_box) or (i and cell[0] < cells[i - 1][0] + cells[i - 1][2]):
        fail("character cells %r in the field %r" % (cells, field_box))
    centre = (cell[0] + cell[2] // 2, cell[1] + cell[3] // 2)
    if text.getOffsetAtPoint(centre[0], centre[1], pyatspi.DESKTOP_COORDS) != i:
        fail("offset %d at the centre of character %d" %
             (text.getOffsetAtPoint(centre[0], centre[1], pyatspi.DESKTOP_COORDS), i))
if text.getOffsetAtPoint(field_box[0] + field_box[2] - 2, cells[0][1] + 1, pyatspi.DESKTOP_COORDS) != -1:
    fail("an offset past the text's end")
whole = text.getRangeExtents(1, 4, pyatspi.DESKTOP_COORDS)
if (whole[0], whole[0] + whole[2]) != (cells[1][0], cells[3][0] + cells[3][2]):
    fail("range extents %r for the cells %r" % (whole, cells[1:4]))

# Keys reach the registry's keystroke listeners before the program, as Orca hears them,
# and a listener that consumes a key keeps it from the field.
if not headless:
    keys = []

    def on_key(event):
        keys.append((event.type, event.event_string))
        return False

    def consume_z(event):
        keys.append((event.type, event.event_string))
        return event.event_string == "z"

    kinds = (pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT)
    pyatspi.Registry.registerKeystrokeListener(on_key, kind=kinds)
    xdotool("type", "--window", window, "--delay", "20", "abc")
    xdotool("key", "--window", window, "--delay", "20", "BackSpace", "Left")
    until(lambda: len(keys) >= 10, "the listener heard %r" % keys)
    pressed = [name for kind, name in keys if kind == pyatspi.KEY_PRESSED_EVENT]
    released = [name for kind, name in keys if kind == pyatspi.KEY_RELEASED_EVENT]
    if pressed != ["a", "b", "c", "BackSpace", "Left"] or released != pressed:
        fail("the listener heard %r" % keys)
    until(lambda: text.getText(0, -1) == "helloab" and text.caretOffset == 6,
          "after the keys the field holds %r, caret %d" % (text.getText(0, -1), text.caretOffset))
    pyatspi.Registry.deregisterKeystrokeListener(on_key, kind=kinds)

    keys.clear()
    pyatspi.Registry.registerKeystrokeListener(consume_z, kind=kinds)
    xdotool("type", "--window", window, "--delay", "20", "zy")
    until(lambda: len(keys) >= 4, "the consuming listener heard %r" % keys)
    until(lambda: text.getText(0, -1) == "helloayb", "with z consumed the field holds %r" % text.getText(0, -1))
    pyatspi.Registry.deregisterKeystrokeListener(consume_z, kind=kinds)

# Each Tab moves the focus, and the screen reader hears of each move.
if not headless:
    focus_events.clear()
    for _ in range(3):
        xdotool("key", "--window", window, "Tab")
        pump(0.3)
    until(lambda: len(focus_events) >= 3, "%d focus events for 3 Tabs" % len(focus_events))
    if focus_events[0] == field or len(set(focus_events[:3])) != 3:
        fail("the Tabs did not move the focus on to three fields")

# On Page 2A every tab shows: each has its own place in the notebook, found at its centre.
book[2].queryAction().doAction(0)
until(lambda: book[2].getState().contains(pyatspi.STATE_SELECTED), "Page 2A is not selected after switch")
book_box = rect(book.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
tab_boxes = [rect(tab.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)) for tab in book]
if len(set(tab_boxes)) != 5 or not all(inside(t, book_box) and t[2] > 0 and t[3] > 0 for t in tab_boxes):
    fail("tab extents %r in the notebook %r" % (tab_boxes, book_box))
if not inside(book_box, rect(extents)):
    fail("the notebook %r lies outside the frame %r" % (book_box, rect(extents)))
for tab, box in zip(book, tab_boxes):
    hit = frame.queryComponent().getAccessibleAtPoint(box[0] + box[2] // 2, box[1] + box[3] // 2,
                                                      pyatspi.DESKTOP_COORDS)
    if hit != tab:
        fail("at the centre of %s lies %r" % (tab.name, hit and hit.name))

# The group box holds its radio buttons, which are members of one group.
group = until(lambda: find(book[2], lambda a: a.getRoleName() == "panel" and a.name == "Group"),
              "no group panel on Page 2A")
radios = [child for child in group]
if [(r.getRoleName(), r.name) for r in radios] != [("radio button", "Choice Number %d" % i) for i in (1, 2, 3)]:
    fail("the group holds %r" % [(r.getRoleName(), r.name) for r in radios])
if any(r.parent != group for r in radios):
    fail("a radio button does not name the group as its parent")
members = [t for rel in radios[0].getRelationSet() if rel.getRelationType() == pyatspi.RELATION_MEMBER_OF
           for t in [rel.getTarget(i) for i in range(rel.getNTargets())]]
if members != radios:
    fail("Choice Number 1 is a member of %r" % [m.name for m in members])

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
