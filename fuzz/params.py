"""The parameter-set serialisers over generated stored sets: the caller's set never changes, a
second call gives the same outcome, and no call ends in SystemError."""

import copy
import re

import atheris
from common import run

from tarnel.parametrization import _FIELD_TYPE_MAPPING, _deserialize_params, _serialize_params

TYPES = sorted(_FIELD_TYPE_MAPPING) + ["DynamicArray", "table", "number"]
KEYS = ["a", "b", "c", "a.b", ""]


def leaf(provider):
    choice = provider.ConsumeIntInRange(0, 9)
    if choice == 0:
        return provider.ConsumeIntInRange(-3, 3)
    if choice == 1:
        return f"20{provider.ConsumeIntInRange(0, 99):02}-0{provider.ConsumeIntInRange(0, 9)}-1{provider.ConsumeIntInRange(0, 9)}"
    if choice == 2:
        return {k: provider.ConsumeIntInRange(-1, 300) for k in "rgb"[: provider.ConsumeIntInRange(0, 3)]}
    if choice == 3:
        return {"lat": provider.ConsumeFloat(), "lon": provider.ConsumeFloat()}
    if choice == 4:
        return provider.ConsumeUnicode(4)
    if choice == 5:
        return None
    if choice == 6:
        return provider.ConsumeFloat()
    if choice == 7:
        return tuple(leaf(provider) for _ in range(provider.ConsumeIntInRange(0, 2)))
    return provider.ConsumeBool()


def tree(provider, depth):
    if depth == 0 or provider.ConsumeIntInRange(0, 3) == 0:
        return leaf(provider)
    if provider.ConsumeBool():
        return [tree(provider, depth - 1) for _ in range(provider.ConsumeIntInRange(0, 3))]
    return {provider.PickValueInList(KEYS): tree(provider, depth - 1)
            for _ in range(provider.ConsumeIntInRange(0, 3))}


def types(provider):
    result = {}
    for _ in range(provider.ConsumeIntInRange(0, 4)):
        path = ".".join(provider.PickValueInList(KEYS) for _ in range(provider.ConsumeIntInRange(1, 3)))
        description = {"type": provider.PickValueInList(TYPES)}
        if provider.ConsumeBool():
            description["sub_types"] = {provider.PickValueInList(KEYS): {"type": provider.PickValueInList(TYPES)}}
        result[path] = description
    return result


def containers(value, found):
    if isinstance(value, (dict, list, tuple)):
        found.append(value)
        for item in value.values() if isinstance(value, dict) else value:
            containers(item, found)
    return found


def outcome(call):
    try:
        # Objects without a repr of their own differ by address alone.
        return ("value", re.sub(r" at 0x[0-9a-f]+", "", repr(call())))
    except SystemError:
        raise
    except Exception as error:  # noqa: BLE001 - any other outcome is compared between calls
        return (type(error), str(error))


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    params = {provider.PickValueInList(KEYS): tree(provider, 4) for _ in range(provider.ConsumeIntInRange(0, 3))}
    param_types = types(provider)
    before, identities = copy.deepcopy(params), [id(c) for c in containers(params, [])]
    first = outcome(lambda: _deserialize_params(param_types, params))
    assert params == before and [id(c) for c in containers(params, [])] == identities
    assert outcome(lambda: _deserialize_params(param_types, params)) == first
    serialised = outcome(lambda: _serialize_params(params))
    assert params == before and outcome(lambda: _serialize_params(params)) == serialised


if __name__ == "__main__":
    run(test_one_input)
