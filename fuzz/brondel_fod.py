"""brondel's ".fod" readers over arbitrary text: the dispatch and dump block of OutputFileParser
and the tables and parameters of _ParserV19 must give the result or failure of the plain reader
with the classes' own patterns (tests/brondel/reference.py)."""

import io
import warnings

import atheris
from common import run, twins

import tarnel.external.brondel as br

ref = twins("brondel/reference.py")
MARKERS = ["[VERSION EXTERNALS]", "[END OF VERSION EXTERNALS]", "PileCalc.dll=19.3", "[MODEL]",
           "[END OF MODEL]", "1 : Model = Tension", "[CALCULATIONTYPE]",
           "[END OF CALCULATIONTYPE]", "  1 : Main calculationtype = ", "[END OF INPUT DATA]",
           "[DUMPFILE OUTPUT]", "[END OF DUMPFILE OUTPUT]", "[TABLE]", "[COLUMN INDICATION]",
           "[END OF COLUMN INDICATION]", "[DATA]", "[END OF DATA]", "[END OF TABLE]",
           "[CALCULATION PARAMETERS BEARING PILES EC 7]",
           "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]", "\r\n",
           "  2 : Sub calculationtype", "[END OF "]
# One pass, so that the letters of a marker put in stay as they are.
MARKERS = {0x41 + k: marker for k, marker in enumerate(MARKERS)}


def verification(text):
    parser = br._VerificationParserV19.__new__(br._VerificationParserV19, None)
    parser._raw_results = text
    return parser.calculation_parameters


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    as_pandas = provider.ConsumeBool()
    text = provider.ConsumeUnicode(provider.remaining_bytes())
    text = text.translate(MARKERS)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ref.assert_same_outcome(ref.outcome(ref.kit_dispatch, text),
                                ref.outcome(ref.ref_dispatch, text))
        direct = ref.outcome(lambda: br._PreliminaryTensionParserV17(io.StringIO(text)).raw_results)
        ref.assert_same_outcome(direct, ref.outcome(ref.dump, text))
        ref.assert_same_outcome(ref.outcome(br._ParserV19._parse_tables, text, as_pandas),
                                ref.outcome(ref.parse_tables, text, as_pandas))
        ref.assert_same_outcome(ref.outcome(verification, text),
                                ref.outcome(ref.verification_parameters, text))


if __name__ == "__main__":
    run(test_one_input)
