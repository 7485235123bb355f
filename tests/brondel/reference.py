"""A plain-Python reader of the brondel output file, on the patterns that the parser classes keep
as attributes: what the kit's scanners must give for any text."""

import io
import math
import shlex

import numpy as np
import pandas as pd

import tarnel.external.brondel as br

P = br.OutputFileParser
V19 = br._ParserV19
T17 = br._PreliminaryTensionParserV17
B17 = br._PreliminaryBearingParserV17
VER19 = br._VerificationParserV19


def convert(column):
    try:
        return pd.to_numeric(column)
    except (ValueError, TypeError):
        return column


def frame(rows, columns, as_pandas):
    longest = max(map(len, rows), default=0)
    padded = [row + [None] * (longest - len(row)) for row in rows]
    df = pd.DataFrame(padded, columns=columns).apply(convert)
    return df if as_pandas else df.to_dict()


def parse_tables(string, as_pandas=True, cls=V19):
    result = {}
    for m in cls._DATAFRAME_PATTERN.finditer(string):
        rows = [shlex.split(line, posix=False) for line in m["data"].splitlines()]
        result[m["name"]] = frame(rows, m["columns"].splitlines(), as_pandas)
    return result


def dispatch(text, cls=P):
    """The class name OutputFileParser(text) gives, or raises its ParsingError."""
    v = cls._VERSION_PATTERN.search(text)
    if not v:
        raise br.ParsingError("Could not extract version number ([VERSION EXTERNALS]) from the "
                              "output file.")
    m = cls._MODEL_PATTERN.search(text)
    if not m:
        raise br.ParsingError("Could not extract model-type ([MODEL]) from the output file.")
    c = cls._CALCULATION_TYPE_PATTERN.search(text)
    if not c:
        raise br.ParsingError("Could not extract calculation-type ([CALCULATIONTYPE]) from the "
                              "output file.")
    major = v["version"].split(".")[0]
    model, main = m["model_type"], c["main_calculation_type"]
    names = {"17": "V17", "19": "V19"}
    if major in names:
        if main == "1":
            return "_VerificationParser" + names[major]
        if model == "0":
            return "_PreliminaryBearingParser" + names[major]
        if model == "1":
            return "_PreliminaryTensionParser" + names[major]
    raise br.ParsingError(f"Parser for model type '{model}: {m['model_type_name']}' is not (yet) "
                          f"implemented for version {major}.")


def dump(text, cls=P):
    m = cls._OUTPUT_PATTERN.search(text)
    if not m:
        raise br.ParsingError("Could not extract output ([DUMPFILE OUTPUT]) from the output file.")
    return m["data"]


def kit_dispatch(text):
    return type(br.OutputFileParser(io.StringIO(text))).__name__


def ref_dispatch(text):
    name = dispatch(text)
    if name == "_VerificationParserV17":
        raise br.ParsingError("Parser for calculation type 'Verification' is not (yet) "
                              "implemented for version v17.")
    if name == "_PreliminaryBearingParserV19":
        raise br.ParsingError("Parser for model type 'Bearing Piles', calculation type "
                              "'Preliminary Design' is not (yet)implemented for version v19.")
    dump(text)
    return name


def tension_parameters(raw, cls=T17):
    m = cls._CALCULATION_PARAMETERS_PATTERN.search(raw)
    if not m:
        raise br.ParsingError("Could not extract calculation parameters ([CALCULATION PARAMETERS "
                              "TENSION PILES]) from the output file.")
    result = {}
    for line in m["data"].splitlines():
        value, name = line.split(" : ")
        result[name] = float(value)
    return result


def verification_parameters(raw, cls=VER19):
    m = cls._CALCULATION_PARAMETERS_PATTERN.search(raw)
    if not m:
        raise br.ParsingError("Could not extract calculation parameters ([CALCULATION PARAMETERS "
                              "BEARING PILES EC 7]) from the output file.")
    result = {}
    for k, line in enumerate(_five(m["data"].splitlines())):
        key, value = line.split(" = ")
        result[key] = float(value) if k < 4 else value == "1"
    return result


def bearing_parameters(raw, cls=B17):
    m = cls._CALCULATION_PARAMETERS_PATTERN.search(raw)
    if not m:
        raise br.ParsingError("Could not extract calculation parameters ([CALCULATION PARAMETERS "
                              "BEARING PILES EC 7 ]) from the output file.")
    a, b, c, d, e = m["data"].splitlines()
    return {"Ksi3Used": float(a), "Ksi4Used": float(b), "GammaBUsed": float(c),
            "GammaSUsed": float(d), "IsKsi3Used": e == "1"}


def _five(lines):
    a, b, c, d, e = lines
    return [a, b, c, d, e]


def tension_results(raw, as_pandas=True, results_pattern=None, cls=T17):
    pattern = cls._RESULTS_PATTERN if results_pattern is None else results_pattern
    result = {"pile_groups": [], "data": {}}
    text = cls._CALCULATION_PARAMETERS_PATTERN.sub("", raw)
    for block in pattern.finditer(text):
        tables = {}
        for m in cls._DATA_PATTERN.finditer(block["data"]):
            piles = [int(line) for line in m["piles"].splitlines()]
            n = int(m["pile_group"])
            if not 1 <= n <= 10000:
                raise br.ParsingError(f"Pile group number {n} is out of range (1-10000)")
            groups = result["pile_groups"]
            groups.extend([] for _ in range(n - len(groups)))
            groups[n - 1] = piles
            rows = [line.split() for line in m["frame"].splitlines()]
            table = frame(rows, m["columns"].split(), as_pandas)
            place = tables if m["cpt_name"] is None else tables.setdefault(m["cpt_name"], {})
            place.setdefault(m["pile_type"], []).append(table)
        if tables:
            result["data"][block["name"]] = tables
    return result


def outcome(fn, *args):
    """What `fn(*args)` gives: ("ok", value) or ("error", type, message)."""
    try:
        return ("ok", fn(*args))
    except Exception as error:  # noqa: BLE001 - the failure itself is compared
        return ("error", type(error), str(error))


def assert_same(a, b, path="value"):
    """Equality of results that hold DataFrames, dicts, lists and floats (NaN equal to NaN, the
    sign of zero compared)."""
    if isinstance(a, pd.DataFrame) or isinstance(b, pd.DataFrame):
        assert type(a) is type(b), path
        pd.testing.assert_frame_equal(a, b, check_exact=True, obj=path)
        for name in range(a.shape[1]):
            x, y = a.iloc[:, name], b.iloc[:, name]
            if x.dtype.kind == "f":
                assert list(np.signbit(x)) == list(np.signbit(y)), f"{path} column {name}"
    elif isinstance(a, dict):
        assert type(b) is dict and list(a) == list(b), f"{path}: {list(a)} != {list(b)}"
        for key in a:
            assert_same(a[key], b[key], f"{path}[{key!r}]")
    elif isinstance(a, (list, tuple)):
        assert type(a) is type(b) and len(a) == len(b), f"{path}: {a!r} != {b!r}"
        for k, (x, y) in enumerate(zip(a, b)):
            assert_same(x, y, f"{path}[{k}]")
    elif isinstance(a, float) and math.isnan(a):
        assert isinstance(b, float) and math.isnan(b), path
    elif isinstance(a, float):
        assert type(a) is type(b) and a == b and math.copysign(1, a) == math.copysign(1, b), (
            f"{path}: {a!r} != {b!r}")
    else:
        assert type(a) is type(b) and a == b, f"{path}: {a!r} != {b!r}"


def assert_same_outcome(kit, ref):
    assert kit[0] == ref[0], (kit, ref)
    if kit[0] == "ok":
        assert_same(kit[1], ref[1])
    else:
        assert kit[1:] == ref[1:]

