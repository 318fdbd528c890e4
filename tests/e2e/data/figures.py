"""Works out, without the program, what scoredist must show for a data file of plain
whole-number scores: every operation rounded to single precision in the program's order,
every field rounded half away from zero from the exact stored value."""
import math
import struct
import sys
from decimal import Decimal, ROUND_HALF_UP


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def fixed(v, width, decimals):
    if math.isnan(v):
        return 'NaN'.rjust(width)
    text = str(Decimal(v).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP))
    if decimals == 0:
        text += '.'
    return text.rjust(width) if len(text) <= width else '*' * width


def integer(v, width):
    text = str(v)
    return text.rjust(width) if len(text) <= width else '*' * width


def read_scores(path):
    scores, errors = [], 0
    for line in open(path, encoding='utf-8', newline='').read().split('\n'):
        line = line.rstrip('\r')
        if line.strip(' \t') == '':
            continue
        first = line.split(',')[0].strip(' \t')
        if first.isascii() and first.isdigit():
            scores.append(f32(float(first)))
        else:
            errors += 1
    return scores, errors


def main(path, range_low, range_high, blocks):
    xp, errors = read_scores(path)
    n = len(xp)
    hi, lo, total = 0.0, 99999.0, 0.0
    for x in xp:
        hi = max(hi, x)
        lo = min(lo, x)
        total = f32(total + x)
    mean = f32(total / n)
    acc = 0.0
    for x in xp:
        d = f32(x - mean)
        acc = f32(acc + f32(d * d))
    sd = f32(math.sqrt(f32(acc / (n - 1))))
    sig = [f32(f32(f32(f32(x - mean) * 10.0) / sd) + 50.0) for x in xp]
    print(f'count {n} errors {errors}')
    print('screen', fixed(hi, 7, 1), fixed(lo, 7, 1), fixed(mean, 8, 2), fixed(sd, 8, 2))
    print('file  ', fixed(hi, 5, 1), fixed(lo, 5, 1), fixed(mean, 6, 2), fixed(sd, 6, 2))
    ladder = next((t for t in (50, 100, 150, 200, 250, 300, 350, 400) if hi <= t), 500)
    print('default range 0 to', ladder)
    if range_high is None:
        range_low, range_high = 0.0, float(ladder)
    width = f32(f32(range_high - range_low) / blocks)
    bounds, p1 = [], f32(range_low)
    for i in range(1, blocks + 1):
        p2 = f32(p1 + width)
        if i == blocks:
            p2 = f32(p2 * f32(1.001))
        bounds.append((p1, p2))
        p1 = p2
    members = [[j for j, x in enumerate(xp) if a <= x < b] for a, b in bounds]
    largest = max(len(m) for m in members)
    file_scale = min(1.0, f32(20.0 / largest)) if largest else 1.0
    screen_scale = min(1.0, f32(30.0 / largest)) if largest else 1.0
    print('per star', fixed(f32(1.0 / screen_scale), 5, 1), 'in blocks', sum(len(m) for m in members))
    for i, ((a, b), m) in enumerate(zip(bounds, members), 1):
        count = len(m)
        ave = dave = std = d1 = d2 = 0.0
        if count:
            s = ds = 0.0
            for j in m:
                s = f32(s + xp[j])
                ds = f32(ds + sig[j])
            ave, dave = f32(s / count), f32(ds / count)
            sq = 0.0
            for j in m:
                sq = f32(sq + f32(f32(xp[j] - ave) * f32(xp[j] - ave)))
            std = f32(math.sqrt(f32(sq / count)))
            d1, d2 = min(sig[j] for j in m), max(sig[j] for j in m)
        fs = int(f32(count * file_scale))
        ss = int(f32(count * screen_scale))
        print('row', repr(f'{integer(i, 3)}]\t{integer(int(a), 3)}\t{integer(int(b), 3)}\t{fixed(ave, 6, 2)}\t'
                          f'{fixed(std, 6, 2)}\t{fixed(d1, 6, 2)}\t{fixed(d2, 6, 2)}\t{fixed(dave, 5, 2)}\t'
                          f'{integer(count, 3)}\t' + '*' * fs))
        print('map', repr(' ' * 10 + f'{integer(i, 4)}]{fixed(ave, 8, 1)}{integer(count, 6)}' +
                          ('   ' + '*' * ss if ss else '')))
    top = int(f32(hi + f32(0.505)))
    counts = [0] * (top + 1)
    for x in xp:
        r = int(f32(x + f32(0.505)))
        if 0 <= r <= top:
            counts[r] += 1
    most = max(counts)
    scale = f32(f32(60.0 * f32(0.9)) / most)
    print('chart', repr(f'      Max number ={integer(most, 4)}    Scale ={fixed(scale, 6, 3)}     Total ={integer(n, 4)}'))
    running = 0
    for k in range(top, -1, -1):
        if counts[k]:
            stars = int(f32(f32(counts[k] * scale) + 0.5))
            running += counts[k]
            dev = f32(f32(f32(f32(float(k)) - mean) * 10.0) / sd) + 50.0
            dev = f32(dev)
            print('chartrow', counts[k], stars, repr(f'{integer(k, 5)} |' + ('*' * stars).ljust(60) +
                  f'|{integer(counts[k], 4)}{fixed(dev, 6, 1)}{integer(running, 5)}'))


if __name__ == '__main__':
    path = sys.argv[1]
    blocks = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    low = float(sys.argv[3]) if len(sys.argv) > 3 else None
    high = float(sys.argv[4]) if len(sys.argv) > 4 else None
    main(path, low, high, blocks)
