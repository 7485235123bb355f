"""Three operations at growing sizes against plain Python yardsticks: the validation of a
multi-select value (half of n options chosen) through `Parametrization._create_valid_params`,
n named creations of kestrum load cases, sections and load combinations (every other one
unnamed), and n nodal supports relative to their member, one on each of n beams, once with the
beams made first and once with each beam followed by its support (the kit's time there includes
making the nodes, lines and beams).

Each yardstick does the operation's bookkeeping with a dict or a set (the first option of each
value, the held names, the member at each node) and must give the kit's result. The growth per
10x in size is printed against the goal of at most 15x.

Run with the package installed:  python bench/scale_forms_kestrum_bench.py [largest size]
(100,000 by default: the select values, the named creations and the nodal supports each at
1,000, 10,000 and 100,000 up to the largest size).
"""

import math
import sys
import time
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import tarnel.external.kestrum as ks  # noqa: E402
import tarnel.parametrization as form  # noqa: E402
from tarnel.core import _OrderedClass  # noqa: E402
from timing import best  # noqa: E402

POINTS = ((0, 0, 0), (1, 0, 0), (0, 0, 1))
ULS = ks.LoadCombination.Type.ULS


# --- multi-select validation --------------------------------------------------------------------

def select_case(n):
    values = [f"o{i}" for i in range(n // 2)] + list(range(n - n // 2))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        field = form.MultiSelectField("Pick", values)
    cls = _OrderedClass("Bench", (form.Parametrization,), {"pick": field})
    return cls(), {"pick": values[::2]}


def select_yardstick(parametrization, params):
    first = {}
    for option in parametrization.pick._options:
        first.setdefault(option._value, option)
    for item in params["pick"]:
        option = first.get(item)
        if option is None:
            raise ValueError(f"OptionField value {item} is not a valid option")
        if not option._is_visible(params):
            raise ValueError(f"OptionField value {item} is not a visible option")
    return {"pick": list(params["pick"])}


def select_times(n):
    parametrization, params = select_case(n)
    assert parametrization._create_valid_params(params) == select_yardstick(parametrization, params)
    return (best(lambda: parametrization._create_valid_params(params), 3),
            best(lambda: select_yardstick(parametrization, params), 3))


# --- named creations ----------------------------------------------------------------------------

CREATIONS = {
    "load_cases.create": (ks.LoadCaseInterface, lambda i, name: i.create(name=name)),
    "sections.create": (ks.SectionInterface, lambda i, name: i.create(*POINTS, name=name)),
    "load_combinations.create": (ks.LoadCombinationInterface,
                                 lambda i, name: i.create(ULS, {}, name=name)),
}


def given_names(n):
    return [f"c{i}" if i % 2 else None for i in range(n)]


def names_kit(kind, names):
    make, create = CREATIONS[kind]
    interface = make()
    for name in names:
        create(interface, name)
    return [h.name for h in interface]


def names_yardstick(names):
    held, order = set(), []
    for name in names:
        chosen = name if name else str(len(order) + 1)
        if chosen in held:
            raise ValueError(chosen)
        held.add(chosen)
        order.append(chosen)
    return order


def names_times(kind, n):
    names = given_names(n)
    assert names_kit(kind, names) == names_yardstick(names)
    repeat = 3 if n <= 10_000 else 1
    return best(lambda: names_kit(kind, names), repeat), best(lambda: names_yardstick(names), 3)


# --- nodal supports -----------------------------------------------------------------------------

def beams(n):
    model = ks.Model()
    mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = model.cross_sections.create_rectangular(0.3, 0.5)
    starts = []
    for i in range(n):
        a, b = model.nodes.create(i, 0, 0), model.nodes.create(i, 1, 0)
        model.lines.define_as_beam(model.lines.create(a, b), mat, css)
        starts.append(a)
    return model, starts


def supports_kit(model, starts):
    create = model.node_supports.create_relative_to_member
    return [create(node, stiffness_z=1.0) for node in starts]


def supports_yardstick(model, starts):
    at = {}
    for member in model.lines._members.values():
        for end in (member._line._node1, member._line._node2):
            at.setdefault(id(end), []).append(member)
    found = []
    for node in starts:
        members = at.get(id(node), [])
        if len(members) != 1:
            raise ValueError("not on one member")
        found.append(members[0])
    return found


def supports_times(n):
    model, starts = beams(n)
    members = supports_yardstick(model, starts)
    assert [model.node_supports._find_node_member(node) for node in starts] == members
    repeat = 3 if n <= 10_000 else 1

    def kit_run():
        fresh, nodes = beams(n)
        return best(lambda: supports_kit(fresh, nodes), 1)

    return min(kit_run() for _ in range(repeat)), best(lambda: supports_yardstick(model, starts), 3)


def in_turn_kit(n):
    """A beam, then a support at its start, n times."""
    model = ks.Model()
    mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = model.cross_sections.create_rectangular(0.3, 0.5)
    define, create = model.lines.define_as_beam, model.node_supports.create_relative_to_member
    found = []
    start = time.perf_counter()
    for i in range(n):
        a, b = model.nodes.create(i, 0, 0), model.nodes.create(i, 1, 0)
        define(model.lines.create(a, b), mat, css)
        create(a, stiffness_z=1.0)
        found.append(model.node_supports._objects[-1].id)
    return time.perf_counter() - start, found, model


def in_turn_yardstick(model):
    """The same bookkeeping in plain Python: the ends counted as each member is added."""
    at, found = {}, []
    start = time.perf_counter()
    for member in model.lines._members.values():
        for end in (member._line._node1, member._line._node2):
            at.setdefault(id(end), []).append(member)
        if len(at[id(member._line._node1)]) != 1:
            raise ValueError("not on one member")
        found.append(len(found) + 1)
    return time.perf_counter() - start, found


def in_turn_times(n):
    repeat = 3 if n <= 10_000 else 1
    kit = []
    for _ in range(repeat):
        took, found, model = in_turn_kit(n)
        kit.append(took)
    took, expected = in_turn_yardstick(model)
    assert found == expected
    return min(kit), took


# --- the table ----------------------------------------------------------------------------------

def report(title, sizes, times):
    rows = {}
    for n in sizes:
        rows[n] = times(n)
        kit, yardstick = rows[n]
        print(f"{title + f' {n:,}':40s} kit {kit * 1e3:10.1f} ms   yardstick {yardstick * 1e3:8.1f} ms")
    for a, b in zip(sizes, sizes[1:]):
        growth = rows[b][0] / rows[a][0]
        per_ten = growth ** (1 / math.log10(b / a))
        print(f"{title + f' growth {a:,} to {b:,}':40s} {growth:6.1f}x  ({per_ten:.1f}x per 10x; "
              "goal: at most 15x)")


def main():
    largest = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    sizes = [n for n in (1_000, 10_000, 100_000) if n <= largest]
    report("multi-select validation", sizes, select_times)
    for kind in CREATIONS:
        report(kind, sizes, lambda n, kind=kind: names_times(kind, n))
    report("node_supports.create_relative_to_member", sizes, supports_times)
    report("beams and their supports in turn", sizes, in_turn_times)


if __name__ == "__main__":
    main()
