"""How much of the generated examples and big inputs a run takes. TARNEL_TEST_SCALE (1 by
default) divides them: the sanitizer run, where every call is several times slower, sets 4 and
covers the same cases with fewer examples and smaller inputs."""

import os

DIVISOR = max(int(os.environ.get("TARNEL_TEST_SCALE", "1")), 1)


def examples(count):
    """A property test's number of examples at this run's scale."""
    return max(count // DIVISOR, 1)


# The sanitizer run (TARNEL_SANITIZE set) checks the kit's memory: the plain Python references of
# the differential tests, which it runs many times slower, take only the smaller inputs there,
# and the checks that read no build or measure memory in use are left to the plain runs.
SANITIZED = bool(os.environ.get("TARNEL_SANITIZE"))

# The sanitizer run's leak check (TARNEL_LEAK_CHECK=1): LeakSanitizer reports what the calls leave
# unreachable at exit, so the memory loops, whose growth the other runs measure, repeat each call
# a few times only.
LEAK_CHECK = os.environ.get("TARNEL_LEAK_CHECK") == "1"


def rounds(count):
    """How often a memory loop repeats its call: `count`, or a few times in the leak check."""
    return min(count, 10) if LEAK_CHECK else count


def _routes():
    import sys

    import tarnel._bindtest as bt

    on = bt.layout_routes()["switch"]
    return on, on or sys.version_info >= (3, 12)


# Whether the kit's caches of classes and module namespaces can tell that nothing changed: the
# class and dict stamps, which 3.11 has only through the layout routes. Without them the indexed
# searches that rely on those caches make way for the plain ones, whose growth is quadratic.
# IN_PLACE: whether the layout routes read records' attributes in place, which the index of the
# nodal supports' members needs.
IN_PLACE, STAMPED = _routes()


def collector_off(run):
    """`run` with the garbage collector off while it runs: for growth tests of models whose
    collection passes, over every object the model holds, are the interpreter's, not the kit's."""
    import gc

    def without(argument):
        was = gc.isenabled()
        gc.disable()
        try:
            return run(argument)
        finally:
            if was:
                gc.enable()

    return without
