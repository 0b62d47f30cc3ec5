#!/usr/bin/env python3
"""Draws the pictures, the sound and the font of examples/hello.

Everything is generated from code here (standard library only), so the example
carries no outside material. Run it again after changing it:
    python3 examples/tools/make_hello_assets.py
"""
import json
import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "hello")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); writes an 8-bit RGBA PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def ball(colour):
    def pixel(x, y):
        d = math.hypot(x - 7.5, y - 7.5)
        if d > 7.5:
            return (0, 0, 0, 0)
        shade = 1.0 - 0.4 * d / 7.5
        return tuple(int(c * shade) for c in colour) + (255,)
    return pixel


def block(x, y):
    edge = x in (0, 31) or y in (0, 15)
    return (40, 40, 120, 255) if edge else (90, 110, 220, 255)


def tiles(x, y):
    # Two 32 x 32 tiles side by side: a checker and a brick pattern.
    if x < 32:
        dark = ((x // 8) + (y // 8)) % 2 == 0
        return (34, 60, 34, 255) if dark else (44, 76, 44, 255)
    mortar = y % 8 == 0 or (x + (8 if (y // 8) % 2 else 0)) % 16 == 0
    return (150, 150, 140, 255) if mortar else (160, 70, 50, 255)


# A 3 x 5 pixel font, drawn twice as large. Each glyph is five rows of three bits
# (4 = left pixel), one octal digit per row.
GLYPHS = {
    "0": "75557", "1": "26227", "2": "71747", "3": "71317", "4": "55711", "5": "74717",
    "6": "74757", "7": "71111", "8": "75757", "9": "75717", "A": "25755", "B": "65656",
    "C": "34443", "D": "65556", "E": "74647", "F": "74644", "G": "34553", "H": "55755",
    "I": "72227", "J": "11152", "K": "55655", "L": "44447", "M": "57755", "N": "65555",
    "O": "25552", "P": "65644", "Q": "25563", "R": "65655", "S": "34216", "T": "72222",
    "U": "55557", "V": "55552", "W": "55775", "X": "55255", "Y": "55222", "Z": "71247",
    "!": "22202", ".": "00002", ":": "02020", "-": "00700",
}
SCALE, CELL_W, CELL_H, PER_ROW = 2, 8, 12, 16


def font():
    chars = sorted(GLYPHS)
    rows = (len(chars) + PER_ROW - 1) // PER_ROW
    width, height = PER_ROW * CELL_W, rows * CELL_H
    sheet = [[0] * width for _ in range(height)]
    table = {}
    for n, ch in enumerate(chars):
        cx, cy = (n % PER_ROW) * CELL_W, (n // PER_ROW) * CELL_H
        for row, digit in enumerate(GLYPHS[ch]):
            bits = int(digit)
            for col in range(3):
                if bits & (4 >> col):
                    for dy in range(SCALE):
                        for dx in range(SCALE):
                            sheet[cy + row * SCALE + dy][cx + col * SCALE + dx] = 255
        table[str(ord(ch))] = [cx, cy, 3 * SCALE, 5 * SCALE, 3 * SCALE + 2, 0]
    table["32"] = [0, 0, 0, 5 * SCALE, 3 * SCALE + 2, 0]  # space: no pixels, only an advance
    # Lower-case letters show as capitals.
    for ch in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
        table[str(ord(ch.lower()))] = table[str(ord(ch))]
    write_png(os.path.join(GAME, "fonts", "fnt_small.png"), width, height,
              lambda x, y: (sheet[y][x],) * 3 + (255,))
    description = {
        "font": "Quillon Pixel",
        "size": 10,
        "first": 32,
        "last": 122,
        "glyphs": {k: table[k] for k in sorted(table, key=int)},
        "sheet": "fnt_small.png",
    }
    # One glyph per line, as quillon-pack writes them.
    text = json.dumps(description, indent=2)
    for key in description["glyphs"]:
        entry = json.dumps(description["glyphs"][key], indent=2).replace("\n", "\n    ")
        text = text.replace('"%s": %s' % (key, entry), '"%s": %s' % (key, json.dumps(description["glyphs"][key])))
    with open(os.path.join(GAME, "fonts", "fnt_small.json"), "w") as f:
        f.write(text + "\n")


def bounce_sound():
    rate, seconds = 22050, 0.12
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        envelope = 1.0 - t / seconds
        value = int(12000 * envelope * math.sin(2 * math.pi * (880 - 2000 * t) * t))
        frames += struct.pack("<h", value)
    with wave.open(os.path.join(GAME, "sounds", "snd_bounce.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    for folder in ("sprites", "backgrounds", "sounds", "fonts"):
        os.makedirs(os.path.join(GAME, folder), exist_ok=True)
    write_png(os.path.join(GAME, "sprites", "spr_ball.0.png"), 16, 16, ball((255, 80, 60)))
    write_png(os.path.join(GAME, "sprites", "spr_ball.1.png"), 16, 16, ball((255, 200, 60)))
    write_png(os.path.join(GAME, "sprites", "spr_block.png"), 32, 16, block)
    write_png(os.path.join(GAME, "backgrounds", "bg_tiles.png"), 64, 32, tiles)
    bounce_sound()
    font()


if __name__ == "__main__":
    main()
