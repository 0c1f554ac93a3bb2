#!/usr/bin/env python3
"""Writes the seed corpus of the TMX map fuzz target: small maps of every
orientation in every data encoding, with objects and properties, and a few
that the reader must refuse. Run from the repository root."""
import base64
import gzip
import os
import struct
import zlib

OUT = "tests/fuzz/corpus/tmx_map"
GIDS = [1, 2, 0, 3, 0x80000001, 0x60000002]


def data(encoding):
    raw = b"".join(struct.pack("<I", g) for g in GIDS)
    if encoding == "xml":
        return "<data>" + "".join('<tile gid="%d"/>' % g for g in GIDS) + "</data>"
    if encoding == "csv":
        return '<data encoding="csv">\n' + ",".join(str(g) for g in GIDS) + "\n</data>"
    if encoding == "gzip":
        return '<data encoding="base64" compression="gzip">%s</data>' % base64.b64encode(
            gzip.compress(raw, mtime=0)).decode()
    if encoding == "zlib":
        return '<data encoding="base64" compression="zlib">%s</data>' % base64.b64encode(zlib.compress(raw)).decode()
    return '<data encoding="base64">%s</data>' % base64.b64encode(raw).decode()


def tmx(orientation, encoding, extra="", layer_data=None, tail=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="%s" width="3" height="2" tilewidth="16" tileheight="16"%s>\n'
            ' <properties><property name="a" value="1"/></properties>\n'
            ' <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" spacing="1" margin="1">\n'
            '  <tileoffset x="2" y="3"/><image source="tiles.png"/>\n'
            '  <tile id="1"><properties><property name="k" value="v"/></properties></tile>\n'
            ' </tileset>\n'
            ' <layer name="g" width="3" height="2" opacity="0.5" x="1" y="1">%s</layer>\n%s'
            '</map>\n' % (orientation, extra, layer_data if layer_data is not None else data(encoding), tail)).encode()


OBJECTS = (' <objectgroup name="o" x="1" y="2"><object name="n" x="3" y="4" width="5" height="6">'
           '<polygon points="0,0 10,0 10,10"/></object><object><polyline points="1,2  3"/></object>'
           '</objectgroup>\n')

FILES = {}
for orientation, extra in [("orthogonal", ""), ("isometric", ""),
                           ("hexagonal", ' staggeraxis="x" staggerindex="odd" hexsidelength="8"'),
                           ("staggered", ' staggeraxis="y" staggerindex="even"')]:
    for encoding in ["xml", "csv", "base64", "gzip", "zlib"]:
        FILES["%s_%s.tmx" % (orientation, encoding)] = tmx(orientation, encoding, extra)
FILES["objects.tmx"] = tmx("orthogonal", "csv", tail=OBJECTS)
FILES["bad_base64.tmx"] = tmx("orthogonal", "", layer_data='<data encoding="base64">!!!</data>')
FILES["short_zlib.tmx"] = tmx("orthogonal", "", layer_data='<data encoding="base64" compression="zlib">%s</data>' %
                              base64.b64encode(zlib.compress(b"\x01" * 8)).decode())
FILES["gid_past_tileset.tmx"] = tmx("orthogonal", "", layer_data='<data encoding="csv">1,999,3,4,5,6</data>')
FILES["no_width.tmx"] = b'<map tilewidth="16" tileheight="16"><layer name="x" width="1" height="1"/></map>'
FILES["external_escape.tmx"] = tmx("orthogonal", "csv").replace(
    b' <tileset firstgid="1"', b' <tileset firstgid="9" source="../up.tsx"/>\n <tileset firstgid="1"')
FILES["data_without_layer.tmx"] = b'<map width="1" height="1" tilewidth="8" tileheight="8"><data encoding="csv">1</data></map>'
# Shapes the map editor writes: an image layer, a tile set of separate
# images, data in chunks (an infinite map), csv rows ending in blanks, a
# tile set image a folder up.
FILES["image_layer.tmx"] = tmx("orthogonal", "csv", tail=(
    ' <imagelayer name="sky"><image source="sky.png" width="64" height="64"/>'
    '<properties><property name="p" value="1"/></properties></imagelayer>\n'))
FILES["image_collection.tmx"] = tmx("orthogonal", "", layer_data='<data encoding="csv">1,9,10,0,2,3</data>').replace(
    b' <layer', b' <tileset firstgid="9" name="icons" tilewidth="16" tileheight="16">'
    b'<tile id="0"><image width="16" height="16" source="a.png"/></tile>'
    b'<tile id="1"><image width="8" height="8" source="b.png"/></tile></tileset>\n <layer')
FILES["infinite_chunks.tmx"] = tmx("orthogonal", "", ' infinite="1"', layer_data=(
    '<data encoding="csv"><chunk x="0" y="0" width="3" height="2">1,2,0,\n3,1,2</chunk>'
    '<chunk x="-16" y="0" width="3" height="2">1,2,3,4,5,6</chunk></data>'))
FILES["csv_blank_ends.tmx"] = tmx("orthogonal", "", layer_data='<data encoding="csv">\n1,2,\n3,  ,4,\n \t \n5\n  </data>')
FILES["image_up_a_folder.tmx"] = tmx("orthogonal", "csv").replace(b'source="tiles.png"', b'source="../shared/tiles.png"')

os.makedirs(OUT, exist_ok=True)
for name, content in sorted(FILES.items()):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(content)
print("wrote %d files to %s" % (len(FILES), OUT))
