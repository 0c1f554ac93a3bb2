#!/usr/bin/env python3
"""Draws the demo game's resources and assembles its resource root.

Everything is drawn here from numbers (no image, font or sound is copied in):
sprite sheets of the player and a monster with their frame lists, the map file
of the world with its 256-pixel tiles, a bitmap font, the login screen's
layout with its widget images, a waving banner's armature with its sheet, a
particle list with its texture and a short sound. The scripts and settings of
res/ and the compiled message schema are copied beside them, so the output
folder is a complete resource root for the client.

Usage: make_demo_res.py SOURCE_RES SCHEMA_DESCRIPTOR_SET OUTPUT_DIR
"""
import json
import math
import os
import struct
import sys
import wave
import zlib

# The world: a block of 20 x 14 cells of 50 x 34 pixels ('#' is rock,
# blocked), repeated 4 times across and 3 times down, so that the demo
# server's largest crowd (2,000 monsters) has a cell for each monster. The
# demo server (tools/demo-server/DemoServer.cpp) walks the same cells; its
# test compares them with the map file drawn here.
MAP_BLOCK = [
    "....................",
    "....................",
    "..##............##..",
    "..##....####....##..",
    "..........#.........",
    "..........#.........",
    "....................",
    "....#...........#...",
    "....#....###....#...",
    "....#...........#...",
    "....................",
    "..##............##..",
    "..##............##..",
    "....................",
]
MAP_BLOCKS_ACROSS, MAP_BLOCKS_DOWN = 4, 3
MAP_ROWS = [row * MAP_BLOCKS_ACROSS for row in MAP_BLOCK] * MAP_BLOCKS_DOWN
CELL_W, CELL_H = 50, 34
TILE = 256

GRASS = (58, 142, 62)
GRASS_DARK = (46, 120, 52)
ROCK = (120, 112, 104)
ROCK_DARK = (86, 80, 74)
PLAYER_BODY = (40, 90, 230)
PLAYER_HEAD = (250, 210, 170)
MONSTER_BODY = (210, 40, 40)
MONSTER_EYE = (255, 240, 60)
HEADBAR_EDGE = (20, 20, 20)
HEADBAR_HP = (230, 30, 30)
MINI_MAP_SCALE = 5


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = bytearray(bytes(fill) * (width * height))

    def set(self, x, y, rgba):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 4
            self.px[i:i + 4] = bytes(rgba)

    def rect(self, x0, y0, w, h, rgba):
        for y in range(max(0, y0), min(self.height, y0 + h)):
            i = (y * self.width + max(0, x0)) * 4
            n = max(0, min(self.width, x0 + w) - max(0, x0))
            self.px[i:i + n * 4] = bytes(rgba) * n

    def ellipse(self, cx, cy, rx, ry, rgba):
        for y in range(int(cy - ry), int(cy + ry) + 1):
            for x in range(int(cx - rx), int(cx + rx) + 1):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.set(x, y, rgba)

    def png(self):
        raw = b"".join(b"\0" + bytes(self.px[y * self.width * 4:(y + 1) * self.width * 4])
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def frames_plist(texture, frames):
    """A sprite-frame list (format 2) of named rectangles of one texture."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '<key>frames</key>', '<dict>']
    for name, (x, y, w, h) in frames:
        out += ['<key>%s</key>' % name, '<dict>',
                '<key>frame</key><string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '<key>offset</key><string>{0,0}</string>',
                '<key>rotated</key><false/>',
                '<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>' % (w, h),
                '<key>sourceSize</key><string>{%d,%d}</string>' % (w, h), '</dict>']
    out += ['</dict>', '<key>metadata</key>', '<dict>', '<key>format</key><integer>2</integer>',
            '<key>textureFileName</key><string>%s</string>' % texture, '</dict>', '</dict>', '</plist>', '']
    return "\n".join(out).encode()


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def player_sheet():
    """Four walking frames of 32 x 48: a blue body, a face, swinging legs."""
    w, h, n = 32, 48, 4
    c = Canvas(w * n, h)
    for f in range(n):
        x0 = f * w
        swing = (0, 3, 0, -3)[f]
        c.rect(x0 + 10 + swing, 36, 5, 12, rgba(PLAYER_BODY))
        c.rect(x0 + 17 - swing, 36, 5, 12, rgba(PLAYER_BODY))
        c.rect(x0 + 6, 16, 20, 22, rgba(PLAYER_BODY))
        c.ellipse(x0 + 16, 9, 8, 8, rgba(PLAYER_HEAD))
        c.rect(x0 + 12, 7, 2, 2, (20, 20, 20, 255))
        c.rect(x0 + 18, 7, 2, 2, (20, 20, 20, 255))
    return c, [("player_%d.png" % f, (f * w, 0, w, h)) for f in range(n)]


def monster_sheet():
    """Four frames of 40 x 32: a red blob that squashes and stretches."""
    w, h, n = 40, 32, 4
    c = Canvas(w * n, h)
    for f in range(n):
        x0 = f * w
        squash = (0, 2, 4, 2)[f]
        c.ellipse(x0 + 20, 18 + squash / 2, 18, 13 - squash / 2, rgba(MONSTER_BODY))
        c.ellipse(x0 + 13, 14 + squash / 2, 3, 3, rgba(MONSTER_EYE))
        c.ellipse(x0 + 27, 14 + squash / 2, 3, 3, rgba(MONSTER_EYE))
    return c, [("monster_%d.png" % f, (f * w, 0, w, h)) for f in range(n)]


PANEL = (36, 44, 72)
PANEL_EDGE = (200, 170, 90)
TITLE_BAR = (120, 60, 170)
BUTTON = (220, 150, 40)
BAR = (70, 200, 90)


def framed(w, h, fill, edge, border=2):
    c = Canvas(w, h, rgba(edge))
    c.rect(border, border, w - 2 * border, h - 2 * border, rgba(fill))
    return c


def ui_images():
    """The login screen's widgets: panel, text field, button, check box, bar."""
    images = {
        "panel.png": framed(260, 200, PANEL, PANEL_EDGE, 3),
        "title_bar.png": framed(180, 24, TITLE_BAR, PANEL_EDGE),
        "field.png": framed(180, 26, (240, 240, 230), (90, 90, 110)),
        "button.png": framed(120, 34, BUTTON, (120, 70, 10)),
        "button_down.png": framed(120, 34, (180, 110, 20), (120, 70, 10)),
        "check_bg.png": framed(22, 22, (240, 240, 230), (90, 90, 110)),
        "bar_bg.png": framed(200, 14, (30, 30, 40), (90, 90, 110)),
    }
    mark = Canvas(22, 22)
    for i in range(5, 17):
        mark.rect(i, 16 - abs(i - 9) if i < 9 else 16 - (i - 9), 2, 3, (20, 140, 40, 255))
    images["check_mark.png"] = mark
    images["bar.png"] = framed(200, 14, BAR, BAR, 0)
    return images


def widget(classname, name, x, y, size=None, **options):
    """One widget record of a JSON layout; images name files of the layout's folder."""
    record = {"classname": classname, "name": name, "x": x, "y": y, "visible": True}
    if size:
        record["width"], record["height"] = size
    for key, value in options.items():
        record[key] = {"path": value, "resourceType": 0} if key.endswith("Data") else value
    return {"classname": classname, "options": record, "children": []}


def login_layout():
    """The login panel as a JSON layout (read from ui/, so names are of ui/).

    The panel is 260 x 200 with its anchor at its centre; its children sit in
    its own space, bottom-left origin. The scripts find the widgets by name.
    """
    panel = widget("Panel", "login_panel", 240, 160, (260, 200), anchorPointX=0.5, anchorPointY=0.5,
                   colorType=0, backGroundImageData="panel.png")
    panel["children"] = [
        widget("ImageView", "title_bar", 130, 178, (180, 24), fileNameData="title_bar.png"),
        widget("TextBMFont", "title", 130, 178, fileNameData="demo.fnt", text="E2D DEMO"),
        widget("ImageView", "account_back", 130, 140, (180, 26), fileNameData="field.png"),
        widget("TextField", "account", 130, 140, (170, 20), touchAble=True, placeHolder="ACCOUNT", text="",
               fontSize=16, maxLengthEnable=True, maxLength=16),
        widget("CheckBox", "remember", 50, 102, (22, 22), touchAble=True, backGroundBoxData="check_bg.png",
               frontCrossData="check_mark.png", selectedState=False),
        widget("TextBMFont", "remember_text", 70, 102, fileNameData="demo.fnt", text="REMEMBER",
               anchorPointX=0, anchorPointY=0.5),
        widget("Button", "login_button", 130, 58, (120, 34), touchAble=True, normalData="button.png",
               pressedData="button_down.png"),
        widget("TextBMFont", "login_text", 130, 58, fileNameData="demo.fnt", text="LOG IN", ZOrder=2),
        widget("ImageView", "loading_back", 130, 20, (200, 14), fileNameData="bar_bg.png"),
        widget("LoadingBar", "loading", 130, 20, (200, 14), textureData="bar.png", percent=0, direction=0),
    ]
    return json.dumps({"textures": [], "texturesPng": [], "nodeTree": panel}, indent=1).encode()


BANNER_POLE = (110, 78, 46)
BANNER_KNOB = (240, 200, 70)
BANNER_CLOTH = (210, 50, 190)
BANNER_TAIL = (150, 40, 200)


def banner_sheet():
    """The banner's parts: a pole with a knob, the cloth and its swallowtail."""
    pole = Canvas(6, 72, rgba(BANNER_POLE))
    pole.rect(0, 0, 1, 72, (80, 56, 32, 255))
    knob = Canvas(10, 10)
    knob.ellipse(4.5, 4.5, 4.6, 4.6, rgba(BANNER_KNOB))
    cloth = Canvas(44, 28, rgba(BANNER_CLOTH))
    cloth.rect(0, 0, 44, 2, rgba(BANNER_KNOB))
    cloth.rect(0, 26, 44, 2, rgba(BANNER_KNOB))
    tail = Canvas(24, 28)
    for y in range(28):
        notch = 12 - abs(y - 13.5) * 12 // 14  # the cut-out tip, deepest in the middle
        tail.rect(0, y, 24 - int(notch), 1, rgba(BANNER_TAIL))
    parts = [("banner_pole", pole, 0.5, 0.0), ("banner_knob", knob, 0.5, 0.5), ("banner_cloth", cloth, 0.0, 0.5),
             ("banner_tail", tail, 0.0, 0.5)]
    sheet = Canvas(sum(c.width for _, c, _, _ in parts), max(c.height for _, c, _, _ in parts))
    frames, textures, x = [], [], 0
    for name, canvas, pivot_x, pivot_y in parts:
        for y in range(canvas.height):
            row = canvas.px[y * canvas.width * 4:(y + 1) * canvas.width * 4]
            i = (y * sheet.width + x) * 4
            sheet.px[i:i + len(row)] = row
        frames.append((name + ".png", (x, 0, canvas.width, canvas.height)))
        textures.append({"name": name, "width": canvas.width, "height": canvas.height, "pX": pivot_x, "pY": pivot_y,
                         "contour_data": []})
        x += canvas.width
    return sheet, frames, textures


def banner_armature(textures):
    """The armature "banner" and its looping movement "wave" (40 frames).

    Bones: the pole at the origin, its knob on top, the cloth hung near the
    top and the tail at the cloth's end. The cloth swings between two angles
    (eased); the tail swings a quarter turn behind it, so no two poses half a
    swing apart are alike. Angles are in radians, frames by index.
    """
    def bone(name, parent, x, y, z):
        out = {"name": name, "x": x, "y": y, "z": z, "kX": 0, "kY": 0, "cX": 1, "cY": 1,
               "display_data": [{"name": name + ".png", "displayType": 0,
                                 "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]}
        if parent:
            out["parent"] = parent
        return out

    def track(name, keys, easing=0):
        frames = [{"fi": index, "x": 0, "y": 0, "kX": angle, "kY": angle, "cX": 1, "cY": 1, "dI": 0,
                   "twE": easing} for index, angle in keys]
        return {"name": name, "dl": 0, "frame_data": frames}

    wave = {"name": "wave", "dr": 40, "lp": True, "to": 0, "drTW": 40, "twE": 0, "sc": 1,
            "mov_bone_data": [
                track("banner_pole", [(0, 0), (40, 0)]),
                track("banner_knob", [(0, 0), (40, 0)]),
                track("banner_cloth", [(0, 0.22), (20, -0.22), (40, 0.22)], easing=3),
                track("banner_tail", [(0, 0), (10, 0.35), (30, -0.35), (40, 0)]),
            ]}
    armature = {"name": "banner", "strVersion": "1.1", "version": 1.1, "bone_data": [
        bone("banner_pole", "", 0, 0, 0),
        bone("banner_knob", "banner_pole", 0, 74, 1),
        bone("banner_cloth", "banner_pole", 2, 58, 2),
        bone("banner_tail", "banner_cloth", 42, 0, 3),
    ]}
    return json.dumps({"content_scale": 1, "armature_data": [armature],
                       "animation_data": [{"name": "banner", "mov_data": [wave]}], "texture_data": textures,
                       "config_file_path": ["banner_sheet.png"]}, indent=1).encode()


def headbar_sheet():
    """The frames of the world's head blood bars, narrower than a cell so
    that the bars of neighbours stay apart."""
    c = Canvas(48, 18)
    c.rect(0, 0, 44, 6, rgba(HEADBAR_EDGE))
    c.rect(1, 1, 42, 4, (60, 10, 10, 255))
    c.rect(0, 6, 42, 4, rgba(HEADBAR_HP))
    c.rect(0, 12, 42, 4, (250, 240, 160, 255))
    return c, [("headbar_bg.png", (0, 0, 44, 6)), ("headbar_hp.png", (0, 6, 42, 4)),
               ("headbar_canying.png", (0, 12, 42, 4))]


def map_file(rows):
    """The world's map file: header, run-length coded cells, no areas."""
    width, height = len(rows[0]), len(rows)
    out = struct.pack("<hHHHHHH", 5, width * CELL_W, height * CELL_H, TILE, TILE, width, height)
    out += bytes([7])
    cells = [(6 << 1) if ch == "#" else 0 for row in rows for ch in row]
    runs = []
    for v in cells:
        if runs and runs[-1][0] == v and runs[-1][1] < 255:
            runs[-1][1] += 1
        else:
            runs.append([v, 1])
    out += struct.pack("<I", len(runs) * 2)
    for v, n in runs:
        out += struct.pack("<HB", v, n)
    out += struct.pack("<H", 0)
    return out


def map_picture(rows):
    """The whole map picture, one bytes object of RGBA pixels per pixel row:
    grass with a scatter of darker blades, rock in shades of grey."""
    width, height = len(rows[0]) * CELL_W, len(rows) * CELL_H
    grass, dark = bytes(rgba(GRASS)), bytes(rgba(GRASS_DARK))
    # A rock cell's row: dark stripes 10 pixels wide where (x // 10 + y // 8)
    # is a multiple of 5; a cell starts on a multiple of 10, so the stripes
    # depend only on (y // 8) % 5.
    rock_rows = [b"".join(bytes(rgba(ROCK_DARK if (k + phase) % 5 == 0 else ROCK)) * 10 for k in range(5))
                 for phase in range(5)]
    picture = []
    for my in range(height):
        # The blades repeat every 97 pixels along a row.
        period = b"".join(dark if (mx * 7 + my * 13) % 97 < 6 else grass for mx in range(97))
        line = bytearray((period * (width // 97 + 1))[:width * 4])
        rock = rock_rows[(my // 8) % 5]
        for cx, ch in enumerate(rows[my // CELL_H]):
            if ch == "#":
                line[cx * CELL_W * 4:(cx + 1) * CELL_W * 4] = rock
        picture.append(bytes(line))
    return picture


def map_tiles(rows):
    """The map picture cut into 256-pixel tiles, numbered from 1, row 1 at the top."""
    width, height = len(rows[0]) * CELL_W, len(rows) * CELL_H
    picture = map_picture(rows)
    grass = bytes(rgba(GRASS))
    tiles = {}
    for r in range(math.ceil(height / TILE)):
        for col in range(math.ceil(width / TILE)):
            c = Canvas(TILE, TILE, rgba(GRASS))
            x0, x1 = col * TILE, min(width, (col + 1) * TILE)
            for y in range(min(TILE, height - r * TILE)):
                piece = picture[r * TILE + y][x0 * 4:x1 * 4]
                c.px[y * TILE * 4:(y + 1) * TILE * 4] = piece + grass * (TILE - (x1 - x0))
            tiles["r%d_c%d.jpg" % (r + 1, col + 1)] = c.png()
    return tiles


def mini_map(rows):
    """The whole map at a fifth of its size: the world shows it stretched
    under the tiles until they are loaded."""
    width, height = len(rows[0]) * CELL_W, len(rows) * CELL_H
    c = Canvas(width // MINI_MAP_SCALE, height // MINI_MAP_SCALE, rgba(GRASS))
    for y in range(c.height):
        for x in range(c.width):
            mx, my = x * MINI_MAP_SCALE + MINI_MAP_SCALE // 2, y * MINI_MAP_SCALE + MINI_MAP_SCALE // 2
            if rows[my // CELL_H][mx // CELL_W] == "#":
                c.set(x, y, rgba(ROCK))
    return c


GLYPHS = {
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'B': ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    'C': [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    'D': ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    'E': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    'F': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    'G': [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    'H': ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'I': [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    'J': ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    'K': ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'M': ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    'N': ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    'O': [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'P': ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    'Q': [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    'R': ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    'S': [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'U': ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'V': ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    'W': ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    'X': ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    'Y': ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    'Z': ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    '0': [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    '1': ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    '2': [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    '3': ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    '4': ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    '5': ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    '6': ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    '7': ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    '8': [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    '9': [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    ':': ["     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "],
    '.': ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    '-': ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    '_': ["     ", "     ", "     ", "     ", "     ", "     ", "#####"],
    '/': ["    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "],
    ' ': ["     "] * 7,
}


def bitmap_font():
    """A 5 x 7 pixel font doubled to 10 x 14, white with a dark edge."""
    scale, cell_w, cell_h, per_row = 2, 14, 18, 16
    chars = sorted(GLYPHS)
    rows = math.ceil(len(chars) / per_row)
    c = Canvas(per_row * cell_w, rows * cell_h)
    lines = ["info face=\"demo\" size=18 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
             "padding=0,0,0,0 spacing=0,0",
             "common lineHeight=18 base=16 scaleW=%d scaleH=%d pages=1 packed=0" % (c.width, c.height),
             "page id=0 file=\"demo_font.png\"", "chars count=%d" % len(chars)]
    for i, ch in enumerate(chars):
        x0, y0 = (i % per_row) * cell_w, (i // per_row) * cell_h
        bits = GLYPHS[ch]
        for gy, row in enumerate(bits):
            for gx, b in enumerate(row):
                if b == "#":
                    c.rect(x0 + 1 + gx * scale + 1, y0 + 1 + gy * scale + 1, scale, scale, (30, 20, 10, 255))
        for gy, row in enumerate(bits):
            for gx, b in enumerate(row):
                if b == "#":
                    c.rect(x0 + 1 + gx * scale, y0 + 1 + gy * scale, scale, scale, (255, 255, 255, 255))
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=1 xadvance=12 page=0 chnl=15" %
                     (ord(ch), x0, y0, cell_w, cell_h))
    return c, ("\n".join(lines) + "\n").encode()


def spark():
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5) / 8.0
            if d < 1.0:
                c.set(x, y, (255, 255, 255, int(255 * (1.0 - d) ** 1.5)))
    return c


def cloth_loading():
    """The picture the world puts on a thing while its clothes load: one
    cell, 50 x 34, centred on the thing's cell, clear but for a faint grey
    ring on the ground at the feet. The world asks for it for every thing it
    places; the demo's things wear none of the world's clothes, so the world
    keeps it hidden with their bodies while the demo's own pictures show."""
    c = Canvas(50, 34)
    cx, cy, rx, ry = 24.5, 29.5, 15.0, 4.0
    for y in range(c.height):
        for x in range(c.width):
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            if 0.7 <= d <= 1.0:
                c.set(x, y, (70, 70, 80, 110))
    return c


def particle_list():
    """A burst of orange sparks thrown upwards, falling back."""
    values = [
        ("maxParticles", "integer", 60), ("angle", "real", 90), ("angleVariance", "real", 50),
        ("duration", "real", -1), ("blendFuncSource", "integer", 770), ("blendFuncDestination", "integer", 1),
        ("startColorRed", "real", 1.0), ("startColorGreen", "real", 0.7), ("startColorBlue", "real", 0.2),
        ("startColorAlpha", "real", 1.0), ("startColorVarianceRed", "real", 0),
        ("startColorVarianceGreen", "real", 0.2), ("startColorVarianceBlue", "real", 0.1),
        ("startColorVarianceAlpha", "real", 0), ("finishColorRed", "real", 1.0), ("finishColorGreen", "real", 0.2),
        ("finishColorBlue", "real", 0.0), ("finishColorAlpha", "real", 0.0), ("finishColorVarianceRed", "real", 0),
        ("finishColorVarianceGreen", "real", 0), ("finishColorVarianceBlue", "real", 0),
        ("finishColorVarianceAlpha", "real", 0), ("startParticleSize", "real", 14),
        ("startParticleSizeVariance", "real", 4), ("finishParticleSize", "real", 4),
        ("finishParticleSizeVariance", "real", 2), ("sourcePositionx", "real", 0),
        ("sourcePositiony", "real", 0), ("sourcePositionVariancex", "real", 10),
        ("sourcePositionVariancey", "real", 4), ("rotationStart", "real", 0),
        ("rotationStartVariance", "real", 0), ("rotationEnd", "real", 0), ("rotationEndVariance", "real", 0),
        ("emitterType", "integer", 0), ("gravityx", "real", 0), ("gravityy", "real", -180),
        ("speed", "real", 120), ("speedVariance", "real", 40), ("radialAcceleration", "real", 0),
        ("radialAccelVariance", "real", 0), ("tangentialAcceleration", "real", 0),
        ("tangentialAccelVariance", "real", 0), ("particleLifespan", "real", 0.8),
        ("particleLifespanVariance", "real", 0.3),
    ]
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>']
    for key, kind, value in values:
        out.append("<key>%s</key><%s>%s</%s>" % (key, kind, value, kind))
    out += ["<key>textureFileName</key><string>spark.png</string>", "</dict>", "</plist>", ""]
    return "\n".join(out).encode()


def sound(path):
    """A quarter second: a falling tone with a short fade, 22,050 Hz mono."""
    rate, seconds = 22050, 0.25
    n = int(rate * seconds)
    frames = bytearray()
    phase = 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (880 - 500 * t) / rate
        amp = min(1.0, i / 200.0) * (1.0 - t)
        frames += struct.pack("<h", int(12000 * amp * math.sin(phase)))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))
    os.replace(tmp, path)


def copy_tree(source, out):
    for base, _dirs, files in os.walk(source):
        for name in files:
            src = os.path.join(base, name)
            rel = os.path.relpath(src, source)
            with open(src, "rb") as f:
                write(os.path.join(out, rel), f.read())


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    source, schema, out = argv[1], argv[2], argv[3]
    copy_tree(source, out)
    with open(schema, "rb") as f:
        write(os.path.join(out, "proto", "message.desc"), f.read())
    for name, (canvas, frames) in (("player", player_sheet()), ("monster", monster_sheet())):
        write(os.path.join(out, "sprites", name + ".png"), canvas.png())
        write(os.path.join(out, "sprites", name + ".plist"), frames_plist(name + ".png", frames))
    canvas, frames = headbar_sheet()
    write(os.path.join(out, "sprites", "headbar.png"), canvas.png())
    write(os.path.join(out, "sprites", "headbar.plist"), frames_plist("headbar.png", frames))
    for name, canvas in ui_images().items():
        write(os.path.join(out, "ui", name), canvas.png())
    write(os.path.join(out, "ui", "login.json"), login_layout())
    canvas, frames, textures = banner_sheet()
    write(os.path.join(out, "armature", "banner_sheet.png"), canvas.png())
    write(os.path.join(out, "armature", "banner_sheet.plist"), frames_plist("banner_sheet.png", frames))
    write(os.path.join(out, "armature", "banner.ExportJson"), banner_armature(textures))
    write(os.path.join(out, "map", "demo.mapo"), map_file(MAP_ROWS))
    for name, data in map_tiles(MAP_ROWS).items():
        write(os.path.join(out, "map", "demo", name), data)
    # Named after the map's id, as the server's map entry gives it.
    write(os.path.join(out, "mapsmall", "1001.jpg"), mini_map(MAP_ROWS).png())
    font, fnt = bitmap_font()
    write(os.path.join(out, "ui", "demo_font.png"), font.png())
    write(os.path.join(out, "ui", "demo.fnt"), fnt)
    write(os.path.join(out, "fx", "spark.png"), spark().png())
    write(os.path.join(out, "other", "cloth_loading.png"), cloth_loading().png())
    write(os.path.join(out, "fx", "sparks.plist"), particle_list())
    sound(os.path.join(out, "sound", "hit.wav"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
