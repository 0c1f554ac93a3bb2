#pragma once
// Base64 decoding (standard alphabet). Lenient: bytes outside the alphabet are
// skipped, decoding stops at the first '=', and a trailing partial group without
// padding is dropped. Safe to call from any thread (the tables are constant).

namespace e2d {

// Decodes inLength bytes of text into out, which must hold at least
// inLength / 4 * 3 + 1 bytes. Returns 0 on success and 1 when the padding shows
// an incomplete group; *outLength receives the bytes written either way.
int base64DecodeToBuffer(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

// Decodes into a new malloc'ed block stored in *out (the caller frees it) and
// returns its length. On a decoding error *out is null and the result 0. An
// empty input returns 0 with a 1-byte block that the caller still frees.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

} // namespace e2d
