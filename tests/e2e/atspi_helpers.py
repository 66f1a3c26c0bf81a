"""What the AT-SPI clients of the end-to-end tests share: waiting for events through
GLib's main context, and finding an accessible in the tree."""
import sys
import time

from gi.repository import GLib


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
