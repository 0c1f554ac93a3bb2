#pragma once
// The program that draws slots with a two-colour tint: the texture's white
// becomes the vertex (light) colour and its black the dark colour, given as
// the uniform "u_dark" (rgb, and in a 1 when the texture's colours are
// premultiplied by alpha, else 0). Vertices are the batched ones of the
// textured program (eye space, colour, texture coordinates).

namespace e2d {
class GLProgram;
}

namespace spine {

// Made once and kept in the program cache under the name below; null (with a
// log line, once) when it does not build.
e2d::GLProgram* twoColourProgram();
extern const char* const kTwoColourProgramName;

} // namespace spine
