"""The result readers against straightforward readers on the standard element tree, and the
streaming reader's passes."""

import copy
import io
import os
import sys
import xml.etree.ElementTree as ET

import pytest
from hypothesis import given, settings, strategies as st

import tarnel.external.fennick.fennick as ff
from devplatform import fennick
from tarnel.errors import ParsingError

from tests.iterparse import iterparse
from tests.scale import examples

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
import fennick_twin as twin  # noqa: E402

GETTERS = ("capacity", "shear", "torsion", "interaction", "crack_width", "detailing",
           "stress_limitation", "fatigue", "extremes")


def outcome(call):
    try:
        return ("ok", call())
    except Exception as error:  # noqa: BLE001
        return ("error", type(error))


def same_outcomes(element, section_id=1):
    kit = ff.RcsOutputFileParser.SectionResult(section_id, element)
    ref = twin.SectionResult(section_id, element)
    for name in GETTERS:
        a, b = outcome(getattr(kit, name)), outcome(getattr(ref, name))
        assert repr(a) == repr(b), name


def test_generated_document():
    data = fennick.result_xml([(1, 3), (2, 1), (5, 2)])
    root = ET.fromstring(data)
    for element in root:
        same_outcomes(element)
    kit = ff.RcsOutputFileParser(io.BytesIO(data))
    ref = twin.RcsOutputFileParser(io.BytesIO(data))
    kit_sections = [(s.id_, s.extremes()) for s in kit.section_results()]
    assert repr(kit_sections) == repr([(s.id_, s.extremes()) for s in ref.section_results()])
    assert [len(e) for _, e in kit_sections] == [3, 1, 2]
    whole, whole_ref = ff.OutputFileParser(io.BytesIO(data)), twin.OutputFileParser(io.BytesIO(data))
    assert whole.section_ids == [1, 2, 5]
    for method in ("capacity_results", "shear_results", "crack_width_results",
                   "detailing_results", "stress_limitation_results", "fatigue_results"):
        assert repr(getattr(whole, method)(5)) == repr(getattr(whole_ref, method)(5))
    assert whole.raw_results() == whole_ref.raw_results()


# Random sections: checks of the eight kinds with values that may be missing, empty or odd.
texts = st.sampled_from(["1", " 2.5 ", "nan", "NaN", " nan", "x", "", None, "-3e2", "inf"])
value_names = st.sampled_from(["Ved", "Vrd", "Vrdc", "Vrdmax", "Vrdr", "Vrds", "CheckValue",
                               "Result", "Ted", "Trd", "Trdc", "Trdmax", "Trds", "N", "Qy", "Qz",
                               "Mx", "My", "Mz", "W", "Wlim", "Ned", "Medy", "Medz",
                               "CheckValueLongReinf", "CheckValueShearReinf", "Stress",
                               "DecissionMethod", "CheckValueShearAndTorsion",
                               "CheckValueShearTorsionAndBending"])
kinds = st.sampled_from(["Capacity", "Shear", "Torsion", "Interaction", "CrackWidth", "Detailing",
                         "StressLimitation", "Fatigue", " Shear"])
checks = st.sampled_from(["CrackWidthShort", "CrackWidthLong", "StressLimitationShort",
                          "StressLimitationLong", "Fatigue", "Shear", "Other"])
stress_types = st.sampled_from(list(twin.STRESS_TYPES) + ["Unknown"])


@st.composite
def leaf(draw, name):
    e = ET.Element(name)
    e.text = draw(texts)
    return e


@st.composite
def base_element(draw):
    e = ET.Element(draw(st.sampled_from(["ConcreteCheckResultBase", "Other"])))
    if draw(st.booleans()):
        ET.SubElement(e, "Check").text = draw(checks)
    if draw(st.booleans()):
        ET.SubElement(e, "TypeCheck").text = draw(stress_types)
    for name in draw(st.lists(value_names, max_size=12)):
        e.append(draw(leaf(name)))
    for name in draw(st.lists(st.sampled_from(["Fu", "Fu1", "InternalForceMax",
                                               "InternalForceMin", "Forces"]), max_size=3)):
        force = ET.SubElement(e, name)
        for key in draw(st.lists(st.sampled_from(twin.FORCES), max_size=6)):
            force.append(draw(leaf(key)))
    return e


@st.composite
def section(draw):
    root = ET.Element("SectionConcreteCheckResult")
    ET.SubElement(root, "SectionId").text = "1"
    if draw(st.booleans()):
        results = ET.SubElement(root, "ExtremeResults")
        for _ in range(draw(st.integers(0, 3))):
            extreme = ET.SubElement(results, "Extreme")
            for _ in range(draw(st.integers(0, 3))):
                holder = ET.SubElement(extreme, "Check")
                ET.SubElement(holder, "ResultType").text = draw(kinds)
                if draw(st.booleans()):
                    cr = ET.SubElement(holder, "CheckResults")
                    for _ in range(draw(st.integers(0, 3))):
                        cr.append(draw(base_element()))
    return root


@given(section())
def test_getters_differential(element):
    same_outcomes(element)
    data = ET.tostring(element)
    kit = [s.extremes() for s in outcome_pass(ff.RcsOutputFileParser(io.BytesIO(data)))]
    ref = [s.extremes() for s in outcome_pass(twin.RcsOutputFileParser(io.BytesIO(data)))]
    assert repr(kit) == repr(ref)


def outcome_pass(parser):
    out = []
    try:
        for s in parser.section_results():
            try:
                s.extremes()
            except Exception:  # noqa: BLE001
                continue
            out.append(s)
            break
    except Exception:  # noqa: BLE001
        pass
    return out


@pytest.mark.parametrize("xml", [
    '<a><SectionConcreteCheckResult x="1"><!--c-->t<?pi x?>u<SectionId>1</SectionId>tail'
    '<b xmlns="urn:x" y="2">in<!--c--><c/>after</b></SectionConcreteCheckResult>end</a>',
    '<SectionConcreteCheckResult xmlns:p="urn:p"><SectionId> 3 </SectionId><p:v p:w="1">'
    '&amp;&#65;<![CDATA[<x>]]></p:v></SectionConcreteCheckResult>',
])
def test_sections_are_built_as_the_standard_reader_builds_them(xml):
    data = xml.encode()
    expected = [ET.tostring(e) for _, e in ET.iterparse(io.BytesIO(data))
                if e.tag == "SectionConcreteCheckResult"]
    got = []
    for s in ff.RcsOutputFileParser(io.BytesIO(data)).section_results():
        assert type(s._element) is ET.Element
        got.append(ET.tostring(s._element))
    assert got == expected


# Random documents: sections nested in each other and in other elements, with texts, tails,
# comments, instructions and namespaces, past iterparse's 16 KiB pieces, some of them cut short.
SECTION = "SectionConcreteCheckResult"
TEXTS = st.sampled_from(["", "", "x", " y ", "&amp;", "<!--c-->", "a<!--c-->b", "<?p i?>",
                         "<![CDATA[<z>]]>"])
ATTRIBUTES = st.sampled_from([(), (("k", "v"),), (("p:k", "w"), ("x", "&lt;"))])
LEAVES = st.sampled_from(["<e/>", "t", "<p:e k='1'/>", "<SectionId>7</SectionId>"])


def element(tag, attributes, text, children, tail):
    attrs = "".join(f' {k}="{v}"' for k, v in attributes)
    return f"<{tag}{attrs}>{text}{''.join(children)}</{tag}>{tail}"


def nodes(inner):
    plain = st.builds(element, st.sampled_from(["a", "p:b", "c"]), ATTRIBUTES, TEXTS,
                      st.lists(inner, max_size=3), TEXTS)
    section = st.builds(
        lambda attrs, text, id_, children, tail: element(
            SECTION, attrs, text, [f"<SectionId>{id_}</SectionId>", *children], tail),
        ATTRIBUTES, TEXTS, st.integers(0, 9), st.lists(inner, max_size=3), TEXTS)
    return st.one_of(plain, section, section)


TREES = st.recursive(LEAVES, nodes, max_leaves=12)


@st.composite
def section_documents(draw):
    parts = draw(st.lists(st.one_of(TREES, TREES, st.integers(0, 4500).map(lambda n: "<f/>" * n)),
                          max_size=5))
    data = f'<r xmlns:p="urn:p">{"".join(parts)}</r>'.encode()
    if draw(st.integers(0, 3)) == 0:
        data = data[:draw(st.integers(0, len(data)))]
    return data


def iterparse_sections(data):
    """Each section as iterparse's tree holds it at its end event, emptied before the next."""
    out = []
    try:
        for _, e in ET.iterparse(io.BytesIO(data)):
            if e.tag == SECTION:
                out.append((int(e.find("SectionId").text), ET.tostring(e)))
                e.clear()
    except ET.ParseError as error:
        return out, str(error)
    return out, None


def streamed_sections(data):
    out = []
    try:
        for s in ff.RcsOutputFileParser(io.BytesIO(data)).section_results():
            out.append((s.id_, ET.tostring(s._element)))
    except ET.ParseError as error:
        return out, str(error)
    return out, None


@given(section_documents())
def test_generated_sections_as_iterparse(data):
    assert streamed_sections(data) == iterparse_sections(data)


PIECE = 16 * 1024  # iterparse's read size
LONG_TOKENS = st.tuples(st.sampled_from(['<e k="{}"/>', "<!--{}-->"]), st.integers(0, 32)).map(
    lambda p: p[0].format("v" * (PIECE + 1 + p[1] * PIECE // 16)))


@st.composite
def texts_past_long_tokens(draw):
    """A document of sections among fillers and tokens longer than a piece, as text, with a lone
    surrogate (what a file read with errors="surrogateescape" holds for a byte it cannot decode)
    between two parts past a long token."""
    fillers = st.integers(0, 32).map(lambda k: "<f/>" * (k * 500))
    parts = draw(st.lists(st.one_of(TREES, TREES, LONG_TOKENS, fillers), max_size=5))
    long = draw(st.integers(0, len(parts)))
    parts.insert(long, draw(LONG_TOKENS))
    parts.insert(draw(st.integers(long + 1, len(parts))), "\udc80")
    return f'<r xmlns:p="urn:p">{"".join(parts)}</r>'


def sections_until_failure(sections):
    """Each section, with its tail and those of the sections in it dropped: after a long token the
    kit reads as one piece what iterparse reads as several, so a section that ends in an earlier
    one of them has its tail placed before it is handed out and emptied, where iterparse places
    it after."""
    out = []
    try:
        for id_, element in sections:
            element = copy.deepcopy(element)
            for section in element.iter(SECTION):
                section.tail = None
            out.append((id_, ET.tostring(element)))
    except Exception as error:  # every failure is compared
        return out, repr(error)
    return out, None


def iterparse_sections_of(text):
    def sections():
        for _, e in iterparse(io.StringIO(text)):
            if e.tag == SECTION:
                yield int(e.find("SectionId").text), e
                e.clear()

    return sections_until_failure(sections())


def streamed_sections_of(text):
    parser = ff.RcsOutputFileParser(io.StringIO(text))
    return sections_until_failure((s.id_, s._element) for s in parser.section_results())


@settings(max_examples=examples(100))
@given(texts_past_long_tokens())
def test_generated_texts_past_long_tokens_as_iterparse(text):
    assert streamed_sections_of(text) == iterparse_sections_of(text)


def test_pass_positions_and_emptying():
    data = fennick.result_xml([(1, 1), (2, 1)])
    stream = io.BytesIO(b"x" * 100 + data)
    stream.seek(100)
    parser = ff.RcsOutputFileParser(io.BytesIO(data))
    stream = parser._file
    stream.seek(40)
    parser = ff.RcsOutputFileParser(stream)
    assert parser._pos == 40
    collected = list(parser.section_results())
    assert stream.tell() == 40
    assert [s.id_ for s in collected] == [1, 2]
    assert all(s.shear() == [] and s.extremes() == [] for s in collected)
    for s in parser.section_results():
        assert len(s.shear()) == 1
        break
    assert stream.tell() != 40
    assert len(s.capacity()) == 1
    found = parser.section_result(2)
    assert stream.tell() == 40 and len(found.fatigue()) == 1
    with pytest.raises(ParsingError, match="^section with id '7' is not available in the result "
                                           "file.$"):
        parser.section_result(7)
    assert stream.tell() == 40
    with pytest.raises(ParsingError):
        parser.section_result("1")


def test_nested_duplicate_and_namespaced_sections():
    data = (b'<r><x><SectionConcreteCheckResult><SectionId>4</SectionId>'
            b'<SectionConcreteCheckResult><SectionId>5</SectionId></SectionConcreteCheckResult>'
            b'</SectionConcreteCheckResult></x><SectionConcreteCheckResult><SectionId>4</SectionId>'
            b'<ExtremeResults><e/></ExtremeResults></SectionConcreteCheckResult>'
            b'<SectionConcreteCheckResult xmlns="urn:n"><SectionId>9</SectionId>'
            b'</SectionConcreteCheckResult></r>')
    parser = ff.RcsOutputFileParser(io.BytesIO(data))
    assert [s.id_ for s in parser.section_results()] == [5, 4, 4]
    first = parser.section_result(4)
    assert len(first._element) == 2  # the inner section, emptied, stays attached
    whole = ff.OutputFileParser(io.BytesIO(data))
    assert whole.section_ids == [4]
    assert whole.capacity_results(4) == [None]
    with pytest.raises(ParsingError, match="^section with id 'section_id = 5' is not available"):
        whole.shear_results(5)


@pytest.mark.parametrize("section_id, error", [
    ("", AttributeError), ("<SectionId>x</SectionId>", ValueError),
    ("<SectionId/>", TypeError),
])
def test_bad_section_ids(section_id, error):
    data = f"<r><SectionConcreteCheckResult>{section_id}</SectionConcreteCheckResult></r>".encode()
    with pytest.raises(error):
        list(ff.RcsOutputFileParser(io.BytesIO(data)).section_results())
    with pytest.raises(error):
        ff.OutputFileParser(io.BytesIO(data)).section_ids


def test_whole_document_reader():
    data = fennick.result_xml([(3, 1), (3, 2)]).decode("utf-16").replace(
        "<SectionId>3</SectionId>", "<SectionId> 3 </SectionId>", 1)
    text = io.StringIO(data.replace('encoding="utf-16"', 'encoding="utf-8"'))
    text.read()
    whole = ff.OutputFileParser(text)
    assert whole.section_ids == [3, 3]
    assert len(whole.shear_results(3)) == 1 and len(whole.shear_results(3.0)) == 1
    with pytest.raises(ParsingError, match="'section_id = 3' is not"):
        whole.shear_results("3")
    raw = ff.OutputFileParser(io.StringIO("<a><b k='v'>1</b><b>2</b><c/><d> </d>x<e>t<f/></e></a>"))
    assert raw.raw_results() == {"a": [{"b": "1"}, {"b": "2"}, {"c": None}, {"d": " "},
                                       {"e": [{"f": None}]}]}
    assert ff.OutputFileParser(io.StringIO("<a/>")).section_ids == []


def test_element_to_dict_is_looked_up_on_the_class():
    class Counting(ff.OutputFileParser):
        calls = 0

        @classmethod
        def _element_to_dict(cls, e):
            cls.calls += 1
            return super()._element_to_dict.__func__(cls, e)

    parser = Counting(io.StringIO("<a><b><c/></b></a>"))
    assert parser.raw_results() == {"a": [{"b": [{"c": None}]}]}
    assert Counting.calls == 3


def test_deep_document_raises_recursion_error(sanitized):
    depth = 10_000 if sanitized else 100_000
    parser = ff.OutputFileParser(io.StringIO("<a>" * depth + "</a>" * depth))
    with pytest.raises(RecursionError):
        parser.raw_results()


BOMB = ('<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaa">'
        + "".join(f'<!ENTITY {c} "{("&" + p + ";") * 10}">' for p, c in zip("abcdefgh", "bcdefghi"))
        + ']><r>&i;</r>')
HOSTILE = {
    "bomb": BOMB.encode(),
    "external entity": b'<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e SYSTEM "file:///etc/passwd">]>'
                       b"<r>&e;</r>",
    "external dtd": b'<?xml version="1.0"?><!DOCTYPE r SYSTEM "http://127.0.0.1:1/x.dtd"><r>&u;</r>',
    "truncated": b"<r><SectionConcreteCheckResult><SectionId>1</SectionId>",
    "encoding": '<?xml version="1.0" encoding="utf-8"?><r>\u00e9</r>'.encode("latin-1"),
    "empty": b"",
    "deep": b"<a>" * 20_000 + b"</a>" * 19_999,
}


def standard_error(data):
    try:
        ET.fromstring(data)
    except ET.ParseError as error:
        return str(error), error.code, error.position
    return None


@pytest.mark.parametrize("name", list(HOSTILE))
def test_hostile_documents(name):
    data = HOSTILE[name]
    expected = standard_error(data)
    try:
        list(ff.RcsOutputFileParser(io.BytesIO(data)).section_results())
        streamed = None
    except ET.ParseError as error:
        streamed = (str(error), error.code, error.position)
    assert streamed == expected
    if expected is None:
        ff.OutputFileParser(io.BytesIO(data))
        return
    with pytest.raises(ParsingError, match="Provided 'xml_file' is not a valid XML file.") as raised:
        ff.OutputFileParser(io.BytesIO(data))
    cause = raised.value.__cause__
    assert (str(cause), cause.code, cause.position) == expected


def test_sections_before_a_fault_are_handed_out():
    data = fennick.result_xml([(1, 1)]).decode("utf-16").replace("</ResultsOfCheck>", "<bad")
    parser = ff.RcsOutputFileParser(io.BytesIO(data.encode("utf-16")))
    seen = []
    with pytest.raises(ET.ParseError):
        for s in parser.section_results():
            seen.append(len(s.shear()))
    assert seen == [1]


def test_extremes_calls_overridden_getters():
    class Section(ff.RcsOutputFileParser.SectionResult):
        def shear(self):
            return ["mine"] * len(super().shear())

    element = ET.fromstring(fennick.result_xml([(1, 2)]))[0]
    rows = Section(1, element).extremes()
    assert [row["shear"] for row in rows] == ["mine", "mine"]
    assert rows[0]["capacity"] == ff.RcsOutputFileParser.SectionResult(1, element).capacity()[0]


def test_streaming_uses_the_section_result_attribute():
    class Parser(ff.RcsOutputFileParser):
        class SectionResult(ff.RcsOutputFileParser.SectionResult):
            pass

    data = fennick.result_xml([(1, 1)])
    assert [type(s) for s in Parser(io.BytesIO(data)).section_results()] == [Parser.SectionResult]


def fatigue_section(forces_max, forces_min, shear_forces):
    def forces(tag, values):
        if values is None:
            return ""
        return f"<{tag}>" + "".join(f"<{k}>{v}</{k}>" for k, v in zip(twin.FORCES, values)) + \
            f"</{tag}>"

    shear = "".join(f"<{k}>{i}</{k}>" for i, k in enumerate(twin.SHEAR))
    xml = ("<SectionConcreteCheckResult><SectionId>1</SectionId><ExtremeResults><E><C>"
           "<ResultType>Fatigue</ResultType><CheckResults><ConcreteCheckResultBase>"
           "<Check>Fatigue</Check><CheckValue>0.5</CheckValue><DecissionMethod>M"
           "</DecissionMethod><Result>OK</Result>" + forces("InternalForceMax", forces_max)
           + forces("InternalForceMin", forces_min) + "</ConcreteCheckResultBase>"
           + "".join(f"<ConcreteCheckResultBase><Check>Shear</Check>{shear}<Result>R{n}</Result>"
                     f"<F>{forces('G', values)}</F></ConcreteCheckResultBase>"
                     for n, values in enumerate(shear_forces))
           + "</CheckResults></C></E></ExtremeResults></SectionConcreteCheckResult>")
    return ET.fromstring(xml)


ONES, TWOS = ["1"] * 6, ["2"] * 6


@pytest.mark.parametrize("high, low, shears, keys", [
    (ONES, TWOS, [ONES, TWOS], ["max", "min"]),
    (ONES, TWOS, [TWOS, ONES], ["min", "max"]),
    (ONES, ONES, [ONES], ["max", "min"]),
    (None, TWOS, [TWOS], ["min"]),  # a missing force element matches no shear check
    (ONES, None, [ONES], ["max"]),
    (ONES, TWOS, [["1.0"] + ONES[1:]], []),
    (None, None, [], []),
])
def test_fatigue_matching(high, low, shears, keys):
    entry = ff.RcsOutputFileParser.SectionResult(1, fatigue_section(high, low, shears)).fatigue()[0]
    assert entry["fatigue"] == {"CheckValue": 0.5, "DecisionMethod": "M", "Result": "OK"}
    assert list(entry["shear"]) == keys


def test_stress_without_text_is_none():
    xml = ("<S><ExtremeResults><E><C><ResultType>StressLimitation</ResultType><CheckResults>"
           "<ConcreteCheckResultBase><Check>StressLimitationLong</Check>"
           "<TypeCheck>Check_7_2_2_Concrete_fck</TypeCheck><Stress/><CheckValue>1</CheckValue>"
           "<Result>OK</Result></ConcreteCheckResultBase></CheckResults></C></E></ExtremeResults>"
           "</S>")
    entry = ff.RcsOutputFileParser.SectionResult(1, ET.fromstring(xml)).stress_limitation()[0]
    assert entry["long"] == {"Check_7_2_2_Concrete_fck": None} and entry["short"] is None
    assert entry["Check_7_2_2_Concrete_fck"] == {
        "long": {"Stress": None, "CheckValue": 1.0, "Result": "OK"}}
    assert entry["Check_5_10_3_2_Tendons"] is None


def test_whole_reader_stream_errors_pass_through():
    with pytest.raises(AttributeError, match="getvalue"):
        ff.OutputFileParser(object())


def shear_section(text):
    xml = ("<S><ExtremeResults><E><C><ResultType>Shear</ResultType><CheckResults>"
           "<ConcreteCheckResultBase>" + "".join(f"<{k}>1</{k}>" for k in twin.SHEAR)
           + "<Result>OK</Result></ConcreteCheckResultBase></CheckResults></C></E>"
           "</ExtremeResults></S>")
    root = ET.fromstring(xml)
    root.find(".//Ved").text = text
    return root


@pytest.mark.parametrize("text", [
    "1", "-0", "+2.5", ".5", "5.", "-.25", "1e5", "1E-5", "1e+5", "0.1000000000000000055511151",
    "4.9e-324", "2.5e-320", "1e-400", "1e400", "-1e400", "1.7976931348623157e308", "00012",
    " 2 ", "1_0", "nan", "-inf", "Infinity", "nan(1)", "0x10", "+-1", "-+1", "--1", "+", "-", ".",
    "e5", "1e", "1e5.5", "1.2.3", "٣", "1\u00a0", "", "9" * 400,
])
def test_value_texts_convert_as_float(text):
    kit = outcome(lambda: repr(ff.RcsOutputFileParser.SectionResult(1, shear_section(text))
                               .shear()[0]["Ved"]))
    assert kit == outcome(lambda: repr(float(text)))
    if kit[0] == "error":
        with pytest.raises(ValueError) as error:
            ff.RcsOutputFileParser.SectionResult(1, shear_section(text)).shear()
        with pytest.raises(ValueError) as expected:
            float(text)
        assert str(error.value) == str(expected.value)


@pytest.mark.parametrize("text", ["3", "03", " 3 ", "+3", "-3", "3_0", "٣", "9" * 30, "x", "3.0"])
def test_section_id_texts_convert_as_int(text):
    data = (f"<r><SectionConcreteCheckResult><SectionId>{text}</SectionId>"
            "</SectionConcreteCheckResult></r>").encode()
    kit, ref = ff.OutputFileParser(io.BytesIO(data)), twin.OutputFileParser(io.BytesIO(data))
    assert repr(outcome(lambda: kit.section_ids)) == repr(outcome(lambda: ref.section_ids))
    for wanted in (3, -3, 30, 10 ** 30 - 1, 4):
        assert (outcome(lambda: kit._section_element(wanted).find("SectionId").text)
                == outcome(lambda: ref._section_element(wanted).find("SectionId").text))


class OwnElement(ET.Element):
    pass


@pytest.mark.parametrize("own_tags", [None, {"CheckResults"}, {"SectionExtremeResult"}])
def test_elements_of_other_types(own_tags):
    def factory(tag, attrib):
        return (OwnElement if own_tags is None or tag in own_tags else ET.Element)(tag, attrib)

    parser = ET.XMLParser(target=ET.TreeBuilder(element_factory=factory))
    parser.feed(fennick.result_xml([(1, 2)]))
    for element in parser.close():
        same_outcomes(element)


@pytest.mark.parametrize("enabled", [True, False])
def test_raw_results_leave_the_collector_as_it_was(enabled):
    import gc
    whole = ff.OutputFileParser(io.BytesIO(fennick.result_xml([(1, 1)])))
    was = gc.isenabled()
    try:
        (gc.enable if enabled else gc.disable)()
        whole.raw_results()
        assert gc.isenabled() is enabled
    finally:
        (gc.enable if was else gc.disable)()
