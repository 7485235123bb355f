"""TransformableObject's placement protocol, Group, and Material."""

import copy
import math
import types
import warnings

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import Color
from tarnel.geometry import Group, Material, TransformableObject, Vector


class Marker(TransformableObject):
    """An application's placeable object: one stored point."""

    def __init__(self, point=(0, 0, 0)):
        super().__init__()
        self.point = point

    @property
    def _name(self):
        return "marker"

    def _to_trimesh(self):
        return None

    def placed(self):
        return (self._transformation @ [*self.point, 1])[:3]


def test_new_objects_are_unplaced():
    m = Marker()
    assert vars(m)["_transformation"].dtype == np.float64
    assert m._transformation.tolist() == np.identity(4).tolist()
    assert type(TransformableObject) is type(Marker)


@pytest.mark.parametrize(
    "place, point, expected",
    [
        (lambda m: m.rotate(math.pi / 2, (0, 0, 1)), (1, 0, 0), (0, 1, 0)),
        (lambda m: m.rotate(math.pi / 2, (0, 0, 1), point=(1, 1, 0)), (0, 0, 0), (2, 0, 0)),
        (lambda m: m.mirror((0, 0, 0), (0, 0, 2)), (1, 2, 3), (1, 2, -3)),
        (lambda m: m.scale((2, 3, 4)), (1, 1, 1), (2, 3, 4)),
        (lambda m: m.scale((0, 1, 1)), (5, 1, 1), (0, 1, 1)),
        (lambda m: m.translate((1, 0, 0)).rotate(math.pi / 2, (0, 0, 1)), (0, 0, 0), (0, 1, 0)),
        (lambda m: m.rotate(math.pi / 2, (0, 0, 1)).translate((1, 0, 0)), (0, 0, 0), (1, 0, 0)),
        (lambda m: m.translate((1, 0, 0)).scale((2, 2, 2)), (0, 0, 0), (2, 0, 0)),
        (lambda m: m.translate(Vector(1, 2, 3)), (0, 0, 0), (1, 2, 3)),
    ],
)
def test_placement_operations(place, point, expected):
    m = Marker(point)
    assert place(m) is m
    assert np.allclose(m.placed(), expected, atol=1e-15)


def test_each_operation_assigns_a_new_matrix():
    m = Marker()
    before = m._transformation
    m.translate((0, 0, 0))
    assert m._transformation is not before and m._transformation.tolist() == before.tolist()
    assert Marker().translate(Vector(1, 2, 3))._transformation.tolist() == \
        Marker().translate((1, 2, 3))._transformation.tolist()


def test_products_multiply_from_the_left():
    m = Marker().rotate(0.3, (1, 2, 3), (4, 5, 6))
    current = m._transformation
    m.mirror((1, 0, 0), (0, 1, 1))
    assert m._transformation.tolist() == (g.reflection_matrix((1, 0, 0), (0, 1, 1)) @ current).tolist()


def test_failed_operation_leaves_the_matrix(monkeypatch):
    m = Marker().translate((1, 2, 3))
    before = m._transformation
    with pytest.raises(ValueError):
        m.translate((1, 2))
    with pytest.raises(TypeError):
        m.rotate("a", (0, 0, 1))
    assert m._transformation is before
    monkeypatch.setattr(g, "scaling_matrix", lambda v: np.zeros((3, 3)))
    with pytest.raises(ValueError):
        m.scale((1, 1, 1))
    assert m._transformation is before


def test_operations_use_the_module_builders(monkeypatch):
    monkeypatch.setattr(g, "translation_matrix", lambda v: np.diag([2.0, 2.0, 2.0, 1.0]))
    m = Marker()
    assert m._transformation.tolist() == np.diag([2.0, 2.0, 2.0, 1.0]).tolist()
    m.translate((9, 9, 9))
    assert m._transformation.tolist() == np.diag([4.0, 4.0, 4.0, 1.0]).tolist()


def test_abstract_members_raise_through_super():
    class Calls(TransformableObject):
        @property
        def _name(self):
            return super()._name

        def _to_trimesh(self):
            return super()._to_trimesh()

    for read in (lambda c: c._name, lambda c: c._to_trimesh()):
        with pytest.raises(NotImplementedError) as info:
            read(Calls())
        assert info.value.args == ()


def test_placed_objects_deep_copy():
    m = Marker((1, 2, 3)).translate((1, 0, 0))
    c = copy.deepcopy(m)
    assert c._transformation is not m._transformation
    assert c._transformation.tolist() == m._transformation.tolist() and c.point == m.point


class PlainSubclass(np.ndarray):
    pass


@pytest.mark.parametrize("read", [
    lambda line, polyline: line.start_point,
    lambda line, polyline: line.length,
    lambda line, polyline: polyline.points,
    lambda line, polyline: polyline.end_point,
], ids=["line start", "line length", "polyline points", "polyline end"])  # fmt: skip
@pytest.mark.filterwarnings("ignore:the matrix subclass:PendingDeprecationWarning")
def test_a_matrix_subclass_as_transformation_is_multiplied_by_its_own_rules(read):
    m = np.eye(4)
    m[0, 0], m[1, 3] = 2.0, 1.0

    def placed(transformation):
        line = g.Line(g.Point(1, 2, 3), g.Point(4, 5, 6))
        polyline = g.Polyline([g.Point(1, 2, 3), g.Point(4, 5, 6)])
        line._transformation = polyline._transformation = transformation
        return read(line, polyline)

    assert placed(m.view(PlainSubclass)) == placed(m)
    # np.matrix keeps its products two-dimensional: the row of one product has no second item.
    with pytest.raises(IndexError, match="^index 1 is out of bounds for axis 0 with size 1$"):
        placed(np.matrix(m))


def test_group_children():
    a, b, c, d, e = (Marker() for _ in range(5))
    group = Group((a, b))
    assert group.children == [a, b] and type(group.children) is list
    group.children.append(c)
    assert group._children == [a, b, c]
    group.add(d)
    group.add([e, a])
    group.add((b,))
    group.add({c})
    assert group.children[:7] == [a, b, c, d, e, a, b] and group.children[7] == {c}
    assert Group([])._name == "group" and Group([]).children == []
    source = [a]
    assert Group(source).children is not source
    with pytest.raises(TypeError):
        Group(5)


def test_group_placement_leaves_the_children():
    a = Marker()
    group = Group([a]).translate((1, 0, 0))
    assert a._transformation.tolist() == np.identity(4).tolist()
    assert group._transformation[0, 3] == 1.0


def test_group_duplicate():
    a, b = Marker(), Marker()
    inner = Group([b])
    group = Group([a, inner]).translate((1, 0, 0))
    duplicate = group.duplicate()
    assert type(duplicate) is Group and duplicate is not group
    assert duplicate.children[0] is a
    assert duplicate.children[1] is not inner and duplicate.children[1].children == [b]
    assert duplicate._transformation is group._transformation
    duplicate.translate((1, 0, 0))
    assert group._transformation[0, 3] == 1.0

    class MyGroup(Group):
        pass

    assert type(MyGroup([a]).duplicate()) is Group


def group_holding_itself():
    group = Group([])
    group.add(group)
    return group


def chain_of_groups(depth=20_000):
    group = Group([])
    for _ in range(depth):
        group = Group([group])
    return group


@pytest.mark.parametrize("make", [group_holding_itself, chain_of_groups], ids=["cycle", "chain"])
@pytest.mark.parametrize("walk", [lambda group: group.duplicate(), lambda group: group._to_trimesh(),
                                  g._GLTF.to_gltf], ids=["duplicate", "_to_trimesh", "to_gltf"])
def test_groups_nested_too_deep_raise_recursion_error(make, walk):
    group = make()
    with pytest.raises(RecursionError):
        walk(group)
    assert g.trimesh_logger.disabled is False


def test_group_scene_of_nothing():
    scene = Group([])._to_trimesh()
    assert isinstance(scene, g.trimesh.Scene)
    base = scene.graph.base_frame
    assert len(base) == 32 and int(base, 16) >= 0 and base == base.lower()
    assert len(scene.geometry) == 0 and scene.graph.to_edgelist() == []


def test_material_defaults():
    a, b = Material(), Material()
    assert (a.name, a.density, a.price, a.roughness, a.metalness, a.opacity) == (
        None, None, None, 1.0, 0.5, 1.0)
    assert a.color is b.color and a.color == Color(221, 221, 221)
    assert a.uuid.version == 1 and a.uuid != b.uuid
    assert list(vars(a)) == ["uuid", "name", "density", "price", "color", "roughness", "metalness",
                             "opacity"]


def test_material_values():
    m = Material("steel", 7850, 12.5, roughness=1, metalness=0, opacity=np.float32(0.5))
    assert (m.name, m.density, m.price) == ("steel", 7850, 12.5)
    assert (m.roughness, m.metalness, m.opacity) == (1.0, 0.0, 0.5)
    assert all(type(v) is float for v in (m.roughness, m.metalness, m.opacity))
    with pytest.raises(TypeError, match="takes at most 4 positional arguments"), pytest.warns(DeprecationWarning):
        Material("a", 1, 2, "MeshStandardMaterial", 4)


def test_material_deprecated_arguments():
    init = Material.__init__
    depth = 0
    while hasattr(init, "__wrapped__"):
        init, depth = init.__wrapped__, depth + 1
    assert depth == 4 and type(init).__name__ == "compiled_function"
    with pytest.warns(DeprecationWarning, match="threejs_roughness"):
        assert Material(threejs_roughness=0.25).roughness == 0.25
    with pytest.warns(DeprecationWarning, match="threejs_opacity"):
        assert Material(threejs_opacity=0.5).opacity == 0.5
    with pytest.warns(DeprecationWarning, match="threejs_type"):
        m = Material(threejs_type="MeshPhongMaterial")
    assert "threejs_type" not in vars(m) and "MeshPhongMaterial" not in vars(m).values()
    with pytest.warns(DeprecationWarning, match="threejs_type"):
        assert Material("a", 1, 2, "MeshPhongMaterial").name == "a"


@pytest.fixture
def fake_trimesh(monkeypatch):
    calls = []
    visual = types.SimpleNamespace(
        material=types.SimpleNamespace(PBRMaterial=lambda **kw: calls.append(("pbr", kw)) or "pbr"),
        TextureVisuals=lambda **kw: calls.append(("visuals", kw)) or "visuals")
    monkeypatch.setattr(g, "trimesh", types.SimpleNamespace(visual=visual))
    return calls


@pytest.mark.parametrize("opacity, mode", [(1.0, "OPAQUE"), (1 + 1e-12, "OPAQUE"), (0.999, "BLEND"),
                                           (0.5, "BLEND")])
def test_material_export_arguments(fake_trimesh, opacity, mode):
    assert Material(name="m", opacity=opacity)._to_trimesh() == "visuals"
    (_, pbr), (_, visuals) = fake_trimesh
    assert list(pbr) == ["name", "metallicFactor", "roughnessFactor", "alphaMode", "alphaCutoff",
                         "baseColorFactor"]
    assert pbr == {"name": "m", "metallicFactor": 0.5, "roughnessFactor": 1.0, "alphaMode": mode,
                   "alphaCutoff": 1.0, "baseColorFactor": [221 / 255, 221 / 255, 221 / 255, opacity]}
    assert visuals == {"material": "pbr"}


def test_material_export():
    visuals = Material(color=Color(255, 0, 51), opacity=0.5)._to_trimesh()
    assert isinstance(visuals, g.trimesh.visual.TextureVisuals)
    assert visuals.material.baseColorFactor.tolist() == [255, 0, 51, 128]
    assert visuals.material.alphaMode == "BLEND"
    m = Material()
    m.color = types.SimpleNamespace(rgb=(1, 2))
    with pytest.raises(ValueError, match="not enough values to unpack"):
        m._to_trimesh()
    m.opacity = "opaque"
    with pytest.raises(TypeError):
        m._to_trimesh()
