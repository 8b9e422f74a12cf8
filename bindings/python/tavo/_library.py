"""Loading tavo.dll or libtavo.so.1 with every function's prototype."""

import ctypes
import os
import sys
from typing import Dict, Optional, Union

from ._api import FUNCTIONS

_loaded: Dict[str, ctypes.CDLL] = {}


def default_library() -> str:
    """tavo.dll on Windows, libtavo.so.1 elsewhere: the runtime library under
    the name programs load it by (its SONAME), so that an install without
    the development link libtavo.so serves."""
    return "tavo.dll" if os.name == "nt" else "libtavo.so.1"


def _open(path: str) -> ctypes.CDLL:
    if os.name != "nt":
        return ctypes.CDLL(path)  # LD_LIBRARY_PATH, the run path, ldconfig's cache, /usr/lib
    if ctypes.sizeof(ctypes.c_void_p) != 4:
        raise OSError("tavo.dll is a 32-bit DLL: run it from a 32-bit Python")
    if sys.version_info >= (3, 8):
        # The search every Windows program gets (its own folder, the system
        # folders, the current folder, PATH), not the narrower one that
        # Python 3.8 and later use for ctypes by default.
        return ctypes.WinDLL(path, winmode=0)  # __stdcall
    return ctypes.WinDLL(path)


def load_library(path: Optional[Union[str, "os.PathLike[str]"]] = None) -> ctypes.CDLL:
    """The library with argtypes and restype set on every exported function.

    path: a file name or full path; default: the environment variable
    TAVO_LIBRARY, else default_library(), found as the system finds
    libraries (PATH and the program's folder on Windows; LD_LIBRARY_PATH and
    ldconfig's folders on Linux). The same library object is returned for
    the same path."""
    name = os.fspath(path or os.environ.get("TAVO_LIBRARY") or default_library())
    if name in _loaded:
        return _loaded[name]
    try:
        library = _open(name)
    except OSError as error:
        raise OSError(f"cannot load the tavo library {name}: {error} (install it, or name its file "
                      "in the environment variable TAVO_LIBRARY)") from error
    for function_name, result, arguments in FUNCTIONS:
        try:
            function = getattr(library, function_name)
        except AttributeError:
            raise OSError(f"{name} lacks {function_name}: it is an older tavo library than "
                          "these bindings") from None
        function.restype = result
        function.argtypes = list(arguments)
    _loaded[name] = library
    return library


__all__ = ["default_library", "load_library"]
