"""DynamoFile and get_dynamo_result: input nodes changed and written, a node's output read."""

import collections
import enum
import io
import json
import math
import xml.etree.ElementTree as ET

import pytest

import tarnel.core
from tarnel.external.dynamo import DynamoFile, get_dynamo_result

DOCUMENT = {
    "Uuid": "3c9d0464",
    "Name": "bridge",
    "Nodes": [
        {"ConcreteType": "CoreNodeModels.Input.DoubleInput", "Id": "aa11", "InputValue": 1.5},
        {"ConcreteType": "CoreNodeModels.Input.StringInput", "Id": "bb22"},
        {"ConcreteType": "Watch", "Id": "cc33", "InputValue": "x"},
    ],
    "View": {"NodeViews": [
        {"Name": "span", "Id": "aa11"},
        {"Name": "label", "Id": "bb22"},
        {"Name": "span", "Id": "cc33"},
        {"Name": "orphan", "Id": "dd44"},
        {"Name": "nothing", "Id": None},
        {"Name": "number", "Id": 5},
    ]},
}


def dyn(document=DOCUMENT, encoding="utf-8"):
    return tarnel.core.File.from_data(json.dumps(document).encode(encoding))


@pytest.mark.parametrize("encoding", ["utf-8", "utf-8-sig", "utf-16", "utf-16-le", "utf-32"])
def test_read_in_any_json_encoding(encoding):
    file = DynamoFile(dyn(encoding=encoding))
    assert file._data == DOCUMENT and list(vars(file)) == ["_data"]


def test_lookup_and_update():
    file = DynamoFile(dyn())
    assert file.get_node_id("span") == "aa11"
    assert file.get_node_id(name="nothing") is None
    file.update("span", [1, 2])
    file.update("label", {"a": "é"})
    nodes = file._data["Nodes"]
    assert nodes[0]["InputValue"] == [1, 2] and nodes[2]["InputValue"] == "x"
    assert list(nodes[1]) == ["ConcreteType", "Id", "InputValue"]
    text = file.generate().getvalue_binary().decode("ascii")
    assert text == json.dumps(file._data, indent=2)
    assert '"InputValue": {\n        "a": "\\u00e9"\n      }\n    },' in text


@pytest.mark.parametrize("call, error, text", [
    (lambda f: f.get_node_id("missing"), ValueError, "Could not find Node with name 'missing'"),
    (lambda f: f.update("missing", 1), ValueError, "Could not find Node with name 'missing'"),
    (lambda f: f.update("orphan", 1), ValueError, "Could not find Node with name 'orphan'"),
    (lambda f: f.get_node_id("number"), TypeError, "Expected str, got int"),
    (lambda f: f.get_node_id(b"span"), TypeError,
     "Argument 'name' has incorrect type (expected str, got bytes)"),
    (lambda f: f.update(1, 1), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_lookup_failures(call, error, text):
    file = DynamoFile(dyn())
    with pytest.raises(error) as raised:
        call(file)
    assert str(raised.value) == text
    assert file._data == DOCUMENT


@pytest.mark.parametrize("document, key", [({}, "View"), ({"View": {}}, "NodeViews"),
                                           ({"View": {"NodeViews": [{}]}}, "Name")])
def test_missing_members(document, key):
    with pytest.raises(KeyError) as raised:
        DynamoFile(dyn(document)).get_node_id("a")
    assert raised.value.args == (key,)


def test_not_json():
    with pytest.raises(json.JSONDecodeError):
        DynamoFile(tarnel.core.File.from_data(b"{nope"))


class Number(int):
    def __repr__(self):
        return "Number"


class Real(float):
    def __repr__(self):
        return "Real"


class Colour(enum.IntEnum):
    RED = 3


class Items(dict):
    pass


class Row(list):
    pass


cyclic_list = []
cyclic_list.append(cyclic_list)
cyclic_dict = {}
cyclic_dict["self"] = {"again": cyclic_dict}

VALUES = [
    {"a": 1, "b": [1, 2.5, None, True, False, "t"], "c": {}, "d": [], "e": [{}], "f": [[]]},
    ["\u00e9\u4e2d\U0001f600", "\x00\x1f\x7f\"\\\n\r\t\b\f/", "\ud800"],
    [0.1, 1e16, 1e-7, -0.0, 1.0, 123456789.123456789, 5e-324, 1.7976931348623157e308],
    [math.nan, math.inf, -math.inf, Real(2.5), Real(math.nan)],
    [10 ** 30, -(10 ** 25), 2 ** 63, -(2 ** 63), Number(7), Colour.RED, True],
    {1: "int key", 2.5: "float key", True: "bool", None: "none", "s": {"nested": [1, {"x": []}]}},
    {False: 0, math.inf: 1, Number(3): 2},
    Items(a=Row([1, (2, 3)]), b=()),
    (1, [2, (3,)]),
    "top",
    42,
    None,
    collections.OrderedDict([("z", 1), ("a", 2)]),
]


@pytest.mark.parametrize("value", VALUES)
def test_generate_equals_the_standard_writer(value):
    file = DynamoFile(dyn({}))
    file._data = value
    data = file.generate().getvalue_binary()
    assert data == json.dumps(value, indent=2).encode()
    assert file.generate().getvalue_binary() == data


@pytest.mark.parametrize("value, error, text", [
    ({"a": [1, {2, 3}]}, TypeError, "Object of type set is not JSON serializable"),
    ([b"x"], TypeError, "Object of type bytes is not JSON serializable"),
    ({(1, 2): 1}, TypeError, "keys must be str, int, float, bool or None, not tuple"),
    (cyclic_list, ValueError, "Circular reference detected"),
    (cyclic_dict, ValueError, "Circular reference detected"),
])
def test_generate_refusals(value, error, text):
    with pytest.raises(error) as standard:
        json.dumps(value, indent=2)
    file = DynamoFile(dyn({}))
    file._data = value
    with pytest.raises(error) as raised:
        file.generate()
    assert str(raised.value) == str(standard.value) == text


def test_generate_after_a_refusal_and_shared_values():
    shared = [1]
    file = DynamoFile(dyn({}))
    file._data = {"a": shared, "b": shared}
    assert file.generate().getvalue_binary() == json.dumps(file._data, indent=2).encode()


OUTPUT = b"""<?xml version="1.0" encoding="utf-8"?>
<Results xmlns:d="urn:d">
  <Node guid="aaaa-bb-cc" name="first"><output0 value="1.5"/><output0 value="second"/></Node>
  <Group>
    <Node guid="dd-ee"><inner><output0 value="deep"/></inner><output0 value="ok"/></Node>
  </Group>
  <Node guid="empty"><output0 value=""/></Node>
  <Node guid="novalue"><output0/><output0 value="late"/></Node>
  <Node guid="nooutput"><output1 value="x"/></Node>
  <Node><output0 value="no guid"/></Node>
  <d:Node guid="spaced"><output0 value="namespaced"/></d:Node>
  <Node guid="outer"><Node guid="inner"><output0 value="in"/></Node><output0 value="out"/></Node>
  <Node guid="UPPER"><output0 value="&lt;&amp;&gt; &#233;"/></Node>
</Results>
"""


@pytest.mark.parametrize("id_, value", [
    ("aaaabbcc", "1.5"), ("ddee", "ok"), ("empty", ""), ("outer", "out"), ("inner", "in"),
    ("UPPER", "<&> \u00e9"),
])
def test_results(id_, value):
    stream = io.BytesIO(OUTPUT)
    stream.seek(0, io.SEEK_END)
    assert get_dynamo_result(stream, id_) == value
    assert stream.tell() == len(OUTPUT)
    assert get_dynamo_result(file=io.BytesIO(OUTPUT), id_=id_) == value


@pytest.mark.parametrize("id_", ["aaaa-bb-cc", "upper", "spaced", "novalue", "nooutput",
                                 "missing", "", "\ud800"])
def test_no_result(id_):
    stream = io.BytesIO(OUTPUT)
    with pytest.raises(ValueError) as raised:
        get_dynamo_result(stream, id_)
    assert raised.value.args == (f"Could not find output Node with id '{id_}'",)


def test_default_namespace_does_not_match():
    data = b'<R xmlns="urn:x"><Node guid="a"><output0 value="1"/></Node></R>'
    with pytest.raises(ValueError):
        get_dynamo_result(io.BytesIO(data), "a")


def test_malformed_after_the_match():
    data = b'<R><Node guid="a"><output0 value="1"/></Node><broken></R>'
    assert get_dynamo_result(io.BytesIO(data), "a") == "1"


def parse_error(data):
    with pytest.raises(ET.ParseError) as standard:
        for _ in ET.iterparse(io.BytesIO(data)):
            pass
    return standard.value


@pytest.mark.parametrize("data", [
    b'<R><Node guid="a"><output0 value="1"/></R>',
    b"",
    b"<R>&undefined;</R>",
    b'<R><x:Node guid="a"/></R>',
    b"<R>" + b"<e/>" * 40000 + b"<bad attr></R>",
    b"<?xml version='1.0'?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
    + b"".join(b'<!ENTITY lol%d "%s">\n' % (i, (b"&lol%d;" % (i - 1) if i > 1 else b"&lol;") * 10)
               for i in range(1, 10))
    + b"]>\n<R>&lol9;</R>",
])
def test_parse_errors_as_the_standard_reader(data):
    standard = parse_error(data)
    with pytest.raises(ET.ParseError) as raised:
        get_dynamo_result(io.BytesIO(data), "a")
    assert str(raised.value) == str(standard)
    assert raised.value.code == standard.code and raised.value.position == standard.position
    assert type(raised.value.args[0]) is type(standard.args[0])


@pytest.mark.parametrize("data, position", [
    (b"<R><bad attr></R>", 17),
    (b"<R>" + b"<e/>" * 5000 + b"<bad attr>" + b"<e/>" * 5000 + b"</R>", 2 * 16384),
    (b"<R>" + b"<e/>" * 9000 + b"&undefined;" + b"<e/>" * 9000 + b"</R>", 3 * 16384),
    (b"<R>" + b"<e/>" * 9000 + b"<Node", 36008),
])
def test_stream_after_a_parse_error_as_the_standard_reader(data, position):
    standard = io.BytesIO(data)
    with pytest.raises(ET.ParseError):
        for _ in ET.iterparse(standard):
            pass
    stream = io.BytesIO(data)
    stream.seek(5)
    with pytest.raises(ET.ParseError):
        get_dynamo_result(stream, "a")
    assert stream.tell() == standard.tell() == position


def test_long_value_in_linear_time(grows_as):
    def document(size):
        return b'<R><Node guid="a"><output0 value="' + b"v" * size + b'"/></Node></R>'

    assert get_dynamo_result(io.BytesIO(document(4 << 20)), "a") == "v" * (4 << 20)
    grows_as(lambda data: get_dynamo_result(io.BytesIO(data), "a"), document, 1 << 20)


def test_no_external_entity_loaded(tmp_path):
    secret = tmp_path / "secret.txt"
    secret.write_text("SECRET")
    data = (b'<?xml version="1.0"?><!DOCTYPE R [<!ENTITY e SYSTEM "'
            + secret.as_uri().encode() + b'">]><R><Node guid="a"><output0 value="v"/>&e;</Node></R>')
    column = data.index(b"&e;")
    with pytest.raises(ET.ParseError) as raised:
        get_dynamo_result(io.BytesIO(data), "a")
    assert str(raised.value) == str(parse_error(data))
    assert str(raised.value) == f"undefined entity &e;: line 1, column {column}"
    assert raised.value.code == 11 and raised.value.position == (1, column)


def test_id_type_checked():
    with pytest.raises(TypeError) as raised:
        get_dynamo_result(io.BytesIO(OUTPUT), 1)
    assert str(raised.value) == "Argument 'id_' has incorrect type (expected str, got int)"


def test_file_stream():
    file = tarnel.core.File.from_data(OUTPUT)
    with file.open_binary() as stream:
        assert get_dynamo_result(stream, "ddee") == "ok"


def test_unwritable_value_accepted_by_update():
    file = DynamoFile(dyn())
    file.update("span", {1, 2})
    with pytest.raises(TypeError) as raised:
        file.generate()
    assert str(raised.value) == "Object of type set is not JSON serializable"
    file.update("span", [1, 2])
    assert file.generate().getvalue_binary() == json.dumps(file._data, indent=2).encode()
