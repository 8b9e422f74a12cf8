"""The base of every record: texts in and out of the fixed text fields."""

import ctypes
from typing import Optional, Tuple, Union

from ._charset import PRINTER_LETTERS

# Texts in records are Windows-1250 unless the library was switched to UTF-8
# with Code.TEXT_UTF8.
TEXT_ENCODING = "cp1250"

def decode_printer_text(raw: bytes) -> str:
    """A text in the printer's character set as a str: Windows-1250 with the
    18 Polish letters at their Mazovia code points (a byte that is neither
    shows as U+FFFD)."""
    return "".join(PRINTER_LETTERS.get(byte) or bytes([byte]).decode("cp1250", errors="replace")
                   for byte in raw)


class Record(ctypes.Structure):
    """A record of include/tavo.h. Fields are plain ctypes fields
    (``line.price = 350``); texts go through set_text and get_text, which
    encode and decode Windows-1250 and keep every text inside its field."""

    def _text_field(self, name: str, index: Optional[int]) -> Tuple[int, int]:
        """Address and width of one text of field name."""
        field_type = dict(self._fields_).get(name)
        if field_type is None:
            raise AttributeError(f"{type(self).__name__} has no field {name}")
        descriptor = getattr(type(self), name)
        address = ctypes.addressof(self) + descriptor.offset
        if getattr(field_type, "_type_", None) is ctypes.c_char:
            if index is not None:
                raise TypeError(f"{type(self).__name__}.{name} holds one text: no index")
            return address, field_type._length_
        row = getattr(field_type, "_type_", None)
        if getattr(row, "_type_", None) is ctypes.c_char:
            if index is None or not 0 <= index < field_type._length_:
                raise IndexError(f"{type(self).__name__}.{name} holds {field_type._length_} texts: "
                                 f"index {index!r}")
            return address + index * row._length_, row._length_
        raise TypeError(f"{type(self).__name__}.{name} is not a text field")

    def set_text(self, name: str, text: Union[str, bytes], index: Optional[int] = None,
                 encoding: str = TEXT_ENCODING) -> None:
        """Store text (str, encoded strictly, or bytes as they are) in field
        name (element index of an array of texts) with its terminating NUL;
        the rest of the field is cleared. Raises ValueError when it does not
        fit and UnicodeEncodeError when a character has no Windows-1250 byte:
        a text is never cut or altered silently."""
        data = text.encode(encoding) if isinstance(text, str) else bytes(text)
        address, width = self._text_field(name, index)
        if len(data) >= width or b"\0" in data:
            raise ValueError(f"{type(self).__name__}.{name} takes at most {width - 1} bytes without "
                             f"NUL, not {len(data)}")
        ctypes.memset(address, 0, width)
        ctypes.memmove(address, data, len(data))

    def get_bytes(self, name: str, index: Optional[int] = None) -> bytes:
        """The bytes of a text field up to its first NUL (never past the field)."""
        address, width = self._text_field(name, index)
        raw = ctypes.string_at(address, width)
        return raw.split(b"\0", 1)[0]

    def get_text(self, name: str, index: Optional[int] = None, encoding: str = TEXT_ENCODING) -> str:
        """The text of a field, decoded; a byte the encoding lacks (texts
        from printer answers come as the printer sent them) shows as U+FFFD."""
        return self.get_bytes(name, index).decode(encoding, errors="replace")

    def get_printer_text(self, name: str, index: Optional[int] = None) -> str:
        """The text of a field that a reader filled from a printer answer,
        decoded from the printer's character set."""
        return decode_printer_text(self.get_bytes(name, index))

    def clear(self) -> None:
        """Set every byte of the record to zero."""
        ctypes.memset(ctypes.addressof(self), 0, ctypes.sizeof(self))
