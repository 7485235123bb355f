"""Quick start: run an analysis on a worker of the local platform and read its result.

The local platform (devplatform) stands in for the web services and the workers; here one worker
serves the queue "wordcount" and counts the words of the text file it receives.
"""

import base64
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

import devplatform  # noqa: E402
from tarnel.core import _Context  # noqa: E402
from tarnel.external.ostrel import ExternalProgram, _JobContent, _get_file_body  # noqa: E402


class WordCountAnalysis(ExternalProgram):
    """Sends a text to the "wordcount" worker and reads back its report."""

    def __init__(self, text):
        super().__init__(queue_name="wordcount", version=1)
        self.text = text

    def _generate_job_content(self):
        return _JobContent(input_file=base64.b64encode(self.text.encode()).decode())

    def get_report(self):
        return _get_file_body(self._get_result_content()["report"]).getvalue().decode()


def word_count_worker(content):
    job = json.loads(content)
    text = base64.b64decode(job["input_file"]).decode()
    report = f"{len(text.split())} words, {len(text)} characters"
    return "SUCCESS", "", {"report": base64.b64encode(report.encode()).decode()}


def main():
    with devplatform.Platform() as platform:
        import os

        os.environ["TARNEL_API_ENDPOINT"] = platform.url
        _Context.job_token = platform.token
        platform.worker("wordcount", word_count_worker, polls=1)

        analysis = WordCountAnalysis("The quick brown fox jumps over the lazy dog")
        analysis.execute(timeout=10)
        print("Report:", analysis.get_report())
        print("Requests:", ", ".join(f"{r.method} {r.path}" for r in platform.requests))


if __name__ == "__main__":
    main()
