"""The own cells' direct routes through the Excel job content and the fill body give what the cells'
own serialisers give, in every state of a cell, its class and the list."""

import gc
import io

import pytest

from tarnel.errors import SpreadsheetError
from tarnel.external import spreadsheet as ss
from tarnel.external.excel import Excel, Macro
from tarnel.external.spreadsheet import (
    DirectInputCell,
    DirectOutputCell,
    NamedInputCell,
    NamedOutputCell,
    SpreadsheetCalculationInput,
)
from tests.interpreter import UNHASHABLE_TUPLE_ELEMENT


class StubAPI:
    def _upload_temporary_file(self, stream, file_name="", view_type=None):
        return "download"

    def _generate_temporary_file_urls(self, file_name="", view_type=None):
        return "upload", {}, "result"


@pytest.fixture
def fill(monkeypatch):
    monkeypatch.setattr(ss, "API", StubAPI)
    return lambda cells: ss._create_fill_spreadsheet_request_body(io.BytesIO(b"book"), cells)


def content(excel, old=False):
    return excel._generate_job_content(old)._serialize()


def job_lists(named=(), direct=(), macros=(), named_out=(), direct_out=(), old=False):
    c = content(Excel(io.BytesIO(), list(named), list(direct), list(macros), list(named_out),
                      list(direct_out)), old)
    return c["input"]["named_cells"], c["input"]["direct_cells"], c["macros"], \
        c["output"]["named_cells"], c["output"]["direct_cells"]


def expected_lists(named=(), direct=(), macros=(), named_out=(), direct_out=(), old=False):
    return ([c.serialize(convert_value_to_str=old) for c in named],
            [c.serialize(convert_value_to_str=old) for c in direct],
            [m.serialize() for m in macros], [c.serialize() for c in named_out],
            [c.serialize() for c in direct_out])


def same(got, expected):
    assert got == expected
    assert [[list(d) for d in part] for part in got] == [[list(d) for d in part] for part in expected]


def many(n):
    return dict(named=[NamedInputCell(f"n{i}", i / 4) for i in range(n)],
                direct=[DirectInputCell("S", f"C{i % 7}", i, i) for i in range(n)],
                macros=[Macro(f"m{i}") for i in range(n)],
                named_out=[NamedOutputCell(f"o{i}") for i in range(n)],
                direct_out=[DirectOutputCell("S", "A", i) for i in range(n)])


@pytest.mark.parametrize("old", [False, True])
@pytest.mark.parametrize(
    "change",
    [
        "none",
        "dict made",  # vars() gives the instance a __dict__ of its own
        "reassigned",
        "extra attribute",
        "deleted",
    ],
)
def test_job_content_matches_the_serialisers_in_every_cell_state(change, old):
    cells = many(40)
    for group in cells.values():
        for k, obj in enumerate(group):
            if k % 3:
                continue
            if change == "dict made":
                vars(obj)
            elif change == "reassigned":
                for attr in ("name", "value", "row", "command"):
                    if hasattr(obj, attr):
                        setattr(obj, attr, [k])
            elif change == "extra attribute":
                obj.extra = k
    if change == "deleted":
        del cells["direct"][5].column
        with pytest.raises(AttributeError):
            job_lists(**cells, old=old)
        return
    same(job_lists(**cells, old=old), expected_lists(**cells, old=old))


def test_class_attributes_of_the_read_names_are_respected(monkeypatch):
    cells = many(10)
    monkeypatch.setattr(DirectInputCell, "row", property(lambda self: -1), raising=False)
    monkeypatch.setattr(NamedOutputCell, "name", property(lambda self: "from the class"),
                        raising=False)
    got = job_lists(**cells)
    assert got[1][0]["row"] == -1 and got[3][0]["name"] == "from the class"
    same(got, expected_lists(**cells))


def test_plain_class_values_of_the_read_names_yield_to_the_instances(monkeypatch):
    cells = many(10)
    monkeypatch.setattr(DirectInputCell, "row", -1, raising=False)
    monkeypatch.setattr(NamedOutputCell, "name", "from the class", raising=False)
    got = job_lists(**cells)
    assert got[1][0]["row"] != -1 and got[3][0]["name"] != "from the class"
    same(got, expected_lists(**cells))


def test_a_class_changed_during_the_walk_is_seen_by_the_later_cells():
    class Patching(DirectInputCell):
        def serialize(self, convert_value_to_str=False):
            DirectInputCell.column = property(lambda cell: "patched")
            return super().serialize(convert_value_to_str)

    cells = [DirectInputCell("S", "A", i, i) for i in range(20)]
    cells[10] = Patching("S", "A", 10, 10)
    try:
        got = job_lists(direct=cells)[1]
        assert [d["column"] for d in got] == ["A"] * 10 + ["patched"] * 10
    finally:
        del DirectInputCell.column


@pytest.mark.parametrize("grow", [True, False])
def test_lists_changed_by_a_serialiser_during_the_walk(grow):
    cells = [NamedInputCell(f"n{i}", i) for i in range(30)]

    class Changing(NamedInputCell):
        def serialize(self, convert_value_to_str=False):
            if grow:
                cells.append(NamedInputCell("late", 1))
            else:
                del cells[-5:]
            return super().serialize(convert_value_to_str)

    cells[3] = Changing("c", 0)
    got = content(Excel(io.BytesIO(), cells))["input"]["named_cells"]
    assert [d["name"] for d in got] == [c.name for c in cells]
    assert len(got) == (31 if grow else 25)


def test_dicts_are_tracked_by_the_collector_as_built_ones_are():
    values = [1, "t", 2.5, None, (1, 2), (1, []), [1], {"a": 1}]
    named, direct = job_lists(named=[NamedInputCell("n", v) for v in values],
                              direct=[DirectInputCell("S", "A", 1, v) for v in values])[:2]
    expected = [gc.is_tracked({"name": "n", "value": v}) for v in values]
    assert [gc.is_tracked(d) for d in named] == expected == [gc.is_tracked(d) for d in direct]
    # Interpreters before 3.14 leave a dict of atomic values untracked; later ones track all.
    assert expected[:4] == [gc.is_tracked({"a": 1})] * 4 and expected[-3:] == [True] * 3


def test_iterables_other_than_lists_and_subclasses_keep_their_own_serialisers():
    class Out(DirectOutputCell):
        def serialize(self):
            return {"sub": True}

    cells = many(5)
    cells["direct_out"] = tuple(cells["direct_out"]) + (Out("S", "B", 1),)
    got = content(Excel(io.BytesIO(), iter(cells["named"]), direct_output_cells=cells["direct_out"]))
    assert got["input"]["named_cells"] == [c.serialize() for c in cells["named"]]
    assert got["output"]["direct_cells"][-1] == {"sub": True}


# --- the fill body ---


def test_fill_body_matches_the_serialisers(fill):
    cells = [DirectInputCell("S", f"C{i % 5}", i // 5, i) for i in range(3000)]
    cells += [NamedInputCell(f"n{i}", i) for i in range(200)]
    cells += [SpreadsheetCalculationInput(f"c{i}", [i]) for i in range(200)]
    vars(cells[7])
    body = fill(cells)
    direct = [c.serialize() for c in cells[:3000]]
    assert body["direct_cells"] == direct and [list(d) for d in body["direct_cells"]] == [list(d) for d in direct]
    named = {}
    for c in cells[3000:]:
        named.update(c.serialize_for_fill_spreadsheet())
    assert body["named_cells"] == named and list(body["named_cells"]) == list(named)
    assert gc.is_tracked(body["named_cells"]["c1"])
    assert gc.is_tracked(body["named_cells"]["n1"]) == gc.is_tracked({"value": 1})


class Row(int):
    def __repr__(self):
        return f"Row({int(self)})"


class Sheet:
    """A sheet name equal to its text, as a set sees it."""

    def __init__(self, text):
        self.text = text

    def __eq__(self, other):
        return self.text == (other.text if isinstance(other, Sheet) else other)

    def __hash__(self):
        return hash(self.text)

    def __repr__(self):
        return f"Sheet({self.text!r})"


def direct_cells(container, addresses):
    cells = []
    for sheet, row, column in addresses:
        cell = DirectInputCell("S", column, row, 0)
        cell.sheet_name = sheet  # the constructor takes text only
        cells.append(cell)
    return container(cells)


@pytest.mark.parametrize(
    "addresses, duplicate",
    [
        ([("S", 3, "B"), ("S", 3.0, "B")], "('S', 3.0, 'B')"),
        ([("S", True, "B"), ("S", 1, "B")], "('S', 1, 'B')"),
        ([("S", 3, "B"), ("S", 4, "B"), ("S", Row(3), "B")], "('S', Row(3), 'B')"),
        ([("S", Row(3), "B"), ("S", 4, "B"), ("S", 3, "B")], "('S', 3, 'B')"),
        ([("S", 1, "A"), (Sheet("S"), 2, "A"), ("S", 2, "A")], "('S', 2, 'A')"),
        ([(Sheet("S"), 1, "A"), ("S", 1, "A")], "('S', 1, 'A')"),
        ([("S", None, "A"), ("S", None, "A")], "('S', None, 'A')"),
        ([("S", 1, "A"), ("S", 1, "a"), ("s", 1, "A"), (None, 1, "A")], None),
        ([("S", i, "A") for i in range(5000)] + [("S", 4321.0, "A")], "('S', 4321.0, 'A')"),
        ([("S", i, "A") for i in range(5000)] + [(Sheet("S"), 17, "A")], "(Sheet('S'), 17, 'A')"),
    ],
)
@pytest.mark.parametrize("container", [list, tuple])
def test_fill_body_duplicate_addresses_as_a_set_of_tuples_finds_them(fill, container, addresses,
                                                                     duplicate):
    cells = direct_cells(container, addresses)
    if duplicate is None:
        assert len(fill(cells)["direct_cells"]) == len(cells)
        return
    with pytest.raises(SpreadsheetError) as info:
        fill(cells)
    assert str(info.value) == "There are two equal direct cell addresses for address: " + duplicate


def test_fill_body_unhashable_address_part(fill):
    with pytest.raises(TypeError) as info:
        fill(direct_cells(list, [("S", 1, "A"), ("S", [1], "A")]))
    assert str(info.value) == UNHASHABLE_TUPLE_ELEMENT


@pytest.mark.parametrize(
    "cells, name",
    [
        ([NamedInputCell(None, 1), SpreadsheetCalculationInput(None, 2)], "None"),
        ([NamedInputCell("n", 1), type("Sub", (NamedInputCell,), {})("n", 2)], "n"),
        ([type("Sub", (NamedInputCell,), {})("n", 1), NamedInputCell("n", 2)], "n"),
    ],
)
def test_fill_body_duplicate_names_across_routes(fill, cells, name):
    with pytest.raises(SpreadsheetError) as info:
        fill(cells)
    assert str(info.value) == "There are two equal named cells for name: " + name
