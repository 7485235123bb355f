import random

import numpy as np
import pytest

from tarnel.core import Color


def test_components_and_protocols():
    color = Color(255, 165, 0)
    assert (color.r, color.g, color.b) == (255, 165, 0)
    assert color.rgb == (255, 165, 0)
    assert tuple(color) == (255, 165, 0)
    assert color == Color(255, 165, 0)
    assert color != Color(255, 165, 1)
    assert color != (255, 165, 0)
    assert hash(color) == hash(Color(255, 165, 0))
    assert repr(color) == "Color(r=255, g=165, b=0)"


def test_numpy_integers_are_accepted_as_ints():
    color = Color(np.int64(1), np.uint8(2), 3)
    assert color.rgb == (1, 2, 3)
    assert type(color.r) is int


@pytest.mark.parametrize(
    "args, error, message",
    [
        ((1.0, 0, 0), TypeError, "Color component 'r' must be an int, not float"),
        ((0, "1", 0), TypeError, "Color component 'g' must be an int, not str"),
        ((0, 0, True), TypeError, "Color component 'b' must be an int, not bool"),
        ((0, None, 0), TypeError, "Color component 'g' must be an int, not NoneType"),
        ((-1, 0, 0), ValueError, "Color component 'r' must be between 0 and 255, got -1"),
        ((0, 0, 256), ValueError, "Color component 'b' must be between 0 and 255, got 256"),
    ],
)
def test_invalid_components(args, error, message):
    with pytest.raises(error) as info:
        Color(*args)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "color, code",
    [
        (Color.black(), 0),
        (Color.white(), 16777215),
        (Color(255, 165, 0), 42495),
        (Color(1, 0, 0), 1),
        (Color(0, 1, 0), 256),
        (Color(0, 0, 1), 65536),
    ],
)
def test_hollant_code(color, code):
    assert color.hollant == code
    assert Color.from_hollant(code) == color


def test_hollant_round_trip():
    edges = [0, 1, 255, 256, 65535, 65536, 16777214, 16777215]
    sample = edges + list(range(0, 1 << 24, 4099)) + random.Random(7).sample(range(1 << 24), 2000)
    for code in sample:
        assert Color.from_hollant(code).hollant == code


@pytest.mark.parametrize(
    "code, error", [(-1, ValueError), (16777216, ValueError), (1.0, TypeError), (True, TypeError), ("1", TypeError)]
)
def test_invalid_hollant_code(code, error):
    with pytest.raises(error, match="Colour code"):
        Color.from_hollant(code)


def test_random_colours_are_valid_and_vary():
    colors = {Color.random() for _ in range(50)}
    assert len(colors) > 1
    assert all(isinstance(c, Color) and all(0 <= v <= 255 for v in c) for c in colors)
