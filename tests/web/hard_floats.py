#!/usr/bin/env python3
"""Writes a data file of decimal numbers that are hard to round to single precision, one
a line, and the bits each must give: exact midpoints between adjacent floats and values
just off them (their decimal forms have up to about a hundred significant digits),
the edges of overflow and of the subnormal range, numbers far longer than any reader
keeps, and exponent forms. The expected bits come from exact rational arithmetic with
ties to even, so that the native and the web build are checked against the value
itself, not only against each other.

  hard_floats.py DATA_FILE EXPECTED_FILE [--seed 1]
"""

import argparse
import random
import struct
import sys
from fractions import Fraction

# Numbers of thousands of digits are the point here.
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)

MAX_FLOAT = Fraction((2 ** 24 - 1) * 2 ** 104)
SMALLEST = Fraction(1, 2 ** 149)


def nearest_float_bits(x):
    """The bits of the float nearest to x, ties to even; beyond the range infinity."""
    negative = x < 0
    x = abs(x)
    sign = 0x80000000 if negative else 0
    if x == 0:
        return sign
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    e = max(e, -126)
    ulp = Fraction(2) ** (e - 23)
    q = x / ulp
    n = q.numerator // q.denominator
    rest = q - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    value = n * ulp
    if value >= Fraction(2) ** 128:
        return sign | 0x7F800000
    return sign | struct.unpack(">I", struct.pack(">f", float(value)))[0]


def float_of_bits(bits):
    return Fraction(struct.unpack(">f", struct.pack(">I", bits))[0])


def decimal_text(x):
    """The exact decimal form of a rational whose denominator is a power of two."""
    negative = x < 0
    x = abs(x)
    k = x.denominator.bit_length() - 1
    assert x.denominator == 2 ** k
    digits = str(x.numerator * 5 ** k)
    if k:
        digits = digits.rjust(k + 1, "0")
        text = digits[:-k] + "." + digits[-k:]
    else:
        text = digits
    return ("-" if negative else "") + text


def cases(r):
    out = []
    # Midpoints and their neighbours, across the whole range, subnormals included.
    samples = [1, 2, 3, 0x7FFFFF, 0x800000, 0x800001, 0x7F7FFFFE, 0x7F7FFFFF, 0x3F800000, 0x42C80000]
    samples += [r.randrange(1, 0x7F7FFFFF) for _ in range(300)]
    samples += [r.randrange(0x3A000000, 0x4B000000) for _ in range(300)]  # scores' own range
    samples += [r.randrange(1, 0x00800000) for _ in range(60)]            # subnormals
    for bits in samples:
        low = float_of_bits(bits)
        high = float_of_bits(bits + 1) if bits + 1 < 0x7F800000 else Fraction(2) ** 128
        middle = (low + high) / 2
        text = decimal_text(middle)
        out.append(text)
        digits_after = len(text.split(".")[1]) if "." in text else 0
        tiny = Fraction(1, 10 ** (digits_after + r.randint(1, 30)))
        out.append(str_of(middle + tiny))
        out.append(str_of(middle - tiny))
        if r.random() < 0.3:
            out.append("-" + text)
    # Overflow and the subnormal edges.
    top_middle = (MAX_FLOAT + Fraction(2) ** 128) / 2
    out += [decimal_text(top_middle), str_of(top_middle - Fraction(1, 10 ** 10)), str_of(top_middle + 1),
            decimal_text(MAX_FLOAT), "3.4028235e38", "3.40282357e38", "3.4028236e38", "1e39", "-1e39",
            decimal_text(SMALLEST / 2), str_of(SMALLEST / 2 + Fraction(1, 10 ** 200)),
            str_of(SMALLEST / 2 - Fraction(1, 10 ** 200)), decimal_text(SMALLEST), "1e-45", "7e-46", "7.1e-46",
            "1.4e-45", "1.1754942e-38", "1.17549435e-38", "1e-50", "1e-400", "1e400"]
    # Numbers longer than any reader keeps: the digits past the kept ones still decide.
    for bits in [0x3F800000, 0x42C80000, 0x00000001, 0x7F7FFFFE, r.randrange(0x3A000000, 0x4B000000)]:
        low = float_of_bits(bits)
        middle = (low + float_of_bits(bits + 1)) / 2
        text = decimal_text(middle)
        long_zeros = r.choice([300, 1000, 5000])
        point = "" if "." in text else "."
        out.append(text + point + "0" * long_zeros)         # still the midpoint: ties to even
        out.append(text + point + "0" * long_zeros + "1")   # just above it
    out.append("1" + "0" * 3000)
    out.append("0." + "0" * 3000 + "1")
    out.append("9" * 400 + "e-400")
    out.append("0." + "0" * 40 + "1" + "7" * 500 + "e+40")
    # Exponent forms of midpoints.
    for bits in [0x3F800001, 0x00400001, r.randrange(0x30000000, 0x50000000)]:
        middle = (float_of_bits(bits) + float_of_bits(bits + 1)) / 2
        digits = str(middle.numerator * 5 ** (middle.denominator.bit_length() - 1))
        exponent = -(middle.denominator.bit_length() - 1)
        out.append(f"{digits}e{exponent}")
        out.append(f"{digits}0E{exponent - 1}")
    return out


def str_of(x):
    """An exact decimal form of a rational whose denominator is 2^a * 5^b."""
    negative = x < 0
    x = abs(x)
    d = x.denominator
    k = 0
    while d % 10 == 0 or d % 2 == 0 or d % 5 == 0:
        if d % 10 == 0:
            d //= 10
        elif d % 2 == 0:
            d //= 2
        else:
            d //= 5
        k += 1
    assert d == 1
    scaled = x * 10 ** k
    assert scaled.denominator == 1
    digits = str(scaled.numerator).rjust(k + 1, "0")
    text = digits[:-k] + "." + digits[-k:] if k else digits
    return ("-" if negative else "") + text


def value_of(text):
    mantissa, _, exponent = text.lower().partition("e")
    return Fraction(mantissa) * Fraction(10) ** int(exponent or 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("data")
    parser.add_argument("expected")
    parser.add_argument("--seed", default="1")
    args = parser.parse_args()
    texts = cases(random.Random(args.seed))
    with open(args.data, "w") as f:
        f.write("".join(t + "\n" for t in texts))
    with open(args.expected, "w") as f:
        f.write("".join(f"value {nearest_float_bits(value_of(t)):08x}\n" for t in texts))
    print(f"{len(texts)} numbers written to {args.data}")


if __name__ == "__main__":
    main()
