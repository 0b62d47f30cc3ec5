#!/usr/bin/env python3
"""Draws the pictures, composes the sounds and music, and lays out the rooms of
examples/demo.

Everything comes from the code here (Python standard library; the OGG music is
encoded through the system's libsndfile, which the runner links anyway), so the
demo carries no outside material. The generated files are committed; run this
again only after changing it:
    python3 examples/tools/make_demo_assets.py
The OGG stream gets a new serial number on every run, so the music file changes
bytes even when the music does not; leave it out of a commit that does not touch
the music.
"""
import ctypes
import ctypes.util
import json
import math
import os
import random
import struct
import wave

from make_hello_assets import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "demo")


# --------------------------------------------------------------------------- pictures

class Canvas:
    """An RGBA picture with the few shapes the sprites are drawn from."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.p = [[tuple(fill) for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3 or c[3] == 255:
                self.p[y][x] = tuple(c[:3]) + (255,)
            else:
                self.p[y][x] = blend(self.p[y][x], c)

    def get(self, x, y):
        return self.p[y][x]

    def cover(self, inside, c):
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5):
                    self.set(x, y, c(x, y) if callable(c) else c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.set(x, y, c(x, y) if callable(c) else c)

    def ellipse(self, cx, cy, rx, ry, c):
        self.cover(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def line(self, x0, y0, x1, y1, r, c):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = ((x - x0) * dx + (y - y0) * dy) / max(1e-9, dx * dx + dy * dy)
            t = max(0.0, min(1.0, t))
            return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= r
        self.cover(inside, c)

    def polygon(self, pts, c):
        def inside(x, y):
            hit = False
            j = len(pts) - 1
            for i in range(len(pts)):
                (xi, yi), (xj, yj) = pts[i], pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.cover(inside, c)

    def outline(self, c):
        """Rims every opaque shape with a one-pixel border."""
        marks = []
        for y in range(self.h):
            for x in range(self.w):
                if self.p[y][x][3] > 0:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < self.w and 0 <= ny < self.h and self.p[ny][nx][3] > 128:
                        marks.append((x, y))
                        break
        for x, y in marks:
            self.set(x, y, c)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                c = other.p[y][x]
                if c[3]:
                    self.set(ox + x, oy + y, c)

    def save(self, path):
        write_png(path, self.w, self.h, lambda x, y: self.p[y][x])


def blend(under, over):
    a = over[3] / 255.0
    if under[3] == 0:
        return tuple(over)
    out_a = a + under[3] / 255.0 * (1 - a)
    mix = [int(round(over[i] * a + under[i] * (1 - a))) for i in range(3)]
    return tuple(mix) + (int(round(out_a * 255)),)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3]) + tuple(c[3:])


def noise(x, y, seed, period=16):
    """Repeatable value noise in 0..1 that wraps every `period` pixels."""
    r = random.Random((x % period) * 7919 + (y % period) * 104729 + seed * 1299709)
    return r.random()


OUTLINE = (28, 22, 40)
SKIN = (246, 204, 164)
TUNIC = (48, 150, 96)
SLEEVE = (38, 120, 78)
PANTS = (62, 66, 120)
BOOT = (96, 56, 32)
HAT = (204, 56, 56)


def hero(stride=(0, 0), arms=(10, -10), bob=0, tuck=(0, 0)):
    """The player, 26 x 37, facing right. stride: foot offsets of the back and
    front leg; arms: swing angles in degrees; tuck: how far each foot is pulled up."""
    c = Canvas(26, 37)
    hips = ((11.5, 26.5 + bob), (14.5, 26.5 + bob))
    shoulder = (13.0, 17.5 + bob)

    def leg(i, colour):
        hx, hy = hips[i]
        fx, fy = hx + stride[i], 34.0 - tuck[i]
        kx, ky = (hx + fx) / 2 + 1.2, (hy + fy) / 2 - (tuck[i] * 0.3)
        c.line(hx, hy, kx, ky, 1.7, colour)
        c.line(kx, ky, fx, fy, 1.6, colour)
        c.ellipse(fx + 1.2, fy + 0.8, 2.6, 1.6, shade(BOOT, 0.8 if i == 0 else 1.0))

    def arm(angle, colour):
        a = math.radians(angle)
        hx, hy = shoulder[0] + math.sin(a) * 6.5, shoulder[1] + math.cos(a) * 6.5
        c.line(shoulder[0], shoulder[1], hx, hy, 1.5, colour)
        c.disc(hx, hy, 1.6, SKIN)

    leg(0, shade(PANTS, 0.8))
    arm(arms[0], shade(SLEEVE, 0.8))
    c.ellipse(13, 21.5 + bob, 5.2, 6.2, lambda x, y: TUNIC if x < 15 else shade(TUNIC, 0.85))
    c.rect(8, 24 + bob, 18, 25 + bob, (112, 72, 34))
    c.set(13, 24 + bob, (236, 204, 84))
    c.set(13, 25 + bob, (236, 204, 84))
    leg(1, PANTS)
    c.disc(13.5, 10.5 + bob, 5.3, SKIN)
    c.ellipse(13.0, 7.6 + bob, 6.2, 3.8, lambda x, y: HAT if y < 8 + bob else (0, 0, 0, 0))
    c.rect(12, 7 + bob, 21, 8 + bob, shade(HAT, 0.8))
    c.set(11, 4 + bob, (250, 230, 120))
    c.rect(16, 10 + bob, 16, 11 + bob, (30, 30, 50))
    c.set(18, 12 + bob, (236, 150, 140))
    arm(arms[1], SLEEVE)
    c.outline(OUTLINE)
    return c


def player_frames():
    idle = [hero((-1, 1), (8, -8), 0), hero((-1, 1), (4, -4), 1)]
    run = []
    for back, front, lift in ((4, -4, 0), (1, -1, 1), (-4, 4, 0), (-1, 1, 1)):
        run.append(hero((back, front), (-back * 9, -front * 9), lift - 1, (lift * 2, 0)))
    jump = [hero((-3, 3), (150, 120), 0, (2, 4))]
    return idle, run, jump


def bat(phase):
    c = Canvas(24, 16)
    body = (104, 70, 150)
    wy = (-6, -2, 3, -2)[phase]
    for side in (-1, 1):
        x0 = 12 + side * 3
        tip = 12 + side * 11.5
        c.polygon([(x0, 6), (tip, 8 + wy), (12 + side * 8, 9 + wy / 2), (12 + side * 6, 11 + wy / 3), (x0, 10)],
                  shade(body, 0.8))
    c.polygon([(9, 5), (10, 1.5), (11.5, 5)], body)
    c.polygon([(12.5, 5), (14, 1.5), (15, 5)], body)
    c.ellipse(12, 8, 4.2, 4.2, body)
    c.set(10, 7, (255, 230, 80))
    c.set(14, 7, (255, 230, 80))
    c.set(11, 10, (250, 250, 250))
    c.set(13, 10, (250, 250, 250))
    c.outline(OUTLINE)
    return c


def ghost(phase):
    c = Canvas(20, 20)
    bob = (0, 1, 1, 0)[phase]
    colour = (206, 224, 255, 235)

    def inside(x, y):
        y -= bob
        if y < 9:
            return math.hypot(x - 10, y - 9) <= 7
        wave = 15.5 + 1.8 * math.sin((x + phase * 1.5) * math.pi / 2.5)
        return 3 <= x <= 17 and y <= wave
    c.cover(inside, colour)
    c.ellipse(7.5, 9 + bob, 1.4, 2.2, (30, 30, 60))
    c.ellipse(12.5, 9 + bob, 1.4, 2.2, (30, 30, 60))
    c.ellipse(10, 13.5 + bob, 1.6, 1.0, (90, 60, 120))
    c.outline((70, 80, 140))
    return c


def coin(phase):
    c = Canvas(12, 12)
    rx = max(1.0, 5.2 * abs(math.cos(phase * math.pi / 6)))
    c.ellipse(6, 6, rx, 5.2, (244, 196, 44))
    if rx > 2:
        c.ellipse(6, 6, rx - 1.6, 3.6, (214, 150, 24))
        c.set(int(6 - rx / 2), 4, (255, 246, 190))
    c.outline((124, 74, 0))
    return c


def bullet(phase):
    c = Canvas(8, 8)
    r = (3.2, 3.7)[phase]
    c.disc(4, 4, r, (255, 210, 60, 200))
    c.disc(4, 4, r - 1.6, (255, 255, 230))
    return c


def spark(phase):
    c = Canvas(16, 16)
    radius = 1.5 + phase * 1.5
    colours = [(255, 255, 220), (255, 230, 120), (255, 170, 60), (230, 90, 40), (160, 50, 40)]
    alpha = 255 - phase * 40
    for k in range(8):
        a = k * math.pi / 4 + phase * 0.2
        c.disc(8 + math.cos(a) * radius, 8 + math.sin(a) * radius, max(0.8, 2.4 - phase * 0.4),
               colours[phase] + (alpha,))
    if phase < 2:
        c.disc(8, 8, 3 - phase, (255, 255, 255))
    return c


def door():
    c = Canvas(24, 32)
    stone = (128, 124, 136)
    c.ellipse(12, 11, 12, 11, lambda x, y: shade(stone, 0.85 + 0.3 * noise(x, y, 3)))
    c.rect(0, 11, 23, 31, lambda x, y: shade(stone, 0.85 + 0.3 * noise(x, y, 3)))
    wood = (146, 92, 42)
    c.ellipse(12, 12, 8, 8, lambda x, y: wood if x % 4 else shade(wood, 0.75))
    c.rect(4, 12, 19, 31, lambda x, y: wood if x % 4 else shade(wood, 0.75))
    c.rect(4, 17, 19, 17, shade(wood, 0.6))
    c.rect(4, 26, 19, 26, shade(wood, 0.6))
    c.disc(16.5, 22.5, 1.3, (250, 210, 80))
    c.outline(OUTLINE)
    return c


def crystal(phase):
    c = Canvas(16, 24)
    glow = (1.0, 1.12, 1.25, 1.12)[phase]
    base = (70, 200, 230)
    c.polygon([(8, 0.5), (15.5, 8), (8, 23.5), (0.5, 8)],
              lambda x, y: shade(base, glow * (0.8 if x < 8 else 1.05) * (1.1 if y < 8 else 1.0)))
    c.line(8, 2, 8, 21, 0.5, shade((200, 250, 255), glow))
    c.outline((20, 60, 90))
    return c


def heart():
    c = Canvas(9, 8)
    red = (230, 50, 70)
    c.disc(2.5, 2.5, 2.5, red)
    c.disc(6.5, 2.5, 2.5, red)
    c.polygon([(0.2, 3), (8.8, 3), (4.5, 8)], red)
    c.set(2, 1, (255, 190, 200))
    return c


def light():
    c = Canvas(96, 96)
    for y in range(96):
        for x in range(96):
            d = math.hypot(x + 0.5 - 48, y + 0.5 - 48) / 48
            if d < 1:
                c.p[y][x] = (255, 255, 255, int(255 * (1 - d) ** 1.4))
    return c


def sky():
    c = Canvas(320, 240)
    tau = 2 * math.pi / 320
    for y in range(240):
        t = y / 239
        top, bottom = (84, 140, 226), (206, 232, 250)
        row = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        for x in range(320):
            far = 130 + 20 * math.sin(x * tau * 2 + 1) + 9 * math.sin(x * tau * 5 + 0.3)
            near = 176 + 14 * math.sin(x * tau * 3 + 2) + 6 * math.sin(x * tau * 7)
            if y >= near:
                g = 0.9 + 0.1 * noise(x, y, 5, 320) - (y - near) / 300
                c.p[y][x] = shade((86, 156, 102), g) + (255,)
            elif y >= far:
                c.p[y][x] = shade((140, 160, 206), 1 - (y - far) / 400) + (255,)
            else:
                c.p[y][x] = row + (255,)
    return c


def clouds():
    c = Canvas(320, 80)
    rnd = random.Random(11)
    for n in range(6):
        cx, cy = n * 54 + rnd.randint(0, 20), rnd.randint(22, 52)
        for k in range(5):
            ox, oy, r = rnd.randint(-18, 18), rnd.randint(-5, 5), rnd.randint(8, 14)
            for dx in (-320, 0, 320):
                c.disc(cx + ox + dx, cy + oy, r, lambda x, y, cy=cy: (255, 255, 255, 230) if y < cy + 4
                       else (226, 232, 244, 230))
    return c


def cave():
    c = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            brick = y % 16 == 0 or (x + (16 if (y // 16) % 2 else 0)) % 32 == 0
            g = 0.8 + 0.35 * noise(x, y, 9, 64)
            c.p[y][x] = shade((42, 36, 60) if not brick else (30, 26, 44), g) + (255,)
    return c


def title_pattern():
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            band = ((x + y) // 8) % 2
            c.p[y][x] = ((34, 30, 78) if band else (44, 40, 96)) + (255,)
    c.set(8, 8, (200, 200, 255))
    c.set(24, 22, (160, 160, 230))
    return c


def tile_origin(index):
    """Tiles sit in 18-pixel cells with their edge pixels repeated around them, so
    that sampling a texel beyond a tile's edge, as scaled views may, finds the tile's
    own colour and not its neighbour's."""
    return (index % 8) * 18 + 1, (index // 8) * 18 + 1


def tileset():
    c = Canvas(144, 36)

    def tile(index, draw):
        t = Canvas(16, 16)
        draw(t)
        ox, oy = tile_origin(index)
        for y in range(-1, 17):
            for x in range(-1, 17):
                c.p[oy + y][ox + x] = t.p[min(15, max(0, y))][min(15, max(0, x))]

    def dirt(t, seed=1):
        t.rect(0, 0, 15, 15, lambda x, y: shade((124, 82, 50), 0.8 + 0.3 * noise(x, y, seed)))
        for x, y in ((3, 9), (11, 5), (8, 13)):
            t.set(x, y, (150, 132, 112))

    def grass(t):
        dirt(t)
        t.cover(lambda x, y: y < 4.5 + 1.2 * math.sin(x * 1.7), lambda x, y: shade((84, 176, 64), 0.9 + 0.2 * noise(x, y, 2)))
        t.rect(0, 0, 15, 0, (140, 214, 96))

    def brick(t):
        def col(x, y):
            mortar = y % 4 == 3 or (x + (4 if (y // 4) % 2 else 0)) % 8 == 7
            return (94, 56, 46) if mortar else shade((164, 86, 62), 0.9 + 0.2 * noise(x, y, 4))
        t.rect(0, 0, 15, 15, col)

    def plank(t):
        def col(x, y):
            if y in (0, 15) or y == 7:
                return (92, 58, 30)
            return shade((170, 116, 62), 0.9 + 0.15 * noise(x, y // 2, 6) + (0.1 if y in (1, 8) else 0))
        t.rect(0, 0, 15, 15, col)
        t.set(2, 4, (70, 44, 24))
        t.set(13, 11, (70, 44, 24))

    def rock(t, moss):
        t.rect(0, 0, 15, 15, lambda x, y: shade((84, 82, 104), 0.75 + 0.35 * noise(x, y, 7)))
        t.line(2, 12, 7, 9, 0.5, (56, 54, 74))
        if moss:
            t.cover(lambda x, y: y < 3.5 + math.sin(x * 2.1), (66, 130, 96))

    def bush(t):
        for cx, cy, r in ((5, 12, 4), (10, 11, 5), (8, 9, 4)):
            t.disc(cx, cy, r, lambda x, y: shade((56, 140, 60), 0.9 + 0.3 * noise(x, y, 8)))
        t.rect(0, 15, 15, 15, (0, 0, 0, 0))
        t.outline((30, 70, 36))

    def flower(t):
        t.line(8, 15, 8, 8, 0.6, (60, 140, 50))
        for a in range(5):
            t.disc(8 + 2 * math.cos(a * 1.257), 7 + 2 * math.sin(a * 1.257), 1.3, (250, 120, 170))
        t.disc(8, 7, 1, (255, 220, 80))

    def tuft(t):
        for x in (4, 7, 10, 12):
            t.line(x, 15.5, x + (x % 3) - 1, 10 + x % 3, 0.6, (90, 180, 70))

    def mushroom(t):
        t.rect(7, 11, 9, 15, (236, 226, 200))
        t.ellipse(8, 10.5, 5, 3.5, lambda x, y: (210, 50, 50) if y < 11 else (0, 0, 0, 0))
        t.set(6, 9, (255, 255, 255))
        t.set(10, 8, (255, 255, 255))
        t.outline(OUTLINE)

    def pebble(t):
        t.ellipse(8, 13.5, 5, 2.5, (130, 130, 140))
        t.ellipse(7, 13, 3, 1.2, (160, 160, 170))
        t.outline(OUTLINE)

    def stalactite(t):
        t.polygon([(3, 0), (13, 0), (8, 13)], lambda x, y: shade((84, 82, 104), 1.0 - y / 30))
        t.outline((40, 38, 56))

    for i, f in enumerate((grass, dirt, brick, plank, lambda t: rock(t, True), lambda t: rock(t, False), bush, flower,
                           tuft, mushroom, pebble, stalactite)):
        tile(i, f)
    return c


# ------------------------------------------------------------------------------ font

GLYPHS = """
A 01110 10001 10001 11111 10001 10001 10001
B 11110 10001 10001 11110 10001 10001 11110
C 01110 10001 10000 10000 10000 10001 01110
D 11110 10001 10001 10001 10001 10001 11110
E 11111 10000 10000 11110 10000 10000 11111
F 11111 10000 10000 11110 10000 10000 10000
G 01110 10001 10000 10111 10001 10001 01111
H 10001 10001 10001 11111 10001 10001 10001
I 01110 00100 00100 00100 00100 00100 01110
J 00111 00010 00010 00010 00010 10010 01100
K 10001 10010 10100 11000 10100 10010 10001
L 10000 10000 10000 10000 10000 10000 11111
M 10001 11011 10101 10101 10001 10001 10001
N 10001 10001 11001 10101 10011 10001 10001
O 01110 10001 10001 10001 10001 10001 01110
P 11110 10001 10001 11110 10000 10000 10000
Q 01110 10001 10001 10001 10101 10010 01101
R 11110 10001 10001 11110 10100 10010 10001
S 01111 10000 10000 01110 00001 00001 11110
T 11111 00100 00100 00100 00100 00100 00100
U 10001 10001 10001 10001 10001 10001 01110
V 10001 10001 10001 10001 10001 01010 00100
W 10001 10001 10001 10101 10101 10101 01010
X 10001 10001 01010 00100 01010 10001 10001
Y 10001 10001 01010 00100 00100 00100 00100
Z 11111 00001 00010 00100 01000 10000 11111
0 01110 10001 10011 10101 11001 10001 01110
1 00100 01100 00100 00100 00100 00100 01110
2 01110 10001 00001 00010 00100 01000 11111
3 11111 00010 00100 00010 00001 10001 01110
4 00010 00110 01010 10010 11111 00010 00010
5 11111 10000 11110 00001 00001 10001 01110
6 00110 01000 10000 11110 10001 10001 01110
7 11111 00001 00010 00100 01000 01000 01000
8 01110 10001 10001 01110 10001 10001 01110
9 01110 10001 10001 01111 00001 00010 01100
! 00100 00100 00100 00100 00100 00000 00100
. 00000 00000 00000 00000 00000 01100 01100
, 00000 00000 00000 00000 01100 00100 01000
: 00000 01100 01100 00000 01100 01100 00000
- 00000 00000 00000 11111 00000 00000 00000
+ 00000 00100 00100 11111 00100 00100 00000
' 00100 00100 01000 00000 00000 00000 00000
? 01110 10001 00001 00010 00100 00000 00100
/ 00001 00010 00010 00100 01000 01000 10000
( 00010 00100 01000 01000 01000 00100 00010
) 01000 00100 00010 00010 00010 00100 01000
% 11001 11010 00010 00100 01000 01011 10011
< 00010 00100 01000 10000 01000 00100 00010
> 01000 00100 00010 00001 00010 00100 01000
= 00000 00000 11111 00000 11111 00000 00000
"""


def font(name, scale):
    glyphs = {}
    for line in GLYPHS.strip().splitlines():
        ch, *rows = line.split()
        glyphs[ch] = rows
    chars = sorted(glyphs)
    per_row = 16
    cw, chh = 5 * scale + 1, 7 * scale + 1
    rows = (len(chars) + per_row - 1) // per_row
    sheet = Canvas(per_row * cw, rows * chh, (0, 0, 0, 255))
    table = {}
    for n, ch in enumerate(chars):
        cx, cy = (n % per_row) * cw, (n // per_row) * chh
        for ry, bits in enumerate(glyphs[ch]):
            for rx, bit in enumerate(bits):
                if bit == "1":
                    sheet.rect(cx + rx * scale, cy + ry * scale, cx + rx * scale + scale - 1,
                               cy + ry * scale + scale - 1, (255, 255, 255))
        table[ord(ch)] = [cx, cy, 5 * scale, 7 * scale, 6 * scale, 0]
    table[32] = [0, 0, 0, 7 * scale, 4 * scale, 0]
    for ch in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
        table[ord(ch.lower())] = table[ord(ch)]
    sheet.save(os.path.join(GAME, "fonts", name + ".png"))
    glyph_lines = ",\n".join('    "%d": %s' % (k, json.dumps(table[k])) for k in sorted(table))
    text = ('{\n  "font": "Quillon Block %d",\n  "size": %d,\n  "first": 32,\n  "last": 122,\n'
            '  "glyphs": {\n%s\n  },\n  "sheet": "%s.png"\n}\n') % (scale, 7 * scale, glyph_lines, name)
    with open(os.path.join(GAME, "fonts", name + ".json"), "w") as f:
        f.write(text)


# ----------------------------------------------------------------------------- sounds

RATE = 22050


def write_wav(name, samples, rate=RATE):
    with wave.open(os.path.join(GAME, "sounds", name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 30000)) for s in samples))


def square(phase):
    return 1.0 if (phase % 1.0) < 0.5 else -1.0


def sweep(seconds, f0, f1, wave_fn=square, volume=0.5, noise_mix=0.0, seed=1):
    rnd = random.Random(seed)
    out, phase = [], 0.0
    n = int(RATE * seconds)
    for i in range(n):
        t = i / n
        phase += (f0 + (f1 - f0) * t) / RATE
        s = wave_fn(phase) * (1 - noise_mix) + (rnd.random() * 2 - 1) * noise_mix
        out.append(s * volume * (1 - t) ** 1.5)
    return out


def tones(notes, volume=0.4):
    out = []
    for freq, seconds in notes:
        n = int(RATE * seconds)
        for i in range(n):
            out.append(square(freq * i / RATE) * volume * (1 - i / n))
    return out


def explosion():
    rnd = random.Random(5)
    out, low = [], 0.0
    n = int(RATE * 0.5)
    for i in range(n):
        low += (rnd.random() * 2 - 1 - low) * 0.08
        out.append(low * 2.2 * (1 - i / n) ** 2)
    return out


def hum():
    # One second that loops seamlessly: every partial fits a whole number of times.
    out = []
    for i in range(RATE):
        t = i / RATE
        s = 0.35 * math.sin(2 * math.pi * 220 * t) + 0.2 * math.sin(2 * math.pi * 330 * t) \
            + 0.12 * math.sin(2 * math.pi * 441 * t)
        out.append(s * (0.75 + 0.25 * math.sin(2 * math.pi * 3 * t)))
    return out


NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def midi_note(name):
    return 12 * (int(name[-1]) + 1) + NOTE[name[:-1]]


def freq(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# Am F C G, twice; eighth-note melodies over each bar.
CHORDS = [("A2", "C4 E4 A4"), ("F2", "C4 F4 A4"), ("C3", "C4 E4 G4"), ("G2", "B3 D4 G4")]
MELODY = [
    "A4 C5 E5 C5 A4 C5 E5 G5", "F5 E5 C5 A4 C5 A4 F4 A4", "G4 C5 E5 G5 E5 C5 E5 D5", "D5 B4 G4 B4 D5 G5 F5 D5",
    "E5 E5 A5 E5 C5 E5 A4 C5", "A4 C5 F5 A5 G5 F5 E5 C5", "E5 G5 C6 G5 E5 C5 G4 C5", "B4 D5 G5 B5 A5 G5 F5 D5",
]


def level_music():
    """Eight bars at 140 beats a minute: pulse melody, triangle bass, noise drums."""
    beat = 60 / 140
    bars = 8
    n = int(RATE * beat * 4 * bars)
    out = [0.0] * n
    rnd = random.Random(3)
    for bar in range(bars):
        bass, chord = CHORDS[bar % 4]
        start = int(bar * 4 * beat * RATE)
        for k, name in enumerate(MELODY[bar].split()):
            f, s0, length = freq(midi_note(name)), start + int(k * beat / 2 * RATE), int(beat / 2 * RATE * 0.9)
            for i in range(length):
                duty = 0.25 if (i * f / RATE) % 1.0 < 0.25 else -0.25
                out[s0 + i] += 0.22 * (1 if duty > 0 else -1) * (1 - i / length) ** 0.5
        fb = freq(midi_note(bass))
        for k in range(8):
            s0 = start + int(k * beat / 2 * RATE)
            octave = 2 if k % 2 else 1
            for i in range(int(beat / 2 * RATE)):
                ph = (i * fb * octave / RATE) % 1.0
                out[s0 + i] += 0.3 * (4 * abs(ph - 0.5) - 1)
        notes = [freq(midi_note(x)) for x in chord.split()]
        for k in range(16):
            s0 = start + int(k * beat / 4 * RATE)
            f = notes[k % 3] * 2
            for i in range(int(beat / 4 * RATE * 0.6)):
                out[s0 + i] += 0.06 * square(i * f / RATE)
        for k in range(8):
            s0 = start + int(k * beat / 2 * RATE)
            kick = k % 4 == 0
            snare = k % 4 == 2
            hat_len = int(0.03 * RATE)
            for i in range(int(0.12 * RATE)):
                env = (1 - i / (0.12 * RATE)) ** 3
                if kick:
                    out[s0 + i] += 0.5 * env * math.sin(2 * math.pi * (60 + 80 * env) * i / RATE)
                elif snare:
                    out[s0 + i] += 0.25 * env * (rnd.random() * 2 - 1)
                elif i < hat_len:
                    out[s0 + i] += 0.08 * (1 - i / hat_len) * (rnd.random() * 2 - 1)
    return [max(-1.0, min(1.0, s * 0.9)) for s in out]


def write_ogg(name, samples):
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")

    class SFInfo(ctypes.Structure):
        _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                    ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]

    sf_write, sf_ogg_vorbis, sfc_quality = 0x20, 0x200060, 0x1300
    info = SFInfo(0, RATE, 1, sf_ogg_vorbis, 0, 0)
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SFInfo)]
    lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    lib.sf_write_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
    lib.sf_write_short.restype = ctypes.c_int64
    lib.sf_close.argtypes = [ctypes.c_void_p]
    path = os.path.join(GAME, "sounds", name + ".ogg")
    handle = lib.sf_open(path.encode(), sf_write, ctypes.byref(info))
    if not handle:
        raise SystemExit("libsndfile cannot write " + path)
    quality = ctypes.c_double(0.25)
    lib.sf_command(handle, sfc_quality, ctypes.byref(quality), ctypes.sizeof(quality))
    data = (ctypes.c_short * len(samples))(*[int(s * 30000) for s in samples])
    lib.sf_write_short(handle, data, len(samples))
    lib.sf_close(handle)


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def midi_track(events):
    """events: (tick, bytes); written in tick order with delta times."""
    body = b""
    now = 0
    for tick, data in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        body += vlq(tick - now) + data
        now = tick
    body += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def title_music():
    """A slow arrangement of the level tune: bells, strings and a soft bass."""
    ppq = 96
    tempo = [(0, b"\xff\x51\x03" + struct.pack(">I", 60000000 // 96)[1:])]
    bell, pad, bass = [(0, b"\xc0\x0a")], [(0, b"\xc1\x31")], [(0, b"\xc2\x21")]
    for rep in range(2):
        for bar in range(8):
            t0 = (rep * 8 + bar) * 4 * ppq
            for k, name in enumerate(MELODY[bar].split()[::2]):
                note = midi_note(name)
                bell.append((t0 + k * ppq, bytes([0x90, note, 84])))
                bell.append((t0 + k * ppq + ppq - 8, bytes([0x80, note, 0])))
            low, chord = CHORDS[bar % 4]
            for name in chord.split():
                note = midi_note(name)
                pad.append((t0, bytes([0x91, note, 52])))
                pad.append((t0 + 4 * ppq - 4, bytes([0x81, note, 0])))
            note = midi_note(low)
            for k in (0, 2):
                bass.append((t0 + k * ppq * 2, bytes([0x92, note, 90])))
                bass.append((t0 + k * ppq * 2 + 2 * ppq - 8, bytes([0x82, note, 0])))
    data = b"MThd" + struct.pack(">IHHH", 6, 1, 4, ppq)
    data += b"".join(midi_track(t) for t in (tempo, bell, pad, bass))
    with open(os.path.join(GAME, "sounds", "mus_title.mid"), "wb") as f:
        f.write(data)


# ------------------------------------------------------------------------------ rooms

LEVEL1 = [
    "............................................................",
    "............................................................",
    "............................................................",
    "..........................C.C.C.............................",
    "..................B.....=========..........B...........C.C..",
    "............................................................",
    "..........C.C......................======.......======......",
    ".........=====.........C.C...............................D..",
    "......................======.........C.C.C..................",
    "..P......................................................##.",
    "...........H.........C...........###.........====.......###.",
    "########.......######...........#####..................#####",
    "#########.....#######.....C.....######....C.C.C...##########",
    "##########...########...........#######...........##########",
    "##########...##########.....############.....###############",
]

LEVEL2 = [
    "########################################",
    "#......................................#",
    "#..D...................................#",
    "#######.........C.C.C...........C......#",
    "#.............=========.........====...#",
    "#..........................G...........#",
    "#....====..............................#",
    "#..................######.........X....#",
    "#..........C.C.C...#....#.......=====..#",
    "#####.....=======..#....#..............#",
    "#..................#....#..............#",
    "#........X.........#....#....C.C.......#",
    "#.....................G.....=====......#",
    "#....=====.............................#",
    "#.................................######",
    "#..........######.....................##",
    "#.C.C..................................#",
    "######.................=====...........#",
    "#.......H.....................C.C......#",
    "#....=========...............======....#",
    "#.....................................##",
    "#.................C.C.C.......X.......##",
    "#........######..=======.............###",
    "#......................................#",
    "#..P...............G...................#",
    "#####.......####...........####......###",
    "#####.......####...........####......###",
    "######################.....#############",
    "#######################...##############",
    "########################################",
]

OBJECT_OF = {"C": "obj_coin", "B": "obj_bat", "G": "obj_ghost", "D": "obj_door", "X": "obj_crystal",
             "H": "obj_heart", "P": "obj_player"}
# Where each object stands inside its cell (the sprite's origin).
OFFSET = {"obj_coin": (8, 8), "obj_bat": (8, 8), "obj_ghost": (8, 8), "obj_door": (8, 16), "obj_crystal": (8, 16),
          "obj_heart": (8, 8), "obj_player": (8, -3)}
# Sprite origins; every sprite has a precise mask but the wall's.
ORIGIN = {"spr_player_idle": (13, 18), "spr_player_run": (13, 18), "spr_player_jump": (13, 18), "spr_bat": (12, 8),
          "spr_ghost": (10, 10), "spr_coin": (6, 6), "spr_bullet": (4, 4), "spr_spark": (8, 8), "spr_door": (12, 32),
          "spr_crystal": (8, 24), "spr_heart": (4, 4), "spr_light": (48, 48)}


def tile_entry(x, y, index, depth):
    xo, yo = tile_origin(index)
    return {"x": x * 16, "y": y * 16, "background": "bg_tiles", "xo": xo, "yo": yo, "w": 16, "h": 16, "depth": depth}


def layout(rows, style, seed):
    """Walls (one solid instance per horizontal run), tiles and the things on the map."""
    h, w = len(rows), len(rows[0])
    assert all(len(r) == w for r in rows), "ragged map"
    rnd = random.Random(seed)
    solid = lambda x, y: 0 <= y < h and 0 <= x < w and rows[y][x] in "#="
    instances, tiles = [], []
    code_files = set()
    for y in range(h):
        x = 0
        while x < w:
            if rows[y][x] in "#=":
                run = x
                while run < w and rows[y][run] == rows[y][x]:
                    run += 1
                entry = {"x": x * 16, "y": y * 16, "object": "obj_wall"}
                if run - x > 1:
                    name = "wall_%d.qls" % (run - x)
                    entry["code"] = name
                    code_files.add((name, run - x))
                instances.append(entry)
                x = run
            else:
                x += 1
    for y in range(h):
        for x in range(w):
            ch = rows[y][x]
            if ch in "#=":
                if style == "meadow":
                    index = 3 if ch == "=" else (0 if not solid(x, y - 1) else 1)
                else:
                    index = 2 if ch == "=" else (4 if not solid(x, y - 1) else 5)
                tiles.append(tile_entry(x, y, index, 1000))
                if ch == "#" and not solid(x, y - 1) and y > 0 and rows[y - 1][x] == "." and rnd.random() < 0.3:
                    deco = rnd.choice((6, 7, 8, 9, 10) if style == "meadow" else (10, 8))
                    tiles.append(tile_entry(x, y - 1, deco, 1001))
                if style == "cave" and y + 1 < h and rows[y + 1][x] == "." and rnd.random() < 0.25:
                    tiles.append(tile_entry(x, y + 1, 11, 1001))
            elif ch in OBJECT_OF:
                obj = OBJECT_OF[ch]
                ox, oy = OFFSET[obj]
                instances.append({"x": x * 16 + ox, "y": y * 16 + oy, "object": obj})
    return instances, tiles, code_files


def view(follow):
    v = {"visible": True, "xview": 0, "yview": 0, "wview": 320, "hview": 240, "xport": 0, "yport": 0,
         "wport": 640, "hport": 480}
    if follow:
        v.update({"follow": follow, "hborder": 136, "vborder": 96})
    return v


def write_json(path, value):
    with open(path, "w") as f:
        json.dump(value, f, indent=2)
        f.write("\n")


def rooms():
    codes = set()
    one, tiles_one, c1 = layout(LEVEL1, "meadow", 21)
    two, tiles_two, c2 = layout(LEVEL2, "cave", 22)
    codes |= c1 | c2
    for name, run in codes:
        with open(os.path.join(GAME, "rooms", name), "w") as f:
            f.write("image_xscale = %d;\n" % run)
    write_json(os.path.join(GAME, "rooms", "rm_level1.json"), {
        "caption": "Quillon Quest - the meadow",
        "width": len(LEVEL1[0]) * 16, "height": len(LEVEL1) * 16, "speed": 60,
        "creation_code": "rm_level1.creation.qls",
        "backgrounds": [
            {"visible": True, "background": "bg_sky", "vtiled": False},
            {"visible": True, "background": "bg_clouds", "y": 6, "vtiled": False},
        ],
        "enable_views": True, "views": [view("obj_player")],
        "instances": [{"x": 0, "y": 0, "object": "obj_game"}] + one,
        "tiles": tiles_one,
    })
    write_json(os.path.join(GAME, "rooms", "rm_level2.json"), {
        "caption": "Quillon Quest - the cave",
        "width": len(LEVEL2[0]) * 16, "height": len(LEVEL2) * 16, "speed": 60,
        "color": 0x301818,
        "creation_code": "rm_level2.creation.qls",
        "backgrounds": [{"visible": True, "background": "bg_cave"}],
        "enable_views": True, "views": [view("obj_player")],
        "instances": [{"x": 0, "y": 0, "object": "obj_game"}, {"x": 0, "y": 0, "object": "obj_darkness"}] + two,
        "tiles": tiles_two,
    })


def main():
    for folder in ("sprites", "backgrounds", "sounds", "fonts", "rooms"):
        os.makedirs(os.path.join(GAME, folder), exist_ok=True)
    sprite_dir = os.path.join(GAME, "sprites")
    idle, run, jump = player_frames()
    frames = {"spr_player_idle": idle, "spr_player_run": run, "spr_player_jump": jump,
              "spr_bat": [bat(i) for i in range(4)], "spr_ghost": [ghost(i) for i in range(4)],
              "spr_coin": [coin(i) for i in range(6)], "spr_bullet": [bullet(i) for i in range(2)],
              "spr_spark": [spark(i) for i in range(5)], "spr_door": [door()],
              "spr_crystal": [crystal(i) for i in range(4)], "spr_heart": [heart()], "spr_light": [light()]}
    for name, pictures in frames.items():
        for i, picture in enumerate(pictures):
            picture.save(os.path.join(sprite_dir, "%s.%d.png" % (name, i)))
        write_json(os.path.join(sprite_dir, name + ".json"),
                   {"origin": list(ORIGIN[name]), "images": ["%s.%d.png" % (name, i) for i in range(len(pictures))]})
    wall = Canvas(16, 16, (96, 96, 110, 255))
    wall.save(os.path.join(sprite_dir, "spr_wall.0.png"))
    write_json(os.path.join(sprite_dir, "spr_wall.json"),
               {"images": ["spr_wall.0.png"], "mask": {"shape": "rectangle", "bbox": "full"}})
    back_dir = os.path.join(GAME, "backgrounds")
    for name, picture in (("bg_sky", sky()), ("bg_clouds", clouds()), ("bg_cave", cave()),
                          ("bg_title", title_pattern()), ("bg_tiles", tileset())):
        picture.save(os.path.join(back_dir, name + ".png"))
    font("fnt_game", 1)
    font("fnt_big", 2)
    write_wav("snd_jump", sweep(0.16, 220, 660, volume=0.35))
    write_wav("snd_shoot", sweep(0.12, 1100, 300, volume=0.3, noise_mix=0.3))
    write_wav("snd_coin", tones([(988, 0.06), (1319, 0.16)], 0.3))
    write_wav("snd_hurt", sweep(0.3, 420, 90, volume=0.45, noise_mix=0.25, seed=2))
    write_wav("snd_explode", explosion())
    write_wav("snd_door", tones([(523, 0.08), (659, 0.08), (784, 0.08), (1047, 0.2)], 0.3))
    write_wav("snd_hum", hum())
    write_ogg("mus_level", level_music())
    title_music()
    rooms()


if __name__ == "__main__":
    main()
