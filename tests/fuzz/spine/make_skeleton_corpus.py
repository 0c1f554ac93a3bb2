#!/usr/bin/env python3
"""Writes the seed corpora of the skeleton JSON and atlas fuzz targets: small
skeletons using every timeline and attachment kind the runtime reads (their
regions are those of the target's fixed atlas), atlases with rotated and
trimmed regions, and a few inputs the readers must refuse. Run from the
repository root."""
import json
import os

JSON_OUT = "tests/fuzz/corpus/skeleton_json"
ATLAS_OUT = "tests/fuzz/corpus/skeleton_atlas"


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text.encode("utf-8") if isinstance(text, str) else text)


def skeleton(animations=None, skins=None, bones=None, slots=None, events=None):
    return {
        "skeleton": {"width": 64, "height": 64},
        "bones": bones if bones is not None else [
            {"name": "root"},
            {"name": "hip", "parent": "root", "y": 10, "length": 20},
            {"name": "arm", "parent": "hip", "x": 20, "rotation": 45, "length": 15, "scaleX": 1.5, "shearY": 5},
        ],
        "slots": slots if slots is not None else [
            {"name": "body", "bone": "hip", "attachment": "body", "color": "ffffffff"},
            {"name": "hand", "bone": "arm", "attachment": "hand", "blend": "additive"},
            {"name": "skin", "bone": "root", "attachment": "skin", "blend": "multiply"},
        ],
        "skins": skins if skins is not None else {
            "default": {
                "body": {"body": {"path": "red", "width": 16, "height": 16, "rotation": 10}},
                "hand": {"hand": {"path": "tall", "width": 8, "height": 16},
                         "fist": {"path": "trimmed", "width": 16, "height": 16}},
                "skin": {"skin": {"type": "mesh", "path": "green", "uvs": [0, 1, 0, 0, 1, 0, 1, 1],
                                  "triangles": [0, 1, 2, 2, 3, 0],
                                  "vertices": [1, 0, -8, -8, 1, 1, 0, -8, 8, 1, 2, 1, 8, 8, 0.5, 2, 8, 8, 0.5,
                                               1, 2, 8, -8, 1],
                                  "hull": 4}},
            },
            "red": {"body": {"body": {"path": "green", "width": 16, "height": 16}}},
        },
        "events": events if events is not None else {"hit": {"int": 1, "float": 0.5, "string": "s"}},
        "animations": animations if animations is not None else {
            "walk": {
                "bones": {
                    "hip": {"rotate": [{"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]},
                                       {"time": 0.5, "angle": 30, "curve": "stepped"},
                                       {"time": 1, "angle": -30}],
                            "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 2}]},
                    "arm": {"scale": [{"time": 0, "x": 1, "y": 1, "curve": 0.3, "c2": 0, "c3": 0.7, "c4": 1},
                                      {"time": 0.8, "x": 2, "y": 0.5}],
                            "shear": [{"time": 0.2, "x": 5, "y": -5}]},
                },
                "slots": {
                    "body": {"color": [{"time": 0, "color": "ff0000ff"}, {"time": 1, "color": "00ff0080"}]},
                    "hand": {"attachment": [{"time": 0.3, "name": "fist"}, {"time": 0.6, "name": None}]},
                },
                "drawOrder": [{"time": 0.4, "offsets": [{"slot": "hand", "offset": -1}]}, {"time": 0.9}],
                "events": [{"time": 0.25, "name": "hit"}, {"time": 0.75, "name": "hit", "int": 3, "string": "x"}],
            },
            "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 170}, {"time": 2, "angle": -170}]}}},
        },
    }


def main():
    full = skeleton()
    write(JSON_OUT, "full", json.dumps(full, indent=1))
    array_skins = skeleton(skins=[{"name": "default", "attachments": full["skins"]["default"]},
                                  {"name": "red", "attachments": full["skins"]["red"]}])
    write(JSON_OUT, "array_skins", json.dumps(array_skins))
    write(JSON_OUT, "with_bom", b"\xef\xbb\xbf" + json.dumps(skeleton(animations={})).encode())
    write(JSON_OUT, "skipped_kinds", json.dumps(skeleton(
        skins={"default": {"body": {"p": {"type": "point"}, "c": {"type": "clipping", "end": "hand", "vertexCount": 3, "vertices": [0, 0, 9, 0, 0, 9]}, "q": {"type": "path", "vertexCount": 6, "vertices": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5], "lengths": [5, 10]},
                                    "b": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 5, 0, 0, 5]}}}},
        animations={"d": {"deform": {}, "ik": {}}})))
    write(JSON_OUT, "unknown_bone", json.dumps(skeleton(
        animations={"a": {"bones": {"leg": {"rotate": [{"time": 0, "angle": 1}]}}}})))
    write(JSON_OUT, "negative_time", json.dumps(skeleton(
        animations={"a": {"bones": {"arm": {"rotate": [{"time": -1, "angle": 1}]}}}})))
    write(JSON_OUT, "parent_later", json.dumps(skeleton(
        bones=[{"name": "a", "parent": "b"}, {"name": "b"}], slots=[], skins={}, animations={})))
    write(JSON_OUT, "bad_mesh", json.dumps(skeleton(
        skins={"default": {"skin": {"skin": {"type": "mesh", "path": "green", "uvs": [0, 0, 1, 0, 0, 1],
                                             "triangles": [0, 1, 9], "vertices": [0, 0, 1, 0, 0, 1]}}}})))
    write(JSON_OUT, "truncated", json.dumps(full)[:400])
    write(JSON_OUT, "nested", "[" * 300)
    write(JSON_OUT, "empty", "")

    write(ATLAS_OUT, "two_pages",
          "\nfirst.png\nsize: 64,32\nformat: RGBA8888\nfilter: MipMapLinearLinear,Linear\nrepeat: xy\npma: true\n"
          "a\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 20, 20\n  offset: 2, 2\n  index: -1\n"
          "b\n  rotate: true\n  xy: 16, 0\n  size: 32, 16\n  orig: 32, 16\n  offset: 0, 0\n  index: 4\n"
          "\nsecond.png\nsize: 8,8\nfilter: Nearest,Nearest\nrepeat: none\nc\n  xy: 0, 0\n  size: 8, 8\n")
    write(ATLAS_OUT, "no_size", "page.png\nfilter: Linear,Linear\nr\n  xy: 0, 0\n  size: 4, 4\n")
    write(ATLAS_OUT, "past_the_page", "page.png\nsize: 16,16\nr\n  xy: 12, 0\n  size: 8, 8\n")
    write(ATLAS_OUT, "bad_numbers", "page.png\nsize: 16,16\nr\n  xy: 1e3, -4\n  size: 8\n")
    write(ATLAS_OUT, "crlf", "page.png\r\nsize: 16,16\r\nrepeat: x\r\nr\r\n  xy: 0, 0\r\n  size: 8, 8\r\n")
    write(ATLAS_OUT, "empty", "")


if __name__ == "__main__":
    main()
