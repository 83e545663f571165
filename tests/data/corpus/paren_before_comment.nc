(note)
T0 (D8)
G00Z5
Z1.
