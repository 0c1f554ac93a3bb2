#!/usr/bin/env python3
"""Writes the seed corpus of the particle-list fuzz target: small XML
property lists in both emitter modes, with and without an embedded image,
and a few that the loader must refuse. Run from the repository root."""
import base64
import gzip
import os
import struct
import zlib

OUT = "tests/fuzz/corpus/particle_list"


def png(width, height, alpha):
    rows = b"".join(b"\x00" + bytes([255, 255, 255, alpha]) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def plist(entries):
    body = []
    for key, value in entries:
        body.append("<key>%s</key>" % key)
        if isinstance(value, bool):
            body.append("<true/>" if value else "<false/>")
        elif isinstance(value, int):
            body.append("<integer>%d</integer>" % value)
        elif isinstance(value, float):
            body.append("<real>%r</real>" % value)
        else:
            body.append("<string>%s</string>" % value)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>' + "".join(body) +
            "</dict></plist>\n").encode()


GRAVITY = [("maxParticles", 40), ("angle", 90.0), ("angleVariance", 20.0), ("duration", -1.0),
           ("blendFuncSource", 770), ("blendFuncDestination", 1), ("startColorRed", 1.0),
           ("startColorAlpha", 1.0), ("startParticleSize", 8.0), ("finishParticleSize", 2.0),
           ("emitterType", 0), ("gravityx", 0.0), ("gravityy", -30.0), ("speed", 50.0),
           ("speedVariance", 10.0), ("radialAcceleration", -4.0), ("tangentialAcceleration", 6.0),
           ("rotationIsDir", True), ("particleLifespan", 1.5), ("particleLifespanVariance", 0.5)]
RADIUS = [("maxParticles", 30), ("configName", "swirl"), ("emitterType", 1), ("maxRadius", 40.7),
          ("minRadius", 2.0), ("rotatePerSecond", 180.0), ("rotatePerSecondVariance", 30.0),
          ("blendFuncSource", 770.9), ("blendFuncDestination", 771), ("particleLifespan", 2.0),
          ("yCoordFlipped", -1)]
IMAGE = base64.b64encode(gzip.compress(png(4, 4, 200))).decode()

CASES = {
    "gravity": GRAVITY,
    "radius_named_config": RADIUS,
    "radius_end_equals_start": RADIUS[:4] + [("minRadius", -1.0), ("particleLifespan", 1.0)],
    "embedded_image": GRAVITY + [("textureFileName", "spark.png"), ("textureImageData", IMAGE)],
    "embedded_zlib_image": GRAVITY + [("textureImageData", base64.b64encode(zlib.compress(png(2, 2, 9))).decode())],
    "embedded_not_an_image": GRAVITY + [("textureImageData", base64.b64encode(gzip.compress(b"plain")).decode())],
    "embedded_bad_base64": GRAVITY + [("textureImageData", "!!!!")],
    "emitter_type_two": GRAVITY + [("emitterType", 2)],
    "too_many_particles": [("maxParticles", 2000000000), ("particleLifespan", 1.0)],
    "zero_life": [("maxParticles", 16), ("particleLifespan", 0.0), ("emitterType", 0)],
    "not_numbers": GRAVITY[:1] + [("angle", "nan"), ("particleLifespan", "inf"), ("speed", "-inf")],
    "climbing_texture_name": GRAVITY + [("textureFileName", "../../etc/passwd")],
    "empty": [],
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, entries in CASES.items():
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(plist(entries))


if __name__ == "__main__":
    main()
