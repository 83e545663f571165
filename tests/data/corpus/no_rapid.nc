T0 (D6)
X1.
Z1.
