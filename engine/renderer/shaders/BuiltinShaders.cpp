/*
 * Holds the GLSL ES sources of the built-in programs as constants, vertex stages first and
 * fragment stages after them. Plain stages are string literals; the skinned, lit and grey ones are
 * std::string objects joined from shared parts when the program starts, each exposed through a
 * pointer to its text. Because that joining follows the order of definition, a part must stand
 * above the stages built from it. Vertex and fragment stages meet only through their varyings, so
 * a pair links only if the names and types agree: most 2D stages use v_texCoord and
 * v_fragmentColor, while the 3D mesh and particle stages use TextureCoordOut.
 */
#include "renderer/shaders/BuiltinShaders.h"

#include <string>

namespace e2d {
namespace shaders {

// ------------------------------------------------------------ vertex stages

const char* const kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Only the projection is applied, because batched vertices arrive already in eye space; using
// CC_MVPMatrix here would apply the model-view transform a second time.
const char* const kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The batched vertices of untinted triangles: eye space, no colour.
const char* const kPositionTextureNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_PMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// For untextured geometry: v_fragmentColor is the only varying written, so a fragment stage that
// reads v_texCoord cannot be linked with it.
const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The texture coordinate carries no lookup position here: its x is the point's size in pixels. The
// colour leaves premultiplied, with u_alpha fading the rgb and the alpha together. For example red
// 1.0 with alpha 0.5 and u_alpha 0.5 gives red 0.25 and alpha 0.25, which suits blending with
// GL_ONE as the source factor.
const char* const kPositionColorTexAsPointsizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_alpha;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
}
)";

// No vertex colour is read, so a tint can come only from the fragment stage, as the u_color of
// kPositionTextureUColorFrag does.
const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// The colour is a uniform, so one draw call has one colour and needs no colour array. The point
// size matters only when GL_POINTS are drawn; lines and triangles ignore it.
const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The names a_texcoord and v_texcoord are all lower case, unlike a_texCoord elsewhere. GLSL names
// are case-sensitive, so both the attribute lookup and the matching fragment stage,
// kPositionColorLengthTextureFrag, depend on this spelling. The colour is premultiplied in the
// same way as in the point-size stage above.
const char* const kPositionColorLengthTextureVert = R"(
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;
uniform float u_alpha;
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
void main()
{
    v_color = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
    v_texcoord = a_texcoord;
    gl_Position = CC_MVPMatrix * a_position;
}
)";

// The vertical texture coordinate is flipped, so 0.25 in the mesh becomes 0.75 in the lookup. The
// other mesh and particle vertex stages do the same, and a mesh keeps its texture orientation when
// it changes from one of them to another.
const char* const k3DPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// 60 joints, three rows each. Joint 0 always contributes; joints 1 to 3 only
// while the weights before them are above zero, which is how the exporter
// packs them (strongest first, unused slots zero).
const std::string kShaderPartSkinningPalette = R"(
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

void skinPalette(out vec4 row1, out vec4 row2, out vec4 row3)
{
    float weight = a_blendWeight[0];
    int index = int(a_blendIndex[0]) * 3;
    row1 = u_matrixPalette[index] * weight;
    row2 = u_matrixPalette[index + 1] * weight;
    row3 = u_matrixPalette[index + 2] * weight;
    weight = a_blendWeight[1];
    if (weight > 0.0) {
        index = int(a_blendIndex[1]) * 3;
        row1 += u_matrixPalette[index] * weight;
        row2 += u_matrixPalette[index + 1] * weight;
        row3 += u_matrixPalette[index + 2] * weight;
        weight = a_blendWeight[2];
        if (weight > 0.0) {
            index = int(a_blendIndex[2]) * 3;
            row1 += u_matrixPalette[index] * weight;
            row2 += u_matrixPalette[index + 1] * weight;
            row3 += u_matrixPalette[index + 2] * weight;
            weight = a_blendWeight[3];
            if (weight > 0.0) {
                index = int(a_blendIndex[3]) * 3;
                row1 += u_matrixPalette[index] * weight;
                row2 += u_matrixPalette[index + 1] * weight;
                row3 += u_matrixPalette[index + 2] * weight;
            }
        }
    }
}
)";

// skinPalette returns the three rows of the blended joint matrix, and each dot product yields one
// coordinate. The w of 1.0 brings in the translation held in the fourth component of a row: row1 =
// (1, 0, 0, 5) moves x = 2 to 7. The palette text comes first because GLSL needs a function
// declared before main calls it.
const std::string k3DSkinPositionTextureVertText = kShaderPartSkinningPalette + R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
void main()
{
    vec4 row1, row2, row3;
    skinPalette(row1, row2, row3);
    vec4 p = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(p, row1), dot(p, row2), dot(p, row3), 1.0);
    gl_Position = CC_MVPMatrix * skinned;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";
// The pointer refers to the buffer of the string above, which is const and lives as long as the
// program, so it stays valid. It is set during start-up after that string, so a static initialiser
// in another source file must not count on it being filled in yet.
const char* const k3DSkinPositionTextureVert = k3DSkinPositionTextureVertText.c_str();

// Light inputs of the lit vertex stages. With normal mapping the light
// vectors are handed over in tangent space, so the directions are read here;
// without, the fragment stage reads them.
const std::string kShaderPartLitVertex = R"(
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#else
varying vec3 v_normal;
#endif
varying vec2 TextureCoordOut;

void passLights(vec4 ePosition, vec3 normal, vec3 tangent, vec3 binormal)
{
#ifdef USE_NORMAL_MAPPING
    vec3 eTangent = normalize(CC_NormalMatrix * tangent);
    vec3 eBinormal = normalize(CC_NormalMatrix * binormal);
    vec3 eNormal = normalize(CC_NormalMatrix * normal);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 d = u_DirLightSourceDirection[i];
        v_dirLightDirection[i] = vec3(dot(eTangent, d), dot(eBinormal, d), dot(eNormal, d));
    }
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = u_PointLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToPointLightDirection[i] = vec3(dot(eTangent, toLight), dot(eBinormal, toLight), dot(eNormal, toLight));
#else
        v_vertexToPointLightDirection[i] = toLight;
#endif
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = u_SpotLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToSpotLightDirection[i] = vec3(dot(eTangent, toLight), dot(eBinormal, toLight), dot(eNormal, toLight));
        vec3 s = u_SpotLightSourceDirection[i];
        v_spotLightDirection[i] = vec3(dot(eTangent, s), dot(eBinormal, s), dot(eNormal, s));
#else
        v_vertexToSpotLightDirection[i] = toLight;
#endif
    }
#endif
#ifndef USE_NORMAL_MAPPING
    v_normal = CC_NormalMatrix * normal;
#endif
}
)";

// passLights subtracts the eye-space vertex from the light positions, so the point and spot light
// uniforms must be given in eye space too. Without normal mapping the tangent attributes are not
// declared, and the zero vectors passed instead are never read. The three MAX_..._LIGHT_NUM macros
// have to be defined ahead of this text, since the preprocessor tests depend on them. Projecting
// ePosition reuses the model-view product already computed for the lights.
const std::string k3DPositionNormalTextureVertText = kShaderPartLitVertex + R"(
attribute vec4 a_position;
void main()
{
    vec4 ePosition = CC_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    passLights(ePosition, a_normal, a_tangent, a_binormal);
#else
    passLights(ePosition, a_normal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * ePosition;
}
)";
const char* const k3DPositionNormalTextureVert = k3DPositionNormalTextureVertText.c_str();

// Normal, tangent and binormal take w = 0.0, so the translation in the joint rows drops out: row1
// = (1, 0, 0, 5) leaves a normal's x as it was, while a position moves by 5. Their lengths may
// change in the blend, which is why they are normalised later, in passLights or in the fragment
// stage. Each main declares a_position itself because its type differs, vec3 here and vec4 in the
// unskinned stage, so the shared parts must not declare it.
const std::string k3DSkinPositionNormalTextureVertText = kShaderPartSkinningPalette + kShaderPartLitVertex + R"(
attribute vec3 a_position;
void main()
{
    vec4 row1, row2, row3;
    skinPalette(row1, row2, row3);
    vec4 p = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(p, row1), dot(p, row2), dot(p, row3), 1.0);
    vec4 n = vec4(a_normal, 0.0);
    vec3 normal = vec3(dot(n, row1), dot(n, row2), dot(n, row3));
    vec4 ePosition = CC_MVMatrix * skinned;
#ifdef USE_NORMAL_MAPPING
    vec4 t = vec4(a_tangent, 0.0);
    vec4 b = vec4(a_binormal, 0.0);
    passLights(ePosition, normal, vec3(dot(t, row1), dot(t, row2), dot(t, row3)),
               vec3(dot(b, row1), dot(b, row2), dot(b, row3)));
#else
    passLights(ePosition, normal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * ePosition;
}
)";
const char* const k3DSkinPositionNormalTextureVert = k3DSkinPositionNormalTextureVertText.c_str();

// Positions must already be in eye space, as only the projection is applied. ColorOut carries the
// colour of each vertex to the two particle fragment stages.
const char* const k3DParticleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * a_position;
}
)";

// The x and y go straight to clip space and ignore the camera matrices, so the mesh has to cover
// the screen by itself. With z and w both 1.0 the depth is always that of the far plane; over a
// depth buffer cleared to 1.0 the depth test must therefore accept equal values. Only the lookup
// direction turns with the camera, through u_cameraRot.
const char* const k3DSkyboxVert = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;
varying vec3 v_reflect;
void main()
{
    vec4 reflect = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = reflect.xyz;
    gl_Position = vec4(a_position.x, a_position.y, 1.0, 1.0);
}
)";

// The normal is passed on without CC_NormalMatrix, so the u_lightDir of k3DTerrainFrag must be
// given in the terrain's own model space.
const char* const k3DTerrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
varying vec2 v_texCoord;
varying vec3 v_normal;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Positions are taken as clip coordinates, and z is replaced by the depth uniform, so one quad can
// write a chosen depth to all the pixels it covers. With w at 1.0 the uniform is in normalised
// device range: under the default depth range -1.0 stores 0.0, 0.0 stores 0.5 and 1.0 stores 1.0.
// The uniform's name has no "u_" prefix, and lookups must use it as it is.
const char* const kCameraClearVert = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;
varying vec2 v_texCoord;
varying vec3 v_color;
void main()
{
    gl_Position = a_position;
    gl_Position.z = depth;
    gl_Position.w = 1.0;
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// v_position is the untransformed vertex position, so the centre and radius used by
// kLayerRadialGradientFrag are in the layer's local units and the gradient moves and scales with
// the layer.
const char* const kLayerRadialGradientVert = R"(
attribute vec4 a_position;
varying vec2 v_position;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_position = a_position.xy;
}
)";

// ---------------------------------------------------------- fragment stages

const char* const kPositionTextureColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

// The test looks at the texture's alpha before the tint, so fading the vertex colour does not
// change which pixels are cut. The comparison includes equality: with a limit of 0.5 a texel of
// exactly 0.5 is dropped, and a limit of 0.0 drops only fully transparent texels. A discarded
// pixel also leaves depth and stencil untouched, which plain blending would not do.
const char* const kPositionTextureColorAlphaTestFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float CC_alpha_value;
void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    if (texColor.a <= CC_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// The interpolated colour goes out unchanged, so whether it is premultiplied depends on the vertex
// stage and the blend function must follow that.
const char* const kPositionColorFrag = R"(
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const char* const kPositionTextureFrag = R"(
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// The tint is shared by the whole draw call, so geometry with different colours cannot be merged
// under one value of u_color.
const char* const kPositionTextureUColorFrag = R"(
uniform vec4 u_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

// Only the texture's alpha is used. An alpha-only texture samples as black in rgb, so multiplying
// by the whole texel would turn the drawing black instead of giving it the vertex colour.
const char* const kPositionTextureA8ColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// v_texcoord is an offset from the centre of a disc of radius 1, not a texture position. step
// gives 1.0 up to the rim and 0.0 beyond it: (0.6, 0.6) has length about 0.85 and is drawn, (0.8,
// 0.8) has about 1.13 and becomes zero in all four channels. Zero rgb as well as zero alpha keeps
// the outside invisible under premultiplied blending.
const char* const kPositionColorLengthTextureFrag = R"(
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

const char* const kLabelDistanceFieldNormalFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

const char* const kLabelDistanceFieldGlowFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Here the texture's alpha is plain coverage, so this stage must not be given a distance-field
// atlas: its wide ramp would show as a blurred glyph.
const char* const kLabelNormalFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// The texture holds two shapes: alpha covers the glyph itself and red covers the shape used for
// the effect colour. Type 0 draws the glyph in the text colour. Type 1 draws the red shape with
// the glyph cut out, so red 1.0 and alpha 0.25 give 0.75 of the effect's opacity and the two draws
// do not pile up on soft edges. Any other value draws the whole red shape in the effect colour.
const char* const kLabelOutlineFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;
void main()
{
    vec4 texel = texture2D(CC_Texture0, v_texCoord);
    if (u_effectType == 0) {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texel.a);
    } else if (u_effectType == 1) {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * texel.r * (1.0 - texel.a));
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * texel.r);
    }
}
)";

// No varying is read, so this stage links with either the skinned or the unskinned vertex stage.
const char* const k3DColorFrag = R"(
uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

const char* const k3DColorTextureFrag = R"(
varying vec2 TextureCoordOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color;
}
)";

// Fragment half of the lighting; USE_NORMAL_MAPPING and the light counts must match those of the
// vertex half or the varyings will not link. litFactor adds each light's diffuse share to the
// ambient colour and keeps alpha at 1.0, so light never changes opacity. Directions point away
// from the light, hence the minus signs. Point and spot lights fade with the squared distance: at
// 5 units with range 10 the factor is 1 - 0.25 = 0.75, and it is zero from 10 on. The outer cone
// cosine must be below the inner one, because smoothstep is undefined otherwise.
const std::string kShaderPartLitFragment = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#else
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;
varying vec2 TextureCoordOut;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#else
varying vec3 v_normal;
#endif

vec3 diffuseTerm(vec3 normal, vec3 toLight, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, toLight), 0.0) * attenuation;
}

vec4 litFactor()
{
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 direction = normalize(v_dirLightDirection[i]);
#else
        vec3 direction = normalize(u_DirLightSourceDirection[i]);
#endif
        combined.rgb += diffuseTerm(normal, -direction, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 v = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(v, v), 0.0, 1.0);
        combined.rgb += diffuseTerm(normal, normalize(v_vertexToPointLightDirection[i]),
                                    u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 v = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(v, v), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i]);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i]);
#endif
        float angleCos = dot(spotDirection, -toLight);
        attenuation = clamp(attenuation * smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                                     u_SpotLightSourceInnerAngleCos[i], angleCos), 0.0, 1.0);
        combined.rgb += diffuseTerm(normal, toLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return combined;
}
)";

// When all three light counts are zero litFactor is not called, so the ambient colour has no
// effect either and the material shows its plain u_color.
const std::string k3DColorNormalFragText = kShaderPartLitFragment + R"(
void main()
{
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0)
    gl_FragColor = u_color * litFactor();
#else
    gl_FragColor = u_color;
#endif
}
)";
const char* const k3DColorNormalFrag = k3DColorNormalFragText.c_str();

// Opacity comes from the texture and u_color alone, as litFactor returns an alpha of 1.0. With no
// light slots compiled in, the ambient colour is skipped as in the untextured stage.
const std::string k3DColorNormalTextureFragText = kShaderPartLitFragment + R"(
void main()
{
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0)
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color * litFactor();
#else
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color;
#endif
}
)";
const char* const k3DColorNormalTextureFrag = k3DColorNormalTextureFragText.c_str();

const char* const k3DParticleTextureFrag = R"(
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// The vertex stage's TextureCoordOut is simply not read here, which GLSL permits, so textured and
// untextured particles can share k3DParticleVert.
const char* const k3DParticleColorFrag = R"(
varying vec4 ColorOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// The direction is not normalised because a cube map lookup depends only on where the vector
// points, not on its length.
const char* const k3DSkyboxFrag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;
void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// With an alpha map, four detail textures are mixed by its red, green, blue and inverted alpha:
// (0.5, 0.5, 0.0, 1.0) shows the first two at half strength and hides the fourth. The weights are
// not normalised, so the map has to make them add up to 1.0 to keep the brightness. The map is
// read at the plain coordinates while each detail texture is scaled by its u_detailSize, which
// lets it repeat. Without an alpha map only u_texture0 is used, unscaled.
const char* const k3DTerrainFrag = R"(
uniform vec3 u_lightDir;
varying vec2 v_texCoord;
varying vec3 v_normal;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
void main()
{
    vec4 lightColor;
    if (u_has_light_map <= 0)
        lightColor = vec4(1.0, 1.0, 1.0, 1.0);
    else
        lightColor = texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
    }
}
)";

const char* const kCameraClearFrag = R"(
varying vec3 v_color;
void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";

// ETC1 stores no alpha, so it is read from the red channel of a second texture, which must share
// the layout of the first because both use the same coordinates. The rgb is then premultiplied:
// 0.8 with alpha 0.5 becomes 0.4.
const char* const kETC1ASPositionTextureColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 texColor = vec4(texture2D(CC_Texture0, v_texCoord).rgb, texture2D(CC_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    gl_FragColor = v_fragmentColor * texColor;
}
)";

// The luminance grey of a colour (alpha kept): the greyed widgets, the grey
// game sprites and their twins with a separate alpha texture.
const std::string kShaderPartLuminanceGrey = R"(
vec4 luminanceGrey(vec4 c)
{
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    return vec4(grey, grey, grey, c.a);
}
)";

const std::string kETC1ASPositionTextureGrayFragText = kShaderPartLuminanceGrey + R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 texColor = vec4(texture2D(CC_Texture0, v_texCoord).rgb, texture2D(CC_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    gl_FragColor = luminanceGrey(v_fragmentColor * texColor);
}
)";
const char* const kETC1ASPositionTextureGrayFrag = kETC1ASPositionTextureGrayFragText.c_str();

// The distance is measured in radii, so u_radius must not be zero. Up to u_expand the start colour
// is solid, then it blends towards the end colour: with radius 100 and u_expand 0.2, a pixel 60
// units out has d = 0.6 and mixes (0.6 - 0.2) / 0.8 = half of each. If u_expand is 1.0 the first
// branch takes every d up to 1.0, so the division by zero is not reached.
const char* const kLayerRadialGradientFrag = R"(
uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;
varying vec2 v_position;
void main()
{
    float d = distance(v_position, u_center) / u_radius;
    if (d <= u_expand)
        gl_FragColor = u_startColor;
    else if (d <= 1.0)
        gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));
    else
        gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
}
)";

// The tint is applied before greying, so a coloured tint changes only the brightness: white texels
// tinted pure red become a grey of 0.2126.
const std::string kGrayLuminanceFragText = kShaderPartLuminanceGrey + R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = luminanceGrey(v_fragmentColor * texture2D(CC_Texture0, v_texCoord));
}
)";
const char* const kGrayLuminanceFrag = kGrayLuminanceFragText.c_str();

// These weights also add up to 1.0, so white stays white, but red and blue come out lighter and
// green darker than with luminanceGrey: pure red gives 0.3086 instead of 0.2126.
const char* const kGrayPetrifiedFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 c = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
    float grey = 0.3086 * c.r + 0.6094 * c.g + 0.082 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

} // namespace shaders
} // namespace e2d
