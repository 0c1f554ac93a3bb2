/*
 * Builds the two-colour tint program on first use and hands out the cached one afterwards. A
 * failed build is remembered, so later calls return null at once.
 */
#include "editor-support/spine/TwoColourProgram.h"

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

namespace spine {

const char* const kTwoColourProgramName = "SkeletonTwoColourTint";

namespace {

// Only the projection is applied, because the batched vertices are already in eye space; a
// model-view matrix here would move them twice.
const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_light;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_PMatrix * a_position;
    v_light = a_color;
    v_texCoord = a_texCoord;
}
)";

// Premultiplied: alpha * (c * light + (1 - c) * dark) with c = texel / alpha,
// that is texel * light + (alpha - texel) * dark; straight: the same with
// alpha taken as 1.
const char* const kFragment = R"(
varying lowp vec4 v_light;
varying mediump vec2 v_texCoord;
uniform lowp vec4 u_dark;
void main()
{
    lowp vec4 texel = texture2D(CC_Texture0, v_texCoord);
    gl_FragColor.a = texel.a * v_light.a;
    gl_FragColor.rgb = ((texel.a - 1.0) * u_dark.a + 1.0 - texel.rgb) * u_dark.rgb + texel.rgb * v_light.rgb;
}
)";

// Never cleared here, so a failed build is neither tried again nor logged for each slot and frame.
bool g_failed = false;

} // namespace

e2d::GLProgram* twoColourProgram()
{
    e2d::GLProgramCache* cache = e2d::GLProgramCache::getInstance();
    if (!cache || g_failed)
        return nullptr;
    if (e2d::GLProgram* program = cache->getGLProgram(kTwoColourProgramName))
        return program;
    e2d::GLProgram* program = e2d::GLProgram::createWithByteArrays(kVertex, kFragment);
    // An object may come back without a linked GL program, so both are checked before anything
    // enters the cache.
    if (!program || !program->getProgram()) {
        e2d::log("Skeleton renderer: the two-colour tint program does not build; dark colours are not drawn");
        g_failed = true;
        return nullptr;
    }
    cache->addGLProgram(program, kTwoColourProgramName);
    return program;
}

} // namespace spine
