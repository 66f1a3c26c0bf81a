#!/usr/bin/python3
"""What a screen reader hears for each thing done to the running program, through the
real AT-SPI client library: each change a user can see is told once, and nothing that
did not change is told. Exits non-zero with the reason on the first count that is wrong."""

import pyatspi

from atspi_helpers import fail, find, pump, until

heard = []


def named(role, name):
    return lambda a: a.getRoleName() == role and a.name == name


def on_event(event):
    heard.append((event.type, event.source, event.detail1))


pyatspi.Registry.registerEventListener(on_event, "object")

desktop = pyatspi.Registry.getDesktop(0)
app = until(lambda: next((a for a in desktop if a is not None and a.name == "folvex"), None),
            "the application is not listed")
book = until(lambda: find(app, lambda a: a.getRoleName() == "page tab list"), "no page tab list")
page1, page2a, page2b, page3 = book[0], book[2], book[3], book[4]


def switch(tab):
    return lambda: tab.queryAction().doAction(0)


def page_control(tab, role, name=None):
    return lambda: until(lambda: find(tab, lambda a: a.getRoleName() == role and (name is None or a.name == name)),
                         "no %s %r on %s" % (role, name, tab.name))


def count(kind, source=None, detail1=None):
    return sum(1 for t, s, d in heard
               if t == kind and (source is None or s == source()) and (detail1 is None or d == detail1))


def spin():
    return page_control(page2b, "spin button")()


def flag():
    return page_control(page2b, "check box", "Flag Number 1")()


def value_set():
    return until(lambda: find(page3, lambda a: a.getRoleName() == "list" and a.childCount == 16),
                 "no value set of 16 cells on Page 3")


def set_spin():
    spin().queryValue().currentValue = 3


def click_flag():
    flag().queryAction().doAction(0)


def select_cell(index):
    return lambda: value_set().querySelection().selectChild(index)


# Each row: what is done, then (event, source, detail1, how many times it must be heard).
rows = [
    ("turn to Page 2A", switch(page2a),
     [("object:selection-changed", lambda: book, None, 1),
      ("object:state-changed:selected", lambda: page2a, 1, 1),
      ("object:state-changed:selected", lambda: page1, 0, 1),
      ("object:children-changed:add", lambda: page2a, None, 1)]),
    ("turn back to Page 1", switch(page1),
     [("object:selection-changed", lambda: book, None, 1),
      ("object:children-changed:add", lambda: page1, None, 0)]),
    ("turn to Page 2A again", switch(page2a),
     [("object:selection-changed", lambda: book, None, 1),
      ("object:state-changed:selected", lambda: page2a, 1, 1),
      ("object:children-changed:add", None, None, 0)]),
    ("turn to Page 2B", switch(page2b),
     [("object:selection-changed", lambda: book, None, 1),
      ("object:children-changed:add", lambda: page2b, None, 1)]),
    ("set a spin button to 3", set_spin,
     [("object:property-change:accessible-value", spin, None, 1)]),
    ("check Flag Number 1", click_flag,
     [("object:state-changed:checked", flag, 1, 1),
      ("object:state-changed:enabled", None, None, 0),
      ("object:state-changed:sensitive", None, None, 0)]),
    ("turn to Page 3", switch(page3),
     [("object:selection-changed", lambda: book, None, 1)]),
    ("select a colour", select_cell(5),
     [("object:selection-changed", value_set, None, 1),
      ("object:state-changed:selected", lambda: value_set()[5], 1, 1),
      ("object:active-descendant-changed", value_set, None, 1)]),
    ("select another colour", select_cell(6),
     [("object:selection-changed", value_set, None, 1),
      ("object:state-changed:selected", lambda: value_set()[5], 0, 1),
      ("object:state-changed:selected", lambda: value_set()[6], 1, 1)]),
]

for what, action, expected in rows:
    pump(0.3)
    heard.clear()
    action()
    pump(1.0)
    for kind, source, detail1, times in expected:
        got = count(kind, source, detail1)
        if got != times:
            fail("%s: %s (detail1 %r) heard %d times, not %d; all heard: %r" %
                 (what, kind, detail1, got, times, [(t, s.name if s else None, d) for t, s, d in heard]))

print("OK")
