"""The sedrona ".sld" parser over arbitrary text: every class method must give the result or
failure of the plain reader with the parser's own patterns (tests/sedrona/sld_reference.py)."""

import atheris
from common import run, same_outcome, twins

import tarnel.external.sedrona as sd

ref = twins("sedrona/sld_reference.py")
P = sd.OutputFileParser
MARKERS = ["[Vertical]", "[End of Vertical]", "[Depths]", "[End of Depths]", "[Stresses]",
           "[Column Indication]", "[End of Column Indication]", "[Stress Data]",
           "[Time-dependent Data]", "[Vertical Data at Time]", "[End of Vertical Data at Time]",
           "[RESIDUAL SETTLEMENTS]", "[Results]", "[End of Results]", " =  X co-ordinate"]


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    text = provider.ConsumeUnicodeNoSurrogates(provider.remaining_bytes())
    for k, marker in enumerate(MARKERS):
        text = text.replace(chr(0x41 + k), marker)
    same_outcome(lambda: repr(P._parse_verticals(text)), lambda: repr(ref.parse_verticals(text)))
    same_outcome(lambda: repr(P._parse_vertical(text)), lambda: repr(ref.parse_vertical(text)))
    same_outcome(lambda: repr(P._parse_residual_settlements(text)),
                 lambda: repr(ref.parse_residual(text)))
    same_outcome(lambda: P._parse_results(text), lambda: ref.parse_results(text))


if __name__ == "__main__":
    run(test_one_input)
