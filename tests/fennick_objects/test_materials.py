"""Material base, reinforcement and concrete materials, with the base-first
serialisation rule over overridden bases."""

import inspect

import pytest

import tarnel.external.fennick.objects as fo

STR_REFUSAL = "Argument '{}' has incorrect type (expected str, got {})"
MATERIAL_KEYS = ["id", "name", "e_modulus", "g_modulus", "poisson", "unit_mass", "specific_heat",
                 "thermal_expansion", "thermal_conductivity", "is_default", "order_in_code",
                 "thermal_state"]
STEEL_KEYS = MATERIAL_KEYS + ["bar_surface", "fyk", "ftk_by_fyk", "epsuk", "ftk", "class",
                              "type", "fabrication", "diagram_type"]
CONCRETE_KEYS = MATERIAL_KEYS + ["fck", "stone_diameter", "cement_class", "aggregate_type",
                                 "diagram_type", "silica_fume", "plain_concrete_diagram",
                                 "dep_params"]
DEPENDENT = ["E_cm", "eps_c1", "eps_c2", "eps_c3", "eps_cu1", "eps_cu2", "eps_cu3", "F_ctm",
             "F_ctk_0_05", "F_ctk_0_95", "n_factor", "F_cm"]
DEPENDENT_KEYS = ["Ecm", "Epsc1", "Epsc2", "Epsc3", "Epscu1", "Epscu2", "Epscu3", "Fctm",
                  "Fctk_0_05", "Fctk_0_95", "NFactor", "Fcm"]
FLOATS = ["e_modulus", "g_modulus", "poisson", "unit_mass", "specific_heat", "thermal_expansion",
          "thermal_conductivity"]
MATERIAL_SIG = ("self, id_: int, name: str, e_modulus: float, g_modulus: float, poisson: float, "
                "unit_mass: float, specific_heat: float, thermal_expansion: float, "
                "thermal_conductivity: float, is_default: bool, order_in_code: int, "
                "thermal_state: tarnel.external.fennick.objects.ThermalState")
M = "tarnel.external.fennick.objects."


class Text(str):
    pass


@pytest.mark.parametrize("fn, text, defaults", [
    (fo._Material.__init__, f"({MATERIAL_SIG})", None),
    (fo.MatReinforcement.__init__, f"({MATERIAL_SIG}, bar_surface: {M}BarSurface)", None),
    (fo.MatReinforcementEc2.__init__,
     f"({MATERIAL_SIG}, bar_surface: {M}BarSurface, fyk: float, ftk_by_fyk: float, "
     f"epsuk: float, ftk: float, class_: {M}ReinfClass, type_: {M}ReinfType, "
     f"fabrication: {M}ReinfFabrication, diagram_type: {M}ReinfDiagramType)", None),
    (fo.MatConcrete.__init__, f"({MATERIAL_SIG})", None),
    (fo.MatConcreteEc2.__init__,
     f"({MATERIAL_SIG}, fck: float, stone_diameter: float, cement_class: {M}ConcCementClass, "
     f"aggregate_type: {M}ConcAggregateType, diagram_type: {M}ConcDiagramType, "
     f"silica_fume: bool, plain_concrete_diagram: bool, "
     f"dep_params: {M}ConcDependentParams = None)", (None,)),
    (fo.ConcDependentParams.__init__,
     "(self, " + ", ".join(f"{p}: float" for p in DEPENDENT) + ")", None),
], ids=["_Material", "MatReinforcement", "MatReinforcementEc2", "MatConcrete", "MatConcreteEc2",
        "ConcDependentParams"])
def test_signatures(fn, text, defaults):
    assert str(inspect.signature(fn)) == text
    assert (fn.__defaults__, fn.__kwdefaults__) == (defaults, None)


def test_namespaces_and_docs():
    for cls, members in [(fo._Material, ["__init__", "_serialize"]),
                         (fo.MatReinforcement, ["__init__", "_serialize"]),
                         (fo.MatReinforcementEc2, ["__init__", "_serialize"]),
                         (fo.MatConcrete, ["__init__"]),
                         (fo.ConcDependentParams, ["__init__", "_serialize"]),
                         (fo.MatConcreteEc2, ["__init__", "_serialize"])]:
        own = [k for k in vars(cls) if (not k.startswith("__") or k == "__init__")
               and not k.startswith("_abc")]
        assert own == members, cls
    assert fo.MatConcrete._serialize is fo._Material._serialize
    assert "create_matreinforcement_ec2" in fo.MatReinforcementEc2.__init__.__doc__
    assert "create_matconcrete_ec2" in fo.MatConcreteEc2.__init__.__doc__
    assert fo.ConcDependentParams.__init__.__doc__.startswith(
        "Collection of all MatConcreteEc2 dependent parameters.")
    assert fo.MatReinforcementEc2.__doc__ is None and fo.MatConcreteEc2.__doc__ is None


def test_reinforcement(steel_args, encode):
    args = steel_args(e_modulus=200, fyk=500, is_default=0, order_in_code="1",
                      class_=fo.ReinfClass.C, type_=fo.ReinfType.WIRE_FABRICS,
                      bar_surface=fo.BarSurface.SMOOTH, ftk=1.0)
    steel = fo.MatReinforcementEc2(*args.values())
    out = steel._serialize()
    assert list(out) == STEEL_KEYS and len(out) == 21
    values = [v for k, v in args.items()]
    assert list(out.values()) == values[:12] + values[12:13] + values[13:]
    assert type(out["e_modulus"]) is float and out["e_modulus"] == 200.0 and out["fyk"] == 500.0
    assert out["is_default"] == 0 and out["order_in_code"] == "1" and out["ftk"] == 1.0
    assert out["thermal_state"] is args["thermal_state"]
    json = encode(steel)
    assert (json["class"], json["type"], json["bar_surface"]) == (2, 2, 0)
    assert list(vars(steel)) == ["_id", "_name", "_e_modulus", "_g_modulus", "_poisson",
                                 "_unit_mass", "_specific_heat", "_thermal_expansion",
                                 "_thermal_conductivity", "_is_default", "_order_in_code",
                                 "_thermal_state", "_bar_surface", "_fyk", "_ftk_by_fyk", "_epsuk",
                                 "_ftk", "_class", "_type", "_fabrication", "_diagram_type"]
    assert steel.id == 1 and steel._serialize() is not out and steel._serialize() == out


def test_concrete(concrete_args, encode):
    params = fo.ConcDependentParams(*range(1, 13))
    concrete = fo.MatConcreteEc2(**concrete_args(
        fck=30, stone_diameter=1, silica_fume=1, plain_concrete_diagram=0,
        cement_class=fo.ConcCementClass.N, aggregate_type=fo.ConcAggregateType.BASALT,
        diagram_type=fo.ConcDiagramType.PARABOLIC, dep_params=params))
    out = concrete._serialize()
    assert list(out) == CONCRETE_KEYS and len(out) == 20
    assert (out["fck"], out["stone_diameter"]) == (30.0, 1.0) and type(out["fck"]) is float
    assert (out["silica_fume"], out["plain_concrete_diagram"]) == (1, 0)
    assert out["dep_params"] is params
    json = encode(concrete)
    assert (json["cement_class"], json["aggregate_type"], json["diagram_type"]) == (2, 3, 1)
    assert json["dep_params"] == dict(zip(DEPENDENT_KEYS, map(float, range(1, 13))))
    assert list(json["dep_params"]) == DEPENDENT_KEYS
    assert encode(fo.ConcCementClass.R) == 1
    no_params = fo.MatConcreteEc2(**concrete_args())._serialize()
    assert list(no_params)[-1] == "dep_params" and no_params["dep_params"] is None
    assert list(vars(concrete))[12:] == ["_fck", "_stone_diameter", "_cement_class",
                                         "_aggregate_type", "_diagram_type", "_silica_fume",
                                         "_plain_concrete_diagram", "_dep_params"]


def test_dependent_params():
    params = fo.ConcDependentParams(*range(12))
    assert params._serialize() == dict(zip(DEPENDENT_KEYS, map(float, range(12))))
    assert all(type(v) is float for v in params._serialize().values())
    assert list(vars(params)) == ["_" + p for p in DEPENDENT]
    with pytest.raises(TypeError) as info:
        fo.ConcDependentParams(1, 2, 3, None, *range(8))
    assert str(info.value) == "must be real number, not NoneType"
    with pytest.raises(TypeError):
        fo.ConcDependentParams(*range(11))
    with pytest.raises(TypeError):
        fo.ConcDependentParams(*range(13))


@pytest.mark.parametrize("cls, make", [("MatReinforcementEc2", "steel_args"),
                                       ("MatConcreteEc2", "concrete_args")])
def test_material_refusals(cls, make, request):
    args = request.getfixturevalue(make)
    cls = getattr(fo, cls)
    assert cls(**args(name=None))._serialize()["name"] is None
    for name, shown in [(5, "int"), (Text("B"), "Text"), (b"B", "bytes")]:
        with pytest.raises(TypeError) as info:
            cls(**args(name=name))
        assert str(info.value) == STR_REFUSAL.format("name", shown)
    for bad, text in [(None, "NoneType"), ("1", "str"), ([1], "list")]:
        with pytest.raises(TypeError) as info:
            cls(**args(poisson=bad))
        assert str(info.value) == f"must be real number, not {text}"
    # The float conversions come first, then the exact-str test.
    with pytest.raises(TypeError) as info:
        cls(**args(name=5, thermal_conductivity="x"))
    assert str(info.value) == "must be real number, not str"
    with pytest.raises(TypeError):
        cls(*args().values(), None)
    with pytest.raises(TypeError):
        cls(**args(unknown=1))


def test_abstract_materials_serve_subclasses(steel_args):
    class Steel(fo.MatReinforcement):
        def __init__(self, *args):
            super().__init__(*args)

    args = list(steel_args().values())[:13]
    steel = Steel(*args)
    assert list(steel._serialize()) == MATERIAL_KEYS + ["bar_surface"]

    class Concrete(fo.MatConcrete):
        def __init__(self, *args):
            super().__init__(*args)

    assert list(Concrete(*args[:12])._serialize()) == MATERIAL_KEYS


class Pairs(fo._OpenElementId):
    """A base whose _serialize returns pairs: the next class makes a dict of them."""

    def _serialize(self):
        return [("id", self.id * 10), ("extra", True)]


class Kept(fo._OpenElementId):
    """A base that returns a dict it keeps: the next class never changes it."""

    kept = {"id": "kept"}

    def _serialize(self):
        return self.kept


def test_base_first_over_overridden_bases(steel_args):
    class PairedSteel(fo.MatReinforcementEc2, Pairs):
        pass

    out = PairedSteel(**steel_args(id_=2))._serialize()
    assert list(out) == ["id", "extra"] + STEEL_KEYS[1:] and out["id"] == 20

    class KeptSteel(fo.MatReinforcementEc2, Kept):
        pass

    steel = KeptSteel(**steel_args())
    out = steel._serialize()
    assert Kept.kept == {"id": "kept"} and out["id"] == "kept" and out is not Kept.kept
    assert list(out) == STEEL_KEYS

    class Override(fo.MatReinforcementEc2):
        def _serialize(self):
            out = super()._serialize()
            out["more"] = 1
            return out

    out = Override(**steel_args())._serialize()
    assert list(out) == STEEL_KEYS + ["more"]


def test_a_subclass_override_of_a_middle_base(steel_args):
    class Middle(fo.MatReinforcement):
        def _serialize(self):
            return (("id", 0), ("bar_surface", "first"))

    class Leaf(fo.MatReinforcementEc2, Middle):
        pass

    assert [c.__name__ for c in Leaf.__mro__[:4]] == [
        "Leaf", "MatReinforcementEc2", "Middle", "MatReinforcement"]
    out = Leaf(**steel_args())._serialize()
    assert list(out) == ["id", "bar_surface"] + STEEL_KEYS[13:]
    assert out["bar_surface"] == "first"
