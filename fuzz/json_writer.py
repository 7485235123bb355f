"""The JSON text writer over generated values, in both of its forms, against json.dumps: the same
text, or the same exception type and message."""

import json
import math

import atheris
from common import run, same_outcome

from tarnel._bindtest_json import json_dumps


class Int(int):
    pass


class Float(float):
    def __repr__(self):
        return "Float()"


class Str(str):
    pass


class List(list):
    pass


class Dict(dict):
    pass


SPECIAL = [math.nan, math.inf, -math.inf, -0.0, 5e-324, 1e16, 1e-7, 2**64, -(2**63)]


def value(provider, depth):
    choice = provider.ConsumeIntInRange(0, 14 if depth else 8)
    if choice == 0:
        return provider.ConsumeInt(provider.ConsumeIntInRange(1, 12))
    if choice == 1:
        return provider.ConsumeFloat()
    if choice == 2:
        return provider.ConsumeUnicode(provider.ConsumeIntInRange(0, 12))
    if choice == 3:
        return provider.PickValueInList([None, True, False])
    if choice == 4:
        return provider.PickValueInList(SPECIAL)
    if choice == 5:
        return Int(provider.ConsumeInt(4))
    if choice == 6:
        return Float(provider.ConsumeFloat())
    if choice == 7:
        return Str(provider.ConsumeUnicode(4))
    if choice == 8:
        return provider.PickValueInList([object(), b"x", {1, 2}, 1j])
    items = [value(provider, depth - 1) for _ in range(provider.ConsumeIntInRange(0, 4))]
    if choice == 9:
        return items
    if choice == 10:
        return tuple(items)
    if choice == 11:
        return List(items)
    keys = [key(provider) for _ in items]
    if choice == 12:
        return Dict(zip(keys, items))
    return dict(zip(keys, items))


def key(provider):
    return provider.PickValueInList(
        ["k", "", "é", "\ud800", 1, -2**70, 1.5, math.nan, True, False, None, (1,), b"k", Str("s")]
    )


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    subject = value(provider, 4)
    if provider.ConsumeBool():
        subject = [subject, subject] if provider.ConsumeBool() else {"a": subject}
    same_outcome(lambda: json_dumps(subject, None), lambda: json.dumps(subject))
    same_outcome(lambda: json_dumps(subject, 2), lambda: json.dumps(subject, indent=2))


if __name__ == "__main__":
    run(test_one_input)
