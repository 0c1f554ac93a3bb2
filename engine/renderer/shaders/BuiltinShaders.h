#pragma once
// Sources of the built-in programs. Each is compiled behind the shared prefix
// of GLProgram (precision lines and the "CC_" uniform block), so every source
// may use those uniforms without declaring them.

namespace e2d {
namespace shaders {

// Vertex stages.
extern const char* const kPositionTextureColorVert;      // MVP, colour + texcoord
extern const char* const kPositionTextureColorNoMVPVert; // eye-space batched vertices
extern const char* const kPositionColorVert;
extern const char* const kPositionColorTexAsPointsizeVert;
extern const char* const kPositionTextureVert;
extern const char* const kPositionTextureNoMVPVert; // eye-space batched vertices, no colour
extern const char* const kPositionUColorVert;
extern const char* const kPositionColorLengthTextureVert;
extern const char* const k3DPositionTextureVert;
extern const char* const k3DSkinPositionTextureVert;
extern const char* const k3DPositionNormalTextureVert;
extern const char* const k3DSkinPositionNormalTextureVert;
extern const char* const k3DParticleVert;
extern const char* const k3DSkyboxVert;
extern const char* const k3DTerrainVert;
extern const char* const kCameraClearVert;
extern const char* const kLayerRadialGradientVert;

// Fragment stages.
extern const char* const kPositionTextureColorFrag;
extern const char* const kPositionTextureColorAlphaTestFrag;
extern const char* const kPositionColorFrag;
extern const char* const kPositionTextureFrag;
extern const char* const kPositionTextureUColorFrag;
extern const char* const kPositionTextureA8ColorFrag;
extern const char* const kPositionColorLengthTextureFrag;
extern const char* const kLabelDistanceFieldNormalFrag;
extern const char* const kLabelDistanceFieldGlowFrag;
extern const char* const kLabelNormalFrag;
extern const char* const kLabelOutlineFrag;
extern const char* const k3DColorFrag;
extern const char* const k3DColorTextureFrag;
extern const char* const k3DColorNormalFrag;
extern const char* const k3DColorNormalTextureFrag;
extern const char* const k3DParticleTextureFrag;
extern const char* const k3DParticleColorFrag;
extern const char* const k3DSkyboxFrag;
extern const char* const k3DTerrainFrag;
extern const char* const kCameraClearFrag;
extern const char* const kETC1ASPositionTextureColorFrag;
extern const char* const kETC1ASPositionTextureGrayFrag;
extern const char* const kLayerRadialGradientFrag;
extern const char* const kGrayLuminanceFrag; // 0.2126 / 0.7152 / 0.0722 (the greyed widgets too)
extern const char* const kGrayPetrifiedFrag; // 0.3086 / 0.6094 / 0.082

} // namespace shaders
} // namespace e2d
