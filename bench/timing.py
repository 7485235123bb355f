"""Timing shared by the benchmarks: best of several runs, both sides in turns, and a
kit-against-reference line."""

import gc
import time


def best(run, repeat, keep=False):
    """The shortest of `repeat` runs, in seconds. With `keep`, a run's result is freed after its
    time is taken, so that the caller's share of the work (dropping the result) is not timed."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        if keep:
            result = run()
            times.append(time.perf_counter() - start)
            del result
        else:
            run()
            times.append(time.perf_counter() - start)
    return min(times)


def timed(run, repeat):
    """The shortest of `repeat` runs, in seconds, and the last run's result."""
    shortest, out = float("inf"), None
    for _ in range(repeat):
        start = time.perf_counter()
        out = run()
        shortest = min(shortest, time.perf_counter() - start)
    return shortest, out


def compare(title, kit_run, reference_run, repeat=5, goal=None, width=58, keep=False):
    """Times both sides and prints their times and the speed-up; returns the speed-up."""
    t_kit, t_ref = best(kit_run, repeat, keep), best(reference_run, repeat, keep)
    ratio = t_ref / t_kit
    verdict = "" if goal is None else f" (goal: at least {goal:.1f}x)"
    print(f"{title:{width}s} kit {t_kit * 1e3:9.1f} ms   reference {t_ref * 1e3:9.1f} ms   "
          f"speed-up {ratio:5.2f}x{verdict}")
    return ratio


def without_gc(run):
    """`run` with the cyclic collector off, as timeit times it."""

    def timed():
        gc.disable()
        try:
            return run()
        finally:
            gc.enable()

    return timed


def in_turns(kit_run, reference_run, repeat, prepare=None):
    """The best times of both sides, in seconds. Their runs alternate, which side goes first
    swapping each turn, so that a change of the machine's load or memory state falls on both;
    `prepare` runs untimed before each run, and a run's result is dropped after its time is
    taken."""
    times = ([], [])
    for i in range(repeat):
        for side in ((0, 1) if i % 2 == 0 else (1, 0)):
            if prepare:
                prepare()
            start = time.perf_counter()
            result = (kit_run, reference_run)[side]()
            times[side].append(time.perf_counter() - start)
            del result
    return min(times[0]), min(times[1])
