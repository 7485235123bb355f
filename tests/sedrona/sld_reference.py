"""A plain-Python reader of ".sld" texts with the parser's own patterns: what the kit's parser
must give, result for result and failure for failure."""

import re

from tarnel.errors import ParsingError

LB = r"(?:\r\n|\n|\r)"
PATTERNS = [
    ("_FILE_NAME_PATTERN", r"FILENAME\s+: (?P<path>.*)" + LB, 0),
    ("_RESULTS_PATTERN", r"\[Results\]" + LB + r"(?P<results>.*?)" + LB + r"\[End of Results\]",
     re.DOTALL),
    ("_VERTICAL_PATTERN",
     r"\[Vertical\]" + LB + r"(?P<results>.*?)" + LB + r"\[End of Vertical\]", re.DOTALL),
    ("_COORDINATE_PATTERN", r"(?P<coordinate>.*?)\s+=\s+ (?P<axes>[X|Z])\sco-ordinate", 0),
    ("_TIME_SETTLEMENT_PER_LOAD_PATTERN",
     r"\[Time-Settlement per Load\]" + LB
     + r"\s*(?P<time_step_count>\d+)\s+=\s+Time\sstep\scount\s*" + LB
     + r"\s*(?P<load_step_count>\d+)\s+=\s+Load\sstep\scount\s*" + LB + r"(?P<data>.*?)" + LB
     + r"\[End of Time-Settlement per Load\]", re.DOTALL),
    ("_DEPTHS_PATTERN", r"\[Depths\]" + LB + r"(?P<data>.*?)" + LB + r"\[End of Depths\]" + LB,
     re.DOTALL),
    ("_LEAKAGES_PATTERN",
     r"\[Leakages\]" + LB + r"(?P<data>.*?)" + LB + r"\[End of Leakages\]" + LB, re.DOTALL),
    ("_DRAINED_LAYERS_PATTERN",
     r"\[Drained Layers\]" + LB + r"(?P<data>.*?)" + LB + r"\[End of Drained Layers\]" + LB,
     re.DOTALL),
    ("_STRESSES_PATTERN",
     r"\[Stresses\]" + LB + r"\[Column Indication\]" + LB + r"(?P<headers>.*?)" + LB
     + r"\[End of Column Indication\]" + LB + r"\[Stress Data\]" + LB
     + r"\s*[0-9]+\s+=\s+Depth step count" + LB + r"(?P<data>.*?)" + LB
     + r"\[End of Stress Data\]" + LB + r"\[End of Stresses\]", re.DOTALL),
    ("_TIME_DEPENDENT_DATA_PATTERN",
     r"\[Time-dependent Data\]" + LB + r"\[Column Indication\]" + LB + r"(?P<headers>.*?)" + LB
     + r"\[End of Column Indication\]" + LB + r"(?P<data>.*?)" + LB
     + r"\[End of Time dependent Data\]", re.DOTALL),
    ("_VERTICAL_DATA_AT_TIME",
     r"\[Vertical Data at Time\]" + LB + r"\s*(?P<time>\d+\.\d+)\s+=\s+Time\sin\sdays" + LB
     + r"(?P<data>.*?)" + LB + r"\[End of Vertical Data at Time\]", re.DOTALL),
    ("_RESIDUAL_SETTLEMENTS_PATTERN",
     r"\[RESIDUAL SETTLEMENTS\]" + LB + r"\[Column Indication\]" + LB + r"(?P<headers>.*?)" + LB
     + r"\[End of Column Indication\]" + LB + r"\[DATA COUNT\]" + LB + r".*?" + LB
     + r"\[END OF DATA COUNT\]" + LB + r"\[RESIDUAL SETTLEMENT DATA\]" + LB + r"(?P<data>.*?)"
     + LB + r"\[END OF RESIDUAL SETTLEMENT DATA\]", re.DOTALL),
]
P = {name: re.compile(text, flags) for name, text, flags in PATTERNS}


class Own:
    """The parser's own patterns as class attributes; a subclass of a parser class is read the
    same way, with the patterns it gives."""


for _name, _pattern in P.items():
    setattr(Own, _name, _pattern)


def parse_results(text, cls=Own):
    match = cls._RESULTS_PATTERN.search(text)
    if match:
        return match.group(0)
    match = cls._FILE_NAME_PATTERN.search(text)
    name = match.group("path").split("\\")[-1] if match else "sld-file"
    raise ParsingError(name + " contains no [Results]")


def columns(headers, rows):
    result = {}
    for i, header in enumerate(headers):
        result[header] = [float(row.split()[i]) for row in rows]
    return result


def numbers(match):
    return [float(line) for line in match.group("data").splitlines()[1:]] if match else []


def parse_vertical(vertical, cls=Own):
    coordinates = {}
    for match in cls._COORDINATE_PATTERN.finditer(vertical):
        coordinates[match.group("axes").lower()] = float(match.group("coordinate"))
    depths = cls._DEPTHS_PATTERN.search(vertical)
    leakages = cls._LEAKAGES_PATTERN.search(vertical)
    drained = cls._DRAINED_LAYERS_PATTERN.search(vertical)
    match = cls._STRESSES_PATTERN.search(vertical)
    headers = match.group("headers").splitlines() if match else []
    rows = match.group("data").splitlines() if match else []
    stresses = columns(headers, rows)
    settlement = {}
    match = cls._TIME_SETTLEMENT_PER_LOAD_PATTERN.search(vertical)
    if match:
        load_steps = int(match.group("load_step_count"))
        time_steps = int(match.group("time_step_count"))
        data = [[float(x) for x in line.split()] for line in match.group("data").splitlines()]
        cols = list(zip(*data))
        settlement = {"load_step_count": load_steps, "time_step_count": time_steps,
                      "time": list(cols[0])}
        for k in range(1, len(cols)):
            settlement[f"load_{k}"] = list(cols[k])
    match = cls._TIME_DEPENDENT_DATA_PATTERN.search(vertical)
    headers = match.group("headers").splitlines() if match else []
    data = match.group("data") if match else ""
    vertical_data = {}
    for block in cls._VERTICAL_DATA_AT_TIME.finditer(data):
        time = float(block.group("time"))
        vertical_data[time] = {}
        vertical_data[time] = columns(headers, block.group("data").splitlines())
    return {"coordinates": coordinates, "depths": numbers(depths),
            "leakages": numbers(leakages), "drained_layers": numbers(drained),
            "stresses": stresses, "time_settlement_per_load": settlement,
            "vertical_data": vertical_data}


def parse_verticals(results, cls=Own):
    return {n: parse_vertical(m.group(0), cls)
            for n, m in enumerate(cls._VERTICAL_PATTERN.finditer(results), 1)}


def parse_residual(results, cls=Own):
    match = cls._RESIDUAL_SETTLEMENTS_PATTERN.search(results)
    headers = match.group("headers").splitlines()[1:] if match else []
    rows = match.group("data").splitlines() if match else []
    result = {}
    for row in rows:
        fields = row.split()
        vertical = result.setdefault(int(fields[0]), {})
        for i, header in enumerate(headers, 1):
            vertical.setdefault(header, []).append(float(fields[i]))
    return result
