# Writes the header IN as a C++ raw string literal into OUT, so that the log
# explainer reads the command codes' names and descriptions from tavo.h
# itself rather than from a copy.
file(READ ${IN} text)
file(WRITE ${OUT} "R\"tavoh(${text})tavoh\"\n")
