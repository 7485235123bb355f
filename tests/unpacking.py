"""The interpreter's own unpacking texts: from 3.14 on they tell the size of an exact list, tuple
or dict that holds too many values."""


def too_many(value, count):
    """str() of the ValueError of `a, b, ... = value` with `count` names."""
    names = "".join(f"v{i}, " for i in range(count))
    try:
        exec(f"{names}= value", {"value": value})
    except ValueError as error:
        return str(error)
    raise AssertionError(f"{value!r} unpacks into {count} names")
