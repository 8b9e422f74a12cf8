# Writes the text file IN into OUT as a list of C++ raw string literals, so
# that a program carries the file itself rather than a copy kept by hand
# (the log explainer: the header model). The text may be longer than the
# 65,536 characters a compiler must take in one literal: it goes in pieces,
# which the program joins.
file(READ ${IN} text)
string(LENGTH "${text}" length)
set(piece_length 16384)
set(pieces "")
set(at 0)
while(at LESS length)
  string(SUBSTRING "${text}" ${at} ${piece_length} piece)
  string(APPEND pieces "R\"tavoh(${piece})tavoh\",\n")
  math(EXPR at "${at} + ${piece_length}")
endwhile()
file(WRITE ${OUT} "${pieces}")
