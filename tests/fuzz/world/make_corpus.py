#!/usr/bin/env python3
"""Writes the small seed corpora of the map-file and frame-configuration
fuzz targets into tests/fuzz/corpus/{map_file,frame_config}/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "corpus")


def mapo(version=5, w=8, h=6, cells=None, areas=((1, 1), (2, 0)), tile=256):
    out = struct.pack("<h", version)
    if version == 6:
        out += struct.pack("<i", 0)
    out += struct.pack("<HHHHHHb", w * 50, h * 34, tile, tile, w, h, 0)
    cells = cells if cells is not None else [((x * 3 + y) % 8) << 1 for y in range(h) for x in range(w)]
    runs = []
    for v in cells:
        if runs and runs[-1][0] == v and runs[-1][1] < 255:
            runs[-1][1] += 1
        else:
            runs.append([v, 1])
    out += struct.pack("<i", len(runs) * 2)
    for v, n in runs:
        out += struct.pack("<HB", v, n)
    out += struct.pack("<H", len(areas))
    for a, pk in areas:
        out += struct.pack("<BB", a, pk)
    return out


def frame_data(entries):
    out = struct.pack("<BBi", 1, 0, len(entries))
    for name, height, dirs, keys in entries:
        out += struct.pack("<B", len(name)) + name
        out += struct.pack("<BiBBB", 0, height, dirs, 0, len(keys)) + bytes(keys)
        for d in range(dirs):
            for k in range(len(keys)):
                out += struct.pack("<7h", d, k, 10, 10, -3, 4, 2 if k == 1 else 0)
    return out


def frame_index(records):
    out = struct.pack("<Bh", 1, len(records))
    for ident, row, col, data in records:
        out += struct.pack("<BBBB", ident, row, col, len(data)) + bytes(data)
    return out


def write(folder, name, data):
    path = os.path.join(CORPUS, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


write("map_file", "v5", mapo())
write("map_file", "v6", mapo(version=6))
write("map_file", "truncated", mapo()[:30])
write("map_file", "short_runs", mapo(cells=[12] * 10))
write("map_file", "areas_alpha", mapo(cells=[(3 << 8) | 1] * 48, areas=((3, 1),)))
write("map_file", "tile_zero", mapo(tile=0))

fd = frame_data([(b"1200.png", 90, 2, [3, 0, 2]), (b"abc.png", 0, 0, []), (b"7", 40, 1, [1])])
write("frame_config", "data", b"\x00" + fd)
write("frame_config", "data_truncated", b"\x00" + fd[:40])
write("frame_config", "index", b"\x01" + frame_index([(3, 0, 0, [1, 2, 3]), (3, 19, 7, [4, 5, 6]), (3, 20, 0, [9]), (4, 1, 1, [7])]))
write("frame_config", "index_lengths", b"\x01" + frame_index([(5, 0, 0, [1]), (5, 0, 0, [1, 2, 3, 4])]))
