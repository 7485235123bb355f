"""Texts that the running interpreter writes itself, for the tests' expected values.

The tables of the tests are written as 3.11 renders annotations (`Union[a, b]`, `Optional[a]`).
Newer interpreters render the same objects otherwise (`a | b`, `a | None`); `running(text)` gives
the text the running interpreter prints for the objects that the 3.11 text names, taking the
forms from the running `typing` and `inspect` themselves. `message_of(call)` is the message of
the error that a plain Python operation raises here; `too_many(value, count)` that of unpacking
too many values, which from 3.14 on tells the size of an exact list, tuple or dict.
"""
import inspect
import re
import typing


def _probe(annotation):
    return inspect.formatannotation(annotation)


# How the running interpreter writes a union of two, an optional and a union with None.
_PAIR = _probe(typing.Union[int, str])
_OPTIONAL = _probe(typing.Optional[int])
_WITH_NONE = _probe(typing.Union[int, str, None])
_REWRITES = (_PAIR, _OPTIONAL, _WITH_NONE) != ("Union[int, str]", "Optional[int]",
                                                "Union[int, str, NoneType]")
if _REWRITES:
    # The forms known to differ from 3.11's: members joined by " | ", None as "None".
    assert (_PAIR, _OPTIONAL, _WITH_NONE) == ("int | str", "int | None", "int | str | None"), (
        _PAIR, _OPTIONAL, _WITH_NONE)

_HEAD = re.compile(r"(?<![\w.])(?:typing\.)?(Union|Optional)\[")


def _arguments(text, start):
    """The top-level comma-separated arguments of the subscript opened at `start` (just past its
    "["), and the index past its "]"."""
    depth, parts, begin, quote = 0, [], start, None
    for i in range(start, len(text)):
        ch = text[i]
        if quote:
            if ch == quote:
                quote = None
        elif ch in "'\"":
            quote = ch
        elif ch in "[(":
            depth += 1
        elif ch in "])":
            if depth == 0:
                parts.append(text[begin:i].strip())
                return parts, i + 1
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(text[begin:i].strip())
            begin = i + 1
    raise ValueError(f"unbalanced subscript in {text!r}")


def running(text):
    """`text`, written as 3.11 renders annotations, as the running interpreter renders them."""
    if not _REWRITES:
        return text
    out, at = [], 0
    while match := _HEAD.search(text, at):
        out.append(text[at:match.start()])
        parts, at = _arguments(text, match.end())
        parts = [running(part) for part in parts]
        if match.group(1) == "Optional":
            parts.append("None")
        out.append(" | ".join("None" if part == "NoneType" else part for part in parts))
    out.append(text[at:])
    return "".join(out)


def message_of(call):
    """str() of the exception that `call()` raises."""
    try:
        call()
    except Exception as error:  # noqa: BLE001 - any error's text is wanted
        return str(error)
    raise AssertionError(f"{call} raised nothing")


# The interpreter's own texts that the tests meet.
FLOAT_DIVISION = message_of(lambda: 1.0 / 0.0)
UNHASHABLE_KEY = message_of(lambda: {}.get([1]))
UNHASHABLE_ELEMENT = message_of(lambda: set().add([1]))
UNHASHABLE_TUPLE_ELEMENT = message_of(lambda: set().add(("", [1])))


def too_many(value, count):
    """str() of the ValueError of `a, b, ... = value` with `count` names."""
    names = "".join(f"v{i}, " for i in range(count))
    try:
        exec(f"{names}= value", {"value": value})
    except ValueError as error:
        return str(error)
    raise AssertionError(f"{value!r} unpacks into {count} names")
