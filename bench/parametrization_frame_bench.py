"""The dotted-key helpers and the attribute store against a straightforward pure-Python twin.

The parameter set is laid out as a form of 20 tabs x 5 sections x 10 fields (paths
"tab_i.section_j.field_k", 1,000 leaves). Timed: 100,000 reads (nested hits, flat-key fallbacks
and misses raising _ParamNotFoundError), 100,000 replacing writes, 100,000 writes adding keys into
fresh sets, and 100,000 child reads through the _AttrGroup store of a section; the three kinds of
read are also timed on their own.

    .venv-3.11/bin/python bench/parametrization_frame_bench.py
"""

import sys
from copy import deepcopy
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import tarnel.parametrization as form  # noqa: E402
from parametrization_fields_twin import _AttrGroup as RefAttrGroup  # noqa: E402
from parametrization_fields_twin import _add_key_recursive as ref_add_key_recursive  # noqa: E402
from parametrization_fields_twin import _get_key_recursive as ref_get_key_recursive  # noqa: E402
from parametrization_fields_twin import _set_key_recursive as ref_set_key_recursive  # noqa: E402
from tarnel.errors import _ParamNotFoundError  # noqa: E402
from timing import compare  # noqa: E402

CALLS = 100_000

# The pure-Python twin is the field benchmark's (parametrization_fields_twin.py).

# --- the workload -------------------------------------------------------------------------------

PATHS = [f"tab_{i}.section_{j}.field_{k}" for i in range(20) for j in range(5) for k in range(10)]


def parameter_set():
    params = {}
    for n, path in enumerate(PATHS):
        ref_add_key_recursive(params, path, n)
    for i in range(20):
        params[f"flat_{i}.section.field"] = i
    return params


PARAMS = parameter_set()
# Of every ten reads: eight nested hits, one flat-key fallback, one miss.
READ_KEYS = [PATHS[(n * 7) % len(PATHS)] if n % 10 < 8 else
             (f"flat_{n % 20}.section.field" if n % 10 == 8 else f"tab_{n % 20}.section_9.field_0")
             for n in range(CALLS)]
WRITE_KEYS = [PATHS[(n * 13) % len(PATHS)] for n in range(CALLS)]
ADD_KEYS = [PATHS[(n * 17) % len(PATHS)] for n in range(CALLS)]


# The three kinds of read on their own, 100,000 each.
HIT_KEYS = [PATHS[(n * 7) % len(PATHS)] for n in range(CALLS)]
FLAT_KEYS = [f"flat_{n % 20}.section.field" for n in range(CALLS)]
MISS_KEYS = [f"tab_{n % 20}.section_9.field_0" for n in range(CALLS)]


def reads(get, keys=READ_KEYS):
    def run():
        params = PARAMS
        for key in keys:
            try:
                get(params, key)
            except _ParamNotFoundError:
                pass

    return run


def writes(set_key):
    def run():
        params = PARAMS
        for n, key in enumerate(WRITE_KEYS):
            set_key(params, key, n)

    return run


def additions(add):
    def run():
        fresh = {}
        for n, key in enumerate(ADD_KEYS):
            if n % 1000 == 0:
                fresh = {}
            add(fresh, key, n)

    return run


def store_reads(group):
    for k in range(10):
        setattr(group, f"field_{k}", k)
    names = [f"field_{n % 10}" for n in range(CALLS)]

    def run():
        for name in names:
            getattr(group, name)

    return run


def outcome(get, params, key):
    try:
        return get(params, key)
    except _ParamNotFoundError as error:
        return ("missing", error.args, error._key)


def check():
    """Both sides give the same results on the workload before either is timed."""
    kit_reads = [outcome(form._get_key_recursive, PARAMS, key) for key in READ_KEYS[:2000]]
    assert kit_reads == [outcome(ref_get_key_recursive, PARAMS, key) for key in READ_KEYS[:2000]]
    kit_set, ref_set = deepcopy(PARAMS), deepcopy(PARAMS)
    for n, key in enumerate(WRITE_KEYS[:2000]):
        assert form._set_key_recursive(kit_set, key, -n) is ref_set_key_recursive(ref_set, key, -n)
    assert kit_set == ref_set
    kit_add, ref_add = {}, {}
    for n, key in enumerate(ADD_KEYS[:2000]):
        assert form._add_key_recursive(kit_add, key, n) is kit_add
        ref_add_key_recursive(ref_add, key, n)
    assert kit_add == ref_add
    kit_group, ref_group = form.Section("s"), RefAttrGroup()
    for group in (kit_group, ref_group):
        for k in range(10):
            setattr(group, f"field_{k}", k)
    assert [getattr(kit_group, f"field_{k}") for k in range(10)] == [
        getattr(ref_group, f"field_{k}") for k in range(10)]


def main():
    check()
    compare("100,000 _get_key_recursive reads", reads(form._get_key_recursive),
            reads(ref_get_key_recursive), goal=5)
    for kind, keys in (("nested hits", HIT_KEYS), ("flat-key fallbacks", FLAT_KEYS),
                       ("misses", MISS_KEYS)):
        compare(f"  of which 100,000 {kind} alone", reads(form._get_key_recursive, keys),
                reads(ref_get_key_recursive, keys))
    compare("100,000 _set_key_recursive writes", writes(form._set_key_recursive),
            writes(ref_set_key_recursive), goal=5)
    compare("100,000 _add_key_recursive writes into fresh sets",
            additions(form._add_key_recursive), additions(ref_add_key_recursive), goal=5)
    compare("100,000 child reads through the _AttrGroup store", store_reads(form.Section("s")),
            store_reads(RefAttrGroup()), goal=5)


if __name__ == "__main__":
    main()
