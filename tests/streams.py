"""Streams that give fewer characters or bytes a read than asked, as pipes and sockets do."""

import io


class Capped:
    """Gives at most `size` a read (what is asked when None)."""

    def __init__(self, data, size):
        super().__init__(data)
        self.size = size

    def read(self, size=-1):
        if self.size is not None and not 0 <= size <= self.size:
            size = self.size
        return super().read(size)


class Chunks(Capped, io.StringIO):
    """A text stream that gives at most `size` characters a read."""


class ByteChunks(Capped, io.BytesIO):
    """A byte stream that gives at most `size` bytes a read."""
