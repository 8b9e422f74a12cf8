"""The generator of the language bindings (see bindings/generate.py)."""
