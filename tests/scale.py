"""How much of the generated examples and big inputs a run takes. TARNEL_TEST_SCALE (1 by
default) divides them: the sanitizer run, where every call is several times slower, sets 4 and
covers the same cases with fewer examples and smaller inputs."""

import os

DIVISOR = max(int(os.environ.get("TARNEL_TEST_SCALE", "1")), 1)


def examples(count):
    """A property test's number of examples at this run's scale."""
    return max(count // DIVISOR, 1)
