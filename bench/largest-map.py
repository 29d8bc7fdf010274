#!/usr/bin/env python3
# Writes the largest level the game accepts, for measuring what one map may cost: the first level
# tiled over 256 x 256 tiles in every layer, as many shadow-casting tiles as a level may have
# spread over the whole map, and coins up to the object limit.
#   python3 largest-map.py build/assets/Tiles/45/Lev1.tmx OUT.tmx
import base64, random, re, struct, sys, zlib

N, OBJECTS, SHADOWS = 256, 2048, 8192
SHADOWED = {"TilesMe", "TilesMeGreen", "TilesMeBlue", "TilesMePurple", "TilesMeRed", "Stairs", "Doors"}
src = open(sys.argv[1], encoding="utf-8").read()
w, h = map(int, re.search(r'<map [^>]*?width="(\d+)" height="(\d+)"', src).groups())


def layer(m):
    name = re.search(r'name="([^"]*)"', m.group(1)).group(1)
    cells = [int(v) for v in m.group(3).replace("\n", "").split(",") if v.strip()]
    used = [c for c in cells if c] or [0]
    big = [cells[(j % h) * w + i % w] for j in range(N) for i in range(N)]
    if name in SHADOWED:
        every = N * N // (SHADOWS // len(present))
        big = [used[0] if k % every == 0 else 0 for k in range(N * N)][: N * N]
    data = base64.b64encode(zlib.compress(struct.pack("<%dI" % len(big), *big), 9)).decode()
    head = re.sub(r'width="\d+" height="\d+"', 'width="%d" height="%d"' % (N, N), m.group(1))
    return '%s\n  <data encoding="base64" compression="zlib">\n   %s\n  </data>' % (head, data)


present = [n for n in re.findall(r'<layer [^>]*name="([^"]*)"', src) if n in SHADOWED]
out = re.sub(r'(<layer [^>]*>)(\s*<data encoding="csv">\n)(.*?)</data>', layer, src, flags=re.S)
out = re.sub(r'(<map [^>]*?)width="\d+" height="\d+"', r'\g<1>width="%d" height="%d"' % (N, N), out, count=1)
have = len(re.findall(r"<object ", out))
rng = random.Random(1)
coins = "".join('  <object name="Coin" x="%d" y="%d" width="45" height="45"/>\n' %
                (rng.randrange(N) * 45, rng.randrange(N) * 45) for _ in range(OBJECTS - have))
out = out.replace(" </objectgroup>", coins + " </objectgroup>", 1)
open(sys.argv[2], "w", encoding="utf-8").write(out)
