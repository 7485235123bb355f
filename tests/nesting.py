"""Deep nestings tried near the end of the interpreter's recursion room: the reprs of nested lists
take most of it first, so that the limit is near without deep documents (whose indented text would
grow with the square of their depth)."""

import functools
import json


def lists(depth, bottom):
    for _ in range(depth):
        bottom = [bottom]
    return bottom


def _refused(depth):
    try:
        json.dumps(lists(depth, 0))
    except RecursionError:
        return True
    return False


@functools.cache
def room():
    """The depth of lists that the standard writer refuses, called from a test's body."""
    return _least_refused()


def _least_refused():
    high = 16
    while not _refused(high):
        high *= 2
    low = high // 2
    while low < high:
        middle = (low + high) // 2
        if _refused(middle):
            high = middle
        else:
            low = middle + 1
    return low


class _Beneath:
    """Calls `run` from its repr, at the bottom of the reprs of the lists around it, each of which
    holds a recursion level."""

    def __init__(self, run):
        self.run = run

    def __repr__(self):
        self.result = self.run()
        return ""


def beneath(levels, run):
    """run() from the bottom of the reprs of `levels` nested lists."""
    bottom = _Beneath(run)
    repr(lists(levels, bottom))
    return bottom.result
