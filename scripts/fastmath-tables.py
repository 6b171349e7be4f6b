#!/usr/bin/env python3
"""Prints the constant tables of engines/FastMath.h.

Every value is worked in 60-digit decimal arithmetic and rounded once to the nearest double
(Python's float() of a Decimal is correctly rounded), so each entry is within half an ulp of
the number its comment names. Run it and paste the output over the tables in the header.
"""

from decimal import Decimal, getcontext

getcontext().prec = 60

LN2 = Decimal(2).ln()
LN10 = Decimal(10).ln()
EXP_BITS = 6   # 2^(j/64)
LOG_BITS = 7   # 128 sub-intervals of one octave
LOG_OFFSET = 0x3F328000  # bit pattern of the lowest reduced argument, about 0.6973


def hexdouble(x):
    return float(x).hex()


def float_from_bits(bits):
    sign = -1 if bits >> 31 else 1
    exponent = (bits >> 23) & 0xFF
    mantissa = bits & 0x7FFFFF
    return sign * (Decimal(1) + Decimal(mantissa) / Decimal(1 << 23)) * Decimal(2) ** (exponent - 127)


def round_to_bits(x, bits):
    """x rounded to a number with at most `bits` significant bits (x > 0)."""
    e = 0
    while x >= 2:
        x /= 2
        e += 1
    while x < 1:
        x *= 2
        e -= 1
    scaled = (x * (1 << (bits - 1))).to_integral_value()
    return scaled / Decimal(1 << (bits - 1)) * Decimal(2) ** e


def print_log_table(bits, offset):
    worst = Decimal(0)
    for i in range(1 << bits):
        step = 1 << (23 - bits)
        low = float_from_bits(offset + i * step)
        high = float_from_bits(offset + (i + 1) * step)
        if low <= 1 < high:
            inverse = Decimal(1)
        else:
            inverse = round_to_bits(2 / (low + high), 20)
        for z in (low, high):
            worst = max(worst, abs(z * inverse - 1))
        log10c = -(inverse.ln() / LN10)
        print(f"    {{ {hexdouble(inverse)}, {hexdouble(log10c)} }},")
    print(f"// largest |r| = |z / c - 1| over the table: {float(worst):.6g}")


print("// 2^(j/64), j = 0..63")
for j in range(1 << EXP_BITS):
    value = (LN2 * j / (1 << EXP_BITS)).exp()
    print(f"    {hexdouble(value)},")

print()
print("// { 1/c rounded to 20 bits, -log10(1/c) }, one row per sub-interval; the row holding 1.0 is { 1, 0 }")
print_log_table(LOG_BITS, LOG_OFFSET)

print()
print("// the short-chain table: 512 sub-intervals from 0x3F326000, 1.0 inside a row of inverse 1")
print_log_table(9, 0x3F326000)

c1 = round_to_bits(LN2 / (1 << EXP_BITS), 32)
print(f"// ln2/64 split: hi {hexdouble(c1)}, lo {hexdouble(LN2 / (1 << EXP_BITS) - c1)}")
print(f"// 64/ln2: {hexdouble((1 << EXP_BITS) / LN2)}")
l1 = round_to_bits(LN10, 29)
print(f"// ln10 split: hi {hexdouble(l1)}, lo {hexdouble(LN10 - l1)}")
print(f"// log10(2): {hexdouble(LN2 / LN10)}")
for n in range(1, 8):
    sign = 1 if n % 2 else -1
    print(f"// (-1)^(n+1) / (n ln10), n = {n}: {hexdouble(sign / (n * LN10))}")
for n in (6, 24, 120):
    print(f"// 1/{n}: {hexdouble(Decimal(1) / n)}")

print()
print("// 10^(-j/128), j = 0..512 (the attenuation table)")
row = []
for j in range(513):
    row.append(hexdouble((-LN10 * j / 128).exp()))
    if len(row) == 3:
        print("    " + ", ".join(row) + ",")
        row = []
if row:
    print("    " + ", ".join(row) + ",")
factorial = 1
for n in range(1, 7):
    factorial *= n
    print(f"// ln10^{n} / {n}!: {hexdouble(LN10 ** n / factorial)}")
