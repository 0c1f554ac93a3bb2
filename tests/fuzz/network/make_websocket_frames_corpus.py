#!/usr/bin/env python3
"""Writes the seed corpus of the WebSocket frames fuzz target: what a server
sends after its handshake, plain and compressed, well-formed and not. The
first byte of each seed: bit 0 makes the handshake answer name
permessage-deflate (which the client never offers), the rest picks the size
of the pieces the server writes. Run from the repository root."""
import os
import struct
import zlib

OUT = "tests/fuzz/corpus/websocket_frames"


def frame(opcode, payload=b"", fin=True, rsv=0, mask=None, length=None):
    n = len(payload) if length is None else length
    head = bytes([(0x80 if fin else 0) | (rsv << 4) | opcode])
    bit = 0x80 if mask is not None else 0
    if n < 126:
        head += bytes([bit | n])
    elif n <= 0xFFFF:
        head += bytes([bit | 126]) + struct.pack(">H", n)
    else:
        head += bytes([bit | 127]) + struct.pack(">Q", n)
    if mask is not None:
        head += mask
        payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return head + payload


class Deflater:
    """One compression context kept from message to message, as a server
    without no_context_takeover keeps it."""

    def __init__(self):
        self.z = zlib.compressobj(6, zlib.DEFLATED, -15)

    def message(self, text):
        out = self.z.compress(text) + self.z.flush(zlib.Z_SYNC_FLUSH)
        if out.endswith(b"\x00\x00\xff\xff"):
            out = out[:-4]
        return out or b"\x00"


def close(code, reason=b""):
    return frame(8, struct.pack(">H", code) + reason)


def seeds():
    yield "text_and_binary", 0x00, frame(1, b"hello") + frame(2, bytes(range(16))) + close(1000)
    yield "empty_messages", 0x00, frame(1) + frame(2) + frame(1, b"x") + frame(1)
    yield "fragments", 0x06, frame(1, b"frag", fin=False) + frame(0, b"", fin=False) + frame(0, b"ment")
    yield "ping_inside_fragments", 0x02, frame(1, b"a", fin=False) + frame(9, b"p") + frame(0, b"b")
    yield "close_codes", 0x00, close(4000, b"bye") + frame(1, b"after close")
    yield "close_short_payload", 0x00, frame(8, b"\x03")
    yield "close_bad_code", 0x00, close(1005)
    yield "text_not_utf8", 0x00, frame(1, b"\xff\xfe\xc0")
    yield "continuation_first", 0x00, frame(0, b"orphan")
    yield "new_message_inside_fragments", 0x00, frame(1, b"a", fin=False) + frame(1, b"b")
    yield "control_fragmented", 0x00, frame(9, b"ping", fin=False)
    yield "control_too_long", 0x00, frame(9, b"p" * 126)
    yield "reserved_opcodes", 0x00, frame(3, b"x") + frame(0xB, b"y")
    yield "reserved_bits_plain", 0x00, frame(1, b"rsv1", rsv=4) + frame(1, b"rsv2", rsv=2)
    yield "masked_from_server", 0x00, frame(1, b"masked", mask=b"\x01\x02\x03\x04")
    yield "length_16_bit", 0x20, frame(2, bytes(300))
    yield "length_64_bit_huge", 0x00, frame(2, b"abc", length=1 << 62)
    yield "length_64_bit_top_bit", 0x00, frame(2, b"abc", length=1 << 63)
    yield "over_the_limit_announced", 0x7E, frame(2, bytes(2000), length=70000)
    yield "truncated_header", 0x00, b"\x81"
    yield "truncated_payload", 0x00, frame(1, b"abcdef")[:5]
    d = Deflater()
    yield "deflate_text", 0x01, frame(1, d.message(b"hello hello hello"), rsv=4) + frame(
        1, d.message(b"hello again"), rsv=4)
    d = Deflater()
    yield "deflate_empty_after_text", 0x01, frame(1, d.message(b"a"), rsv=4) + frame(
        1, d.message(b""), rsv=4) + frame(2, d.message(b""), rsv=4)
    yield "deflate_empty_payload", 0x01, frame(1, b"", rsv=4) + frame(1, b"", rsv=4)
    d = Deflater()
    body = d.message(b"fragmented and compressed " * 20)
    yield "deflate_fragments", 0x03, frame(1, body[:10], fin=False, rsv=4) + frame(0, body[10:])
    yield "deflate_rsv1_on_continuation", 0x01, frame(1, b"a", fin=False) + frame(0, b"\x00", rsv=4)
    yield "deflate_not_deflate", 0x01, frame(1, b"\xff\xff\xff\xff not deflate", rsv=4)
    yield "deflate_final_block", 0x01, frame(1, zlib.compress(b"ends the stream")[2:-4], rsv=4) + frame(
        1, Deflater().message(b"next"), rsv=4)
    d = Deflater()
    yield "deflate_bomb", 0x01, frame(2, d.message(bytes(1 << 20)), rsv=4)
    yield "deflate_plain_message", 0x01, frame(1, b"not compressed") + frame(
        1, Deflater().message(b"compressed"), rsv=4)
    yield "deflate_compressed_ping", 0x01, frame(9, b"\x00", rsv=4)
    yield "deflate_without_agreement", 0x00, frame(1, Deflater().message(b"unasked"), rsv=4)


os.makedirs(OUT, exist_ok=True)
for name, first, body in seeds():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([first]) + body)
