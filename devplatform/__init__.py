"""Local stand-in of the platform's web services, for end-to-end tests of the kit.

    with Platform() as platform:
        platform.worker("sedrona", lambda content: ("SUCCESS", "", {"body": "..."}))
        ...  # point TARNEL_API_ENDPOINT at platform.url and the job token at platform.token
"""

from .common import AddonError
from .server import NO_BODY, STEPS, Platform, RecordedRequest

__all__ = ["NO_BODY", "STEPS", "AddonError", "Platform", "RecordedRequest"]
