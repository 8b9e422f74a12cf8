"""Loading tavo.dll or libtavo.so with every function's prototype."""

import ctypes
import os

from ._api import FUNCTIONS

_loaded = {}


def default_library():
    """tavo.dll on Windows, libtavo.so elsewhere, looked up as the system
    looks up libraries (PATH and the program's folder on Windows,
    LD_LIBRARY_PATH and ldconfig's folders on Linux)."""
    return "tavo.dll" if os.name == "nt" else "libtavo.so"


def load_library(path=None):
    """The library with argtypes and restype set on every exported function.

    path: a file name or full path; default: the environment variable
    TAVO_LIBRARY, else default_library(). The same library object is
    returned for the same path."""
    path = path or os.environ.get("TAVO_LIBRARY") or default_library()
    if path in _loaded:
        return _loaded[path]
    if os.name == "nt":
        if ctypes.sizeof(ctypes.c_void_p) != 4:
            raise OSError("tavo.dll is a 32-bit DLL: run it from a 32-bit Python")
        library = ctypes.WinDLL(path)  # __stdcall
    else:
        library = ctypes.CDLL(path)
    for name, result, arguments in FUNCTIONS:
        function = getattr(library, name)
        function.restype = result
        function.argtypes = list(arguments)
    _loaded[path] = library
    return library


__all__ = ["default_library", "load_library"]
