"""What several melvar test files share: a material, the type-error texts, a model with a plane
and foreign objects, registry snapshots and the signature check of a creation method."""

import inspect

import tarnel.external.melvar.melvar as mv
import tarnel.external.melvar.object as mo

MAT = mo.Material(1, "C30/37")
ARG_TYPE = "Argument '{}' has incorrect type (expected str, got {})"
NAME_TYPE = ARG_TYPE.format("name", "int")


def square(m, z=0.0, prefix="K"):
    return [m.create_node(f"{prefix}{i}", x, y, z)
            for i, (x, y) in enumerate([(0, 0), (4, 0), (4, 4), (0, 4)], 1)]


class World:
    """A model with a square plane and an inner node, and a second model whose objects are
    foreign to the first."""

    def __init__(self, model=mv.Model):
        self.m = model()
        self.nodes = square(self.m)
        self.inner = self.m.create_node("I", 2, 2, 0)
        self.plane = self.m.create_plane(self.nodes, 0.2, material=MAT, internal_nodes=[self.inner])
        self.layer = self.m.create_layer("L")
        self.orthotropy = self.m.create_orthotropy("O", MAT, 0.2)
        self.stray = self.m.create_node("X", 9, 9, 9)  # registered, on no plane
        other = mv.Model()
        self.far_nodes = square(other)
        self.far_plane = other.create_plane(self.far_nodes, 0.2, material=MAT)
        self.far_layer = other.create_layer("L")
        self.far_orthotropy = other.create_orthotropy("O", MAT, 0.2)


def registries(m):
    """Every registry's entries in order (a dict's keys with its values), to compare before and
    after a refused call."""
    return {k: list(v.items()) if isinstance(v, dict) else list(v)
            for k, v in vars(m).items() if isinstance(v, (list, dict))}


def same_state(a, b):
    return list(vars(a).items()) == list(vars(b).items())


def check_signature(stub):
    """Model's method of the stub's name has the stub's signature, defaults, qualified name and a
    documented parameter for each of the stub's."""
    real = getattr(mv.Model, stub.__name__)
    assert inspect.signature(real) == inspect.signature(stub)
    assert real.__defaults__ == stub.__defaults__
    assert real.__kwdefaults__ == stub.__kwdefaults__
    assert real.__qualname__ == f"Model.{stub.__name__}"
    assert real.__module__ == "tarnel.external.melvar.melvar"
    for p in list(inspect.signature(stub).parameters)[1:]:
        assert f":param {p}:" in real.__doc__, (stub.__name__, p)
