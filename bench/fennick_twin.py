"""Straightforward pure-Python readers of the fennick result XML on the standard element tree:
`SectionResult` (the eight getters and `extremes`), `RcsOutputFileParser` (an iterparse loop
that clears each section when the next is requested) and `OutputFileParser` (the whole document).
A missing internal-force element of a fatigue result matches no shear check; a check type's
`Stress` element without text gives None.

The benchmark compares them with the kit's compiled readers; tests use them as oracles."""

import math
import xml.etree.ElementTree as ET

from tarnel.errors import ParsingError

SHEAR = ("Ved", "Vrd", "Vrdc", "Vrdmax", "Vrdr", "Vrds", "CheckValue")
TORSION = ("Ted", "Trdc", "Trdmax", "Trds", "Trd", "CheckValue")
INTERACTION = ("Ned", "Medy", "Medz", "Ved", "Ted", "CheckValue", "CheckValueShearAndTorsion",
               "CheckValueShearTorsionAndBending")
CRACK = ("N", "My", "Mz", "W", "Wlim", "CheckValue")
FORCES = ("N", "Qy", "Qz", "Mx", "My", "Mz")
STRESS_TYPES = ("Check_7_2_2_Concrete_fck", "Check_7_2_3_Concrete_fck", "Check_7_2_5_Tendons_fpk",
                "Check_7_2_5_ReinforcementBars_fyk", "Check_5_10_3_2_Tendons",
                "Check_5_10_2_1_1_Tendons")
BASE = "ConcreteCheckResultBase"


def _present(e):
    return e is not None and len(e) > 0


def _values(e, keys):
    out = {k: float(e.find(k).text) for k in keys}
    out["Result"] = e.find("Result").text
    return out


def _forces(e):
    return {c.tag: float(c.text) for c in e} if _present(e) else None


def _check(kind, base=True):
    return f'.//*[ResultType="{kind}"]/CheckResults' + (f"/{BASE}" if base else "")


class SectionResult:
    def __init__(self, id_, element):
        self._id = id_
        self._element = element

    @property
    def id_(self):
        return self._id

    def _walk(self, path, build):
        out = []
        results = self._element.find("ExtremeResults")
        if not _present(results):
            return out
        for extreme in results:
            r = extreme.find(path)
            out.append(build(r) if _present(r) else None)
        return out

    def capacity(self):
        return self._walk(_check("Capacity"), lambda r: {
            "Fu": _forces(r.find("Fu")), "Fu1": _forces(r.find("Fu1")),
            "Fu2": _forces(r.find("Fu2")), "CheckValue": float(r.find("CheckValue").text),
            "Result": r.find("Result").text})

    def shear(self):
        return self._walk(_check("Shear"), lambda r: _values(r, SHEAR))

    def torsion(self):
        return self._walk(_check("Torsion"), lambda r: _values(r, TORSION))

    def interaction(self):
        return self._walk(_check("Interaction"), lambda r: _values(r, INTERACTION))

    def crack_width(self):
        def build(r):
            s = r.find(f'{BASE}[Check="CrackWidthShort"]')
            l = r.find(f'{BASE}[Check="CrackWidthLong"]')
            entry = {"short": {k: float(s.find(k).text) for k in CRACK} if _present(s) else None,
                     "long": {k: float(l.find(k).text) for k in CRACK} if _present(l) else None}
            if entry["short"] is not None:
                entry["short"]["Result"] = s.find("Result").text
            if entry["long"] is not None:
                entry["long"]["Result"] = l.find("Result").text
            return entry

        return self._walk(_check("CrackWidth", False), build)

    def detailing(self):
        def build(r):
            lo, sh = r.find("CheckValueLongReinf"), r.find("CheckValueShearReinf")
            return {"longitudinal": float(lo.text) if lo is not None else None,
                    "shear": float(sh.text) if sh is not None else None,
                    "CheckValue": float(r.find("CheckValue").text),
                    "CheckValueLongReinf": float(lo.text) if lo is not None else None,
                    "CheckValueShearReinf": float(sh.text) if sh is not None else None,
                    "Result": r.find("Result").text}

        return self._walk(_check("Detailing"), build)

    def stress_limitation(self):
        def term_map(elements):
            out = {}
            for e in elements:
                t, s = e.find("TypeCheck"), e.find("Stress")
                if t is None or s is None:
                    continue
                v = float(s.text or "nan")
                out[t.text] = None if math.isnan(v) else v
            return out or None

        def build(r):
            entry = {"short": term_map(r.findall(f'{BASE}[Check="StressLimitationShort"]')),
                     "long": term_map(r.findall(f'{BASE}[Check="StressLimitationLong"]'))}
            for kind in STRESS_TYPES:
                entry[kind] = None
                for e in r.findall(f'{BASE}[TypeCheck="{kind}"]'):
                    check = e.find("Check").text
                    if check == "StressLimitationShort":
                        term = "short"
                    elif check == "StressLimitationLong":
                        term = "long"
                    else:
                        raise NotImplementedError
                    if entry[kind] is None:
                        entry[kind] = {}
                    text = e.find("Stress").text
                    entry[kind][term] = {
                        "Stress": None if text is None or text.lower() == "nan" else float(text),
                        "CheckValue": float(e.find("CheckValue").text),
                        "Result": e.find("Result").text}
            return entry

        return self._walk(_check("StressLimitation", False), build)

    def fatigue(self):
        def matches(v, f):
            if f is None:
                return False
            return all(v.findtext(f".//{k}") == f.findtext(k) for k in FORCES)

        def build(r):
            entry = {"fatigue": {}, "shear": {}}
            high = r.find(f'{BASE}[Check="Fatigue"]/InternalForceMax')
            low = r.find(f'{BASE}[Check="Fatigue"]/InternalForceMin')
            entry["fatigue"] = {
                "CheckValue": float(r.find(f'{BASE}[Check="Fatigue"]/CheckValue').text),
                "DecisionMethod": r.find(f'{BASE}[Check="Fatigue"]/DecissionMethod').text,
                "Result": r.find(f'{BASE}[Check="Fatigue"]/Result').text}
            for v in r.findall(f'{BASE}[Check="Shear"]'):
                if matches(v, high):
                    entry["shear"]["max"] = _values(v, SHEAR)
                if matches(v, low):
                    entry["shear"]["min"] = _values(v, SHEAR)
            return entry

        return self._walk(_check("Fatigue", False), build)

    def extremes(self):
        lists = [self.capacity(), self.shear(), self.torsion(), self.interaction(),
                 self.crack_width(), self.detailing(), self.stress_limitation(), self.fatigue()]
        keys = ("capacity", "shear", "torsion", "interaction", "crack_width", "detailing",
                "stress_limitation", "fatigue")
        return [dict(zip(keys, row)) for row in zip(*lists)]


class RcsOutputFileParser:
    SectionResult = SectionResult

    def __init__(self, xml_file):
        self._pos = xml_file.tell()
        self._file = xml_file

    def section_results(self):
        self._file.seek(0)
        for _, element in ET.iterparse(self._file):
            if element.tag == "SectionConcreteCheckResult":
                yield self.SectionResult(int(element.find("SectionId").text), element)
                element.clear()
        self._reset_file()

    def section_result(self, id_):
        for section in self.section_results():
            if section.id_ == id_:
                self._reset_file()
                return section
        raise ParsingError(f"section with id '{id_}' is not available in the result file.")

    def _reset_file(self):
        self._file.seek(self._pos)


class OutputFileParser:
    def __init__(self, xml_file):
        try:
            self._root = ET.fromstring(xml_file.getvalue())
        except ET.ParseError as error:
            raise ParsingError("Provided 'xml_file' is not a valid XML file.") from error

    @property
    def section_ids(self):
        return [int(s.find("SectionId").text) for s in self._root.findall("SectionConcreteCheckResult")]

    def raw_results(self):
        return self._element_to_dict(self._root)

    @classmethod
    def _element_to_dict(cls, e):
        children = [cls._element_to_dict(c) for c in e]
        return {e.tag: children if children else e.text}

    def _section_element(self, section_id):
        for s in self._root.findall("SectionConcreteCheckResult"):
            if int(s.find("SectionId").text) == section_id:
                return s
        raise ParsingError(f"section with id 'section_id = {section_id}' is not available in "
                           "the result file.")

    def _result(self, section_id, getter):
        return getattr(SectionResult(section_id, self._section_element(section_id)), getter)()

    def capacity_results(self, section_id):
        return self._result(section_id, "capacity")

    def shear_results(self, section_id):
        return self._result(section_id, "shear")

    def crack_width_results(self, section_id):
        return self._result(section_id, "crack_width")

    def detailing_results(self, section_id):
        return self._result(section_id, "detailing")

    def stress_limitation_results(self, section_id):
        return self._result(section_id, "stress_limitation")

    def fatigue_results(self, section_id):
        return self._result(section_id, "fatigue")
