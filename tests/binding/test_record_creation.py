"""Creation methods of the record engine on a synthetic builder: signatures, reference checks and
their messages, ids and names, registration by list and by name, prepare and undo, and the
identity index that answers the checks of registered objects."""

import gc
import inspect
import time
import weakref

import pytest

import tarnel._bindtest_creation as cr

Model = cr.Model


@pytest.fixture
def model():
    return Model()


class Foreign:
    """Equal to everything: passes any `in` test as its own __eq__ says."""

    def __eq__(self, other):
        return True

    __hash__ = object.__hash__


class Refusing:
    def __eq__(self, other):
        raise LookupError("no comparison")

    __hash__ = object.__hash__


class StrSub(str):
    pass


# Signatures ---------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "method, text, annotations",
    [
        ("create_node", "(self, name=None, x=0.0)", {"name": str, "x": float, "return": cr.Node}),
        ("create_layer", "(self, name=None, *, comment=None)",
         {"name": str, "comment": str, "return": cr.Layer}),
        ("create_beam", "(self, begin, end, name=None, layer=None)",
         {"begin": cr.Node, "end": cr.Node, "name": str, "layer": cr.Layer, "return": cr.Beam}),
        ("create_span", "(self, length, start, end)", {"length": float}),
        ("create_profile", "(self, name, beam, spans)", {"name": str, "spans": cr.List}),
        ("update_material", "(self, object_id, name, part, *, fck=None)",
         {"object_id": int, "name": str, "fck": float}),
        ("create_strip", "(self, edge)", {}),
        ("create_marker", "(self, name=None, fail=False)", {"name": str}),
    ],
)
def test_signatures(method, text, annotations):
    fn = getattr(Model, method)
    sig = inspect.signature(fn)
    bare = sig.replace(parameters=[p.replace(annotation=p.empty) for p in sig.parameters.values()],
                       return_annotation=sig.empty)
    assert str(bare) == text
    assert fn.__annotations__ == annotations
    assert fn.__name__ == method and fn.__qualname__ == "Model." + method


def test_docs_and_properties():
    assert Model.create_node.__doc__ == "Creates a node."
    assert Model.layers.__doc__ == "The layers."
    assert Model.layers.fget.__annotations__ == {"return": cr.Tuple[cr.Layer, ...]}
    with pytest.raises(AttributeError):
        Model().layers = ()


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda m: m.create_node(x=5), None, None),
        (lambda m: m.create_node(x="5"), TypeError, "must be real number, not str"),
        (lambda m: m.create_node(StrSub("a")), TypeError,
         "Argument 'name' has incorrect type (expected str, got StrSub)"),
        # conversions before the str tests
        (lambda m: m.create_node(1, "bad"), TypeError, "must be real number, not str"),
        (lambda m: m.create_node(None, 1, 2), TypeError, None),
        (lambda m: m.create_layer("a", "b"), TypeError, None),
        (lambda m: m.create_strip(), TypeError, None),
    ],
)
def test_arguments(model, call, error, message):
    if error is None:
        node = call(model)
        assert node.x == 5.0 and type(node.x) is float
        return
    with pytest.raises(error) as info:
        call(model)
    if message:
        assert str(info.value) == message
    assert model.nodes == () and model.layers == ()


# References ---------------------------------------------------------------------------------


def refs(model):
    n1, n2 = model.create_node(), model.create_node()
    layer = model.create_layer()
    return n1, n2, layer


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        (("other", "n1"), {}, "Begin node not defined in current model"),
        (("n1", "other"), {}, "End node not defined in current model"),
        (("other", "other"), {}, "Begin node not defined in current model"),
        (("n1", "n2"), {"layer": "other"}, "Layer not defined in current model"),
        (("n1", "n2"), {"layer": "n1"}, "Layer not defined in current model"),
        (("other", "n2"), {"layer": "other"}, "Begin node not defined in current model"),
        ((None, "n2"), {}, "Begin node not defined in current model"),
    ],
)
def test_reference_messages_in_order(model, args, kwargs, message):
    other = Model()
    names = dict(zip(("n1", "n2", "layer"), refs(model)))
    names["other"] = other.create_node()
    other.create_layer()
    with pytest.raises(ValueError) as info:
        model.create_beam(*(names.get(a) for a in args), **{k: names[v] for k, v in kwargs.items()})
    assert str(info.value) == message
    assert model.beams == ()
    assert model.create_beam(names["n1"], names["n2"]).object_id == 1  # no id consumed


@pytest.mark.parametrize("layer", [None, 0, "", [], False])
def test_false_layer_is_not_checked(model, layer):
    n1, n2, _ = refs(model)
    assert model.create_beam(n1, n2, layer=layer).layer is layer


def test_layer_is_found_among_the_values(model):
    n1, n2, layer = refs(model)
    assert model.create_beam(n1, n2, layer=layer).layer is layer
    with pytest.raises(ValueError, match="^Layer not defined"):
        model.create_beam(n1, n2, layer="Layer1")  # a key is not a value


def test_registries_are_unchanged_after_failures(model):
    n1, n2, layer = refs(model)
    before = {k: (list(v) if isinstance(v, list) else dict(v)) for k, v in vars(model).items()
              if k != "_setup"}
    for call in [lambda: model.create_beam(n1, object()),
                 lambda: model.create_span(1.0, n1, object()),
                 lambda: model.create_layer("Layer1"),
                 lambda: model.create_strip((object(), 1)),
                 lambda: model.create_profile("p", object(), [])]:
        with pytest.raises(ValueError):
            call()
    after = {k: v for k, v in vars(model).items() if k != "_setup"}
    assert after == before


# Each item, one-shot iterators --------------------------------------------------------------


@pytest.fixture
def spans(model):
    n1, n2 = model.create_node(), model.create_node()
    beam = model.create_beam(n1, n2)
    return beam, [model.create_span(1, n1, n2) for _ in range(3)]


@pytest.mark.parametrize("make", [list, tuple, lambda s: {x: 1 for x in s}])
def test_iterables_go_on_as_given(model, spans, make):
    beam, items = spans
    given = make(items)
    profile = model.create_profile("p", beam, given)
    assert profile.spans is given and profile.object_id == 1


@pytest.mark.parametrize("make", [iter, lambda s: (x for x in s), lambda s: map(lambda x: x, s)])
def test_one_shot_iterator_is_read_into_a_list(model, spans, make):
    beam, items = spans
    profile = model.create_profile("p", beam, make(items))
    assert type(profile.spans) is list and profile.spans == items


def test_each_item_fails_at_the_first_missing(model, spans):
    beam, items = spans
    seen = []

    def walk():
        for x in [items[0], object(), items[1]]:
            seen.append(x)
            yield x

    with pytest.raises(ValueError, match="^One or more spans not defined in current model$"):
        model.create_profile("p", beam, [items[0], object(), "not reached"])
    with pytest.raises(ValueError, match="^One or more spans"):
        model.create_profile("p", beam, walk())
    assert len(seen) == 3  # read whole first
    assert model.create_profile("p", beam, []).object_id == 1
    with pytest.raises(TypeError):
        model.create_profile("p", beam, 5)
    with pytest.raises(ValueError, match="^Beam not defined"):
        model.create_profile("p", object(), 5)  # the checks run in order


@pytest.mark.parametrize("given", [None, [], (), 0, ""], ids=repr)
def test_each_item_when_truthy_skips_false_arguments(model, spans, given):
    beam, _ = spans
    assert model.create_bundle("b", beam, given).spans is given


def test_each_item_when_truthy_checks_true_arguments(model, spans):
    beam, items = spans
    assert model.create_bundle("b", beam, items).spans is items
    bundle = model.create_bundle("b", beam, iter(items))  # an iterator is true: read once
    assert type(bundle.spans) is list and bundle.spans == items
    with pytest.raises(ValueError, match="^One or more spans not defined in current model$"):
        model.create_bundle("b", beam, [items[0], object()])
    with pytest.raises(TypeError):
        model.create_bundle("b", beam, 5)
    assert model.create_bundle("b", beam).object_id == 3


# A reference to one of two registries ---------------------------------------------------------


class Anchors(dict):
    pass


def test_reference_to_one_of_two(model):
    n = model.create_node()
    beam = model.create_beam(n, n)
    for anchor in [{"node": n}, Anchors(node=n), beam]:
        assert model.create_strip(anchor).edge is anchor
    for anchor, message in [({"node": object()}, "Node not defined in current model"),
                            ({"node": beam}, "Node not defined in current model"),
                            ([n], "Beam not defined in current model"),
                            (n, "Beam not defined in current model")]:
        with pytest.raises(ValueError) as info:
            model.create_strip(anchor)
        assert str(info.value) == message
    with pytest.raises(KeyError):
        model.create_strip({})
    assert [s.name for s in model._strips] == ["S1", "S2", "S3"]


# Ids and names ------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "name, expected", [(None, "N1"), ("", "N1"), ("a", "a"), (" ", " ")]
)
def test_default_prefix(model, name, expected):
    node = model.create_node(name)
    assert node.name == expected and node.object_id == 1


def test_ids_count_their_own_registry(model):
    nodes = [model.create_node() for _ in range(3)]
    assert [n.object_id for n in nodes] == [1, 2, 3]
    assert [n.name for n in nodes] == ["N1", "N2", "N3"]
    beam = model.create_beam(nodes[0], nodes[1])
    assert (beam.object_id, beam.name) == (1, "B1")
    assert type(beam.object_id) is int
    marker = model.create_marker()
    assert (marker.object_id, marker.name) == (1, "M1")  # counted after prepare made a node
    assert model.create_node().object_id == 5


def test_caller_id_and_name_as_given(model):
    first = model.update_material(7, "C30", "part", fck=30)
    second = model.update_material("7", None, None)
    assert (first.object_id, first.name, first.part, first.fck) == (7, "C30", "part", 30)
    assert type(first.fck) is int  # a float defaulting to None is passed on unconverted
    assert (second.object_id, second.name, second.fck) == ("7", None, None)
    assert model._materials == [first, second]


def test_no_id_no_name(model):
    n = model.create_node()
    span = model.create_span(2, n, n)
    assert vars(span) == {"length": 2.0, "start": n, "end": n}
    assert model._spans == [span]


def test_layers_by_name(model):
    second = model.create_layer("Layer2")
    assert second.object_id == 1
    for name in [None, "", "Layer2"]:
        with pytest.raises(ValueError) as info:
            model.create_layer(name, comment="c")
        assert str(info.value) == "Layer 'Layer2' already exists in current model."
    assert model.layers == (second,)


@pytest.mark.parametrize("name", ["\ud800", "a\udcffb"], ids=ascii)
def test_taken_name_is_quoted_as_given(model, name):
    model.create_layer(name)
    with pytest.raises(ValueError) as info:
        model.create_layer(name)
    assert info.value.args == (f"Layer '{name}' already exists in current model.",)


def test_layers_by_name_default_collides():
    model = Model()
    model.create_layer("Layer2")
    with pytest.raises(ValueError, match="^Layer 'Layer2' already exists"):
        model.create_layer(None)
    model.create_layer("x")
    layer = model.create_layer("")
    assert (layer.name, layer.object_id) == ("Layer3", 3)
    assert model._layers == {"Layer2": model.layers[0], "x": model.layers[1], "Layer3": layer}
    assert [l.name for l in model.layers] == ["Layer2", "x", "Layer3"]


# Sources, properties ------------------------------------------------------------------------


def test_truthy_or_new():
    a, b = Model(), Model()
    assert type(a.setup) is cr.Setup and a.setup is not b.setup
    given = cr.Setup()
    assert Model(setup=given).setup is given
    for false in [None, 0, "", []]:
        assert type(Model(setup=false).setup) is cr.Setup
    assert Model(setup="s").setup == "s"
    assert a._layers == {} and a._layers is not b._layers and a._nodes is not b._nodes


def test_classes_are_looked_up_when_the_body_runs(monkeypatch):
    class Other:
        def __init__(self, *args, **kwargs):
            self.args = args

    Model().create_node()
    monkeypatch.setattr(cr, "Setup", Other)
    monkeypatch.setattr(cr, "Node", Other)
    model = Model()
    assert type(model.setup) is Other
    assert model.create_node("a", 2).args == (1, "a", 2.0)
    monkeypatch.delattr(cr, "Node")
    with pytest.raises(NameError, match="name 'Node' is not defined"):
        model.create_node()
    assert len(model.nodes) == 1


def test_values_tuple_property(model):
    assert model.layers == ()
    layers = [model.create_layer(n) for n in "cab"]
    got = model.layers
    assert got == tuple(layers) and type(got) is tuple
    model.create_layer()
    assert got == tuple(layers) and len(model.layers) == 4

    class Mapping:
        def values(self):
            return iter("xy")

    model._layers = Mapping()
    assert model.layers == ("x", "y")


# Prepare and undo ---------------------------------------------------------------------------


def test_prepare_and_undo(model):
    marker = model.create_marker("m")
    assert marker.anchor is model.nodes[0] and marker.anchor.name == "anchor"
    undone = list(cr.undone)
    with pytest.raises(RuntimeError) as info:
        model.create_marker(fail=1)
    assert str(info.value) == "marker refused: 1"
    assert info.value.__context__ is None and info.value.__cause__ is None
    assert cr.undone == undone + [7]
    assert len(model.nodes) == 1 and model._markers == [marker]
    assert model.create_marker().object_id == 2


def test_undo_that_raises_keeps_the_original_as_context(model, monkeypatch):
    class Broken:
        def append(self, value):
            raise KeyError("undo failed")

    monkeypatch.setattr(cr, "undone", Broken())
    with pytest.raises(KeyError) as info:
        model.create_marker(fail=True)
    assert isinstance(info.value.__context__, RuntimeError)


def test_prepare_runs_once_per_call(model):
    calls = cr.prepare_calls
    model.create_marker()
    with pytest.raises(RuntimeError):
        model.create_marker(fail=True)
    assert cr.prepare_calls == calls + 2


# Membership as Python judges it -------------------------------------------------------------


def test_foreign_object_equal_to_a_registered_one_passes(model):
    n = model.create_node()
    beam = model.create_beam(Foreign(), n)
    assert isinstance(beam.begin, Foreign)
    with pytest.raises(ValueError, match="^Begin node"):
        Model().create_beam(Foreign(), n)  # nothing to be equal to


def test_objects_appended_or_removed_behind_the_builders_back(model):
    n1, n2, n3 = (model.create_node() for _ in range(3))
    stranger = Model().create_node()
    model._nodes.append(stranger)
    assert model.create_beam(stranger, n1).begin is stranger
    model._nodes.remove(n2)
    with pytest.raises(ValueError, match="^End node"):
        model.create_beam(n1, n2)
    del model._nodes[0]  # every later position shifts
    assert model.create_beam(n3, stranger).end is stranger
    with pytest.raises(ValueError, match="^Begin node"):
        model.create_beam(n1, n3)
    model._nodes.insert(0, n2)
    assert model.create_beam(n2, n3).begin is n2
    assert model.create_node().object_id == 4  # len + 1
    layer = model.create_layer("a")
    del model._layers["a"]
    with pytest.raises(ValueError, match="^Layer not"):
        model.create_beam(n3, n3, layer=layer)
    model._layers["b"] = layer
    assert model.create_beam(n3, n3, layer=layer).layer is layer
    model._layers["a"] = "other"
    with pytest.raises(ValueError, match="^Layer 'a' already"):
        model.create_layer("a")


def test_raising_eq_raises_as_in_does(model):
    n = model.create_node()
    assert model.create_beam(n, n)  # registered: found by identity
    with pytest.raises(LookupError, match="no comparison"):
        model.create_beam(Refusing(), n)
    model._nodes.insert(0, Refusing())
    with pytest.raises(LookupError):
        model.create_beam(object(), n)
    assert len(model.beams) == 1


def test_a_replaced_registry(model):
    n1, n2 = model.create_node(), model.create_node()
    model._nodes = [n2]
    assert model.create_beam(n2, n2)
    with pytest.raises(ValueError, match="^Begin node"):
        model.create_beam(n1, n2)
    n3 = model.create_node()
    assert n3.object_id == 2 and model._nodes == [n2, n3]
    assert model.create_beam(n3, n2)

    class Registry(list):
        tested = 0

        def __contains__(self, item):
            Registry.tested += 1
            return True

    model._nodes = Registry()
    assert model.create_beam("anything", 1) and Registry.tested == 2
    model.create_node()
    model.create_beam(n1, n1)
    assert Registry.tested == 4  # a list subclass answers with its own `in`


def test_registry_attribute_missing(model):
    n = model.create_node()
    del model._beams
    with pytest.raises(AttributeError):
        model.create_beam(n, n)
    with pytest.raises(AttributeError):
        model.create_profile("p", n, [])


# The identity index -------------------------------------------------------------------------


def test_index_lives_with_the_builder():
    gc.collect()
    builders, objects = cr.index_size()
    model = Model()
    nodes = [model.create_node() for _ in range(5)]
    model.create_layer()
    assert cr.index_size() == (builders + 1, objects + 1)  # a dict's keys, as they are registered
    nodes += [model.create_node() for _ in range(20)]
    model.create_beam(nodes[0], nodes[-1])
    assert cr.index_size() == (builders + 1, objects + 26)  # a list's, once a check reads it
    gone = weakref.ref(model)
    watched = weakref.ref(nodes[0])
    del model, nodes
    assert gone() is None and watched() is None  # holds neither the builder nor its objects
    assert cr.index_size() == (builders, objects)


def test_index_of_a_builder_in_a_cycle_goes_with_it():
    gc.collect()
    builders, _ = cr.index_size()
    model = Model()
    model.create_node()
    model.me = model
    del model
    gc.collect()
    assert cr.index_size()[0] == builders


def test_index_stays_bounded(model):
    n = model.create_node()
    for _ in range(20):  # past the lists scanned without an index
        model.create_node()
    model.create_beam(n, n)
    objects = cr.index_size()[1]
    kept = []
    for _ in range(300):
        model.create_node()
        assert model.create_beam(n, model._nodes[-1])
        kept.append(model._nodes.pop(1))  # the later positions shift
    assert cr.index_size()[1] - objects < 50
    with pytest.raises(ValueError, match="^End node"):
        model.create_beam(n, kept[-1])


class Counted:
    compared = 0

    def __init__(self, *args, **kwargs):
        self.args = args

    def __eq__(self, other):
        Counted.compared += 1
        return self is other

    __hash__ = object.__hash__


def test_registered_objects_are_found_without_comparisons(monkeypatch):
    monkeypatch.setattr(cr, "Node", Counted)
    monkeypatch.setattr(cr, "Layer", Counted)
    monkeypatch.setattr(cr, "Span", Counted)
    model = Model()
    layers = [model.create_layer() for _ in range(50)]
    previous = model.create_node()
    Counted.compared = 0
    for i in range(2000):
        node = model.create_node()
        model.create_beam(previous, node, layer=layers[i % 50])
        model.create_span(1.0, previous, node)
        previous = node
    model.create_profile("p", model.beams[-1], list(model._spans))
    assert Counted.compared == 0
    with pytest.raises(ValueError):
        model.create_beam(Counted(), node)  # a miss scans, as `in` does
    assert Counted.compared == len(model.nodes)


def per_object(count):
    model = Model()
    previous = model.create_node()
    start = time.perf_counter()
    for _ in range(count):
        node = model.create_node()
        model.create_beam(previous, node)
        previous = node
    return (time.perf_counter() - start) / count


def test_creation_is_linear():
    small = min(per_object(2000) for _ in range(3))
    large = min(per_object(20000) for _ in range(2))
    assert large < small * 4
