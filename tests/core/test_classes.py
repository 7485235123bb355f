import inspect
import warnings

import pytest

from tarnel.core import (
    _OrderedClass,
    _removed_argument_deprecation,
    _renamed_argument_deprecation,
)


class TestOrderedClass:
    def test_fields_in_definition_order_without_dunders(self):
        class Form(metaclass=_OrderedClass):
            """Doc."""

            zeta = 1
            alpha = 2
            _helper = [3]

            def method(self):
                pass

            zeta = 4  # rebinding keeps the first position

        assert Form.__fields__ == ["zeta", "alpha", "_helper", "method"]
        assert Form.zeta == 4
        assert Form.__doc__ == "Doc."

    def test_each_subclass_lists_its_own_body(self):
        class Base(metaclass=_OrderedClass):
            a = 1

        class Child(Base):
            c = 3
            b = 2

        class Empty(Base):
            pass

        assert Base.__fields__ == ["a"]
        assert Child.__fields__ == ["c", "b"]
        assert Empty.__fields__ == []
        assert type(Child) is _OrderedClass

    def test_prepare_gives_a_plain_dict(self):
        assert type(_OrderedClass.__prepare__("X", ())) is dict


class _CompiledLike:
    """A callable that is not a Python function, as the compiled constructors are."""

    def __init__(self):
        self.__name__ = self.__qualname__ = "__init__"
        self.__doc__ = "Compiled constructor."
        self.__signature__ = inspect.Signature(
            [
                inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD),
                inspect.Parameter("name", inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None),
                inspect.Parameter("density", inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None),
                inspect.Parameter("price", inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None),
                inspect.Parameter("threejs_type", inspect.Parameter.KEYWORD_ONLY, default="MeshStandardMaterial"),
                inspect.Parameter("roughness", inspect.Parameter.KEYWORD_ONLY, default=1.0),
                inspect.Parameter("metalness", inspect.Parameter.KEYWORD_ONLY, default=0.5),
            ]
        )

    def __call__(self, obj, *args, **kwargs):
        bound = self.__signature__.bind(obj, *args, **kwargs)
        bound.apply_defaults()
        obj.received = dict(bound.arguments)
        del obj.received["self"]


def _material_class():
    init = _CompiledLike()
    init = _removed_argument_deprecation("threejs_type", 4, 87)(init)
    init = _renamed_argument_deprecation("threejs_metalness", "metalness", 87)(init)
    init = _renamed_argument_deprecation("threejs_roughness", "roughness", 87)(init)
    return type("Material", (), {"__init__": init})


@pytest.fixture
def Material():
    return _material_class()


class TestDeprecations:
    def test_current_names_pass_without_warning(self, Material):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            material = Material("steel", 7850, roughness=0.2, metalness=0.9)
        assert material.received == {
            "name": "steel",
            "density": 7850,
            "price": None,
            "threejs_type": "MeshStandardMaterial",
            "roughness": 0.2,
            "metalness": 0.9,
        }

    @pytest.mark.parametrize("old, new", [("threejs_roughness", "roughness"), ("threejs_metalness", "metalness")])
    def test_renamed_keyword_warns_and_is_forwarded(self, Material, old, new):
        message = f"Argument '{old}' is renamed to '{new}' and will be removed in version 87"
        with pytest.warns(DeprecationWarning) as record:
            material = Material(**{old: 0.3})
        assert [str(w.message) for w in record] == [message]
        assert record[0].filename == __file__
        assert material.received[new] == 0.3

    def test_renamed_and_new_together_is_an_error(self, Material):
        with pytest.warns(DeprecationWarning), pytest.raises(TypeError, match="both 'threejs_roughness' and"):
            Material(threejs_roughness=0.1, roughness=0.2)

    def test_removed_positional_argument_is_dropped(self, Material):
        with pytest.warns(DeprecationWarning, match="Argument 'threejs_type' is deprecated .* version 87") as record:
            material = Material("m", 1, 2, "MeshBasicMaterial")
        assert record[0].filename == __file__
        assert material.received["threejs_type"] == "MeshStandardMaterial"
        assert (material.received["name"], material.received["price"]) == ("m", 2)

    def test_removed_keyword_argument_warns_and_reaches_the_function(self, Material):
        # The constructor still accepts the keyword (and checks its type).
        with pytest.warns(DeprecationWarning, match="Argument 'threejs_type' is deprecated"):
            material = Material(threejs_type="MeshBasicMaterial")
        assert material.received["threejs_type"] == "MeshBasicMaterial"

    def test_wrapper_shows_the_wrapped_callable(self):
        init = _CompiledLike()
        wrapped = _renamed_argument_deprecation("a", "b", 1)(_removed_argument_deprecation("c", 1, 1)(init))
        assert inspect.signature(wrapped) == init.__signature__
        assert inspect.unwrap(wrapped) is init
        assert (wrapped.__name__, wrapped.__doc__) == ("__init__", "Compiled constructor.")
