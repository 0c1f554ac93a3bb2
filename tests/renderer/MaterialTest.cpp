/*
 * Checks the path from a material file to pixels: text is written to a temporary tree, parsed into
 * a Material with its techniques and passes, then bound, drawn and read back. Render state is
 * applied from the material down to the pass, and unbinding must undo it, which is why the GL
 * state is queried before and after. The fixture tests need a GL context because their passes
 * compile shaders and create textures. The last test runs without that fixture, on a file whose
 * passes end up with no program, and covers structure, cloning and failed loads.
 */
#include "renderer/Material.h"

#include "fixtures/ImageFixtures.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/UniformValue.h"
#include "support/TempTree.h"

#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;

namespace {

const char* const kMaterialVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_uv;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_uv = a_texCoord;
}
)";

// Without TINTED the output is plain magenta and no uniform is used, so the linker may drop them
// all. A define lost on the way from the material file therefore shows both in the pixels and in
// the uniform lookups.
const char* const kMaterialFragmentShader = R"(
varying vec2 v_uv;
uniform sampler2D u_tex;
uniform vec4 u_tint;
uniform float u_scale;
uniform vec2 u_offset;
void main()
{
#ifdef TINTED
    gl_FragColor = texture2D(u_tex, v_uv + u_offset) * u_tint * u_scale;
#else
    gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
#endif
}
)";

// Replaces every "@x@" with the value given for x.
std::string materialText(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    // The search restarts from the beginning after each replacement, so a value must not contain
    // its own key, or the loop would never end. Values go in one after another: a later key that
    // appears inside an earlier value is replaced too.
    for (const auto& v : values) {
        const std::string key = "@" + v.first + "@";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), v.second);
    }
    return text;
}

// Render state is given at all three levels so that the order of applying it can be seen:
// depthTest on the material, blendSrc on the technique, and cullFace and blendDst on the pass. The
// lit sampler alone asks for mipmaps. The two additive passes differ in tint, one adding green and
// the other red, so each leaves its own trace in the final colour.
const char* const kTwoTechniques = R"(// a material with two techniques
material demo
{
    renderState
    {
        depthTest = false
    }
    technique lit
    {
        renderState
        {
            blendSrc = SRC_ALPHA
        }
        pass
        {
            shader
            {
                vertexShader = @vs@
                fragmentShader = @fs@
                defines = TINTED
                u_tint = 1.0, 0.5, 0.0, 1.0
                u_scale = 1
                u_offset = 0, 0
                u_binding = SOME_AUTO_BINDING
                sampler u_tex
                {
                    path = tint.png
                    mipmap = TRUE
                    wrapS = REPEAT
                }
            }
            renderState
            {
                cullFace = true
                cullFaceSide = FRONT
                blendDst = ONE_MINUS_SRC_ALPHA
            }
        }
    }
    technique additive
    {
        pass
        {
            shader
            {
                vertexShader = @vs@
                fragmentShader = @fs@
                defines = TINTED
                u_tint = 0.0, 0.5, 0.0, 1.0
                u_scale = 1
                u_offset = 0, 0
                sampler u_tex
                {
                    path = tint.png
                }
            }
            renderState
            {
                blendSrc = ONE
                blendDst = ONE
            }
        }
        pass
        {
            shader
            {
                vertexShader = @vs@
                fragmentShader = @fs@
                defines = TINTED
                u_tint = 0.25, 0.0, 0.0, 1.0
                u_scale = 1.0
                u_offset = 0, 0
                sampler u_tex
                {
                    path = tint.png
                }
            }
            renderState
            {
                blendSrc = ONE
                blendDst = ONE
                depthWrite = true
                depthFunc = LEQUAL
            }
        }
    }
}
)";

class MaterialGLTest : public test::RendererGLTest {
protected:
    void TearDown() override
    {
        // A test's loader may capture its locals by reference, and those are gone by the time
        // TearDown runs. The loader is removed before anything else so that it cannot be called
        // again.
        Material::setTextureLoader(nullptr);
        test::RendererGLTest::TearDown();
    }

    // A 128 x 128 quad in the middle of the surface, wound counter-clockwise.
    static void drawQuad(Pass* pass)
    {
        static const GLfloat positions[] = {64, 64, 192, 64, 64, 192, 192, 192};
        static const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Binding comes first because it selects the program and render state for the draw. With
        // an identity model-view the corner values are used as given, in surface pixels.
        pass->bind(Mat4::IDENTITY);
        // The vertices are read straight from client memory. That needs the default vertex array
        // object and no bound array buffer; with a buffer bound, GL would take the two pointers as
        // offsets into it.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, uvs);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Unbinding right after the draw keeps this pass's blending and culling from leaking into
        // the next one.
        pass->unbind();
    }

    static GLint glInteger(GLenum name)
    {
        // Room for one integer, so name must be a setting that GL reports as a single value.
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
};

TEST_F(MaterialGLTest, FileWithTwoTechniquesLoadsBindsAndDraws)
{
    test::TempTree tree;
    tree.write("quad.vert", kMaterialVertexShader);
    tree.write("quad.frag", kMaterialFragmentShader);
    // The shaders get their full paths in the tree. tint.png is never written there: the loader
    // installed below supplies that texture.
    tree.write("demo.material",
               materialText(kTwoTechniques, {{"vs", tree.path("quad.vert")}, {"fs", tree.path("quad.frag")}}));

    // The colour is 0xRRGGBBAA: red and blue about 0.5, green and alpha 1. The four texels are
    // equal, so neither filtering nor mipmaps can change the sampled colour.
    Texture2D* tint = makeTexture(2, 2, {0x80FF80FF, 0x80FF80FF, 0x80FF80FF, 0x80FF80FF});
    std::vector<std::string> loads;
    Material::setTextureLoader([&](const std::string& path) {
        loads.push_back(path);
        return tint;
    });

    Material* material = Material::createWithFilename(tree.path("demo.material"));
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getName(), "demo");
    ASSERT_EQ(material->getTechniqueCount(), 2);
    // No technique has been chosen yet, so the first one in the file is current.
    Technique* lit = material->getTechnique();
    ASSERT_EQ(lit, material->getTechniqueByIndex(0));
    EXPECT_EQ(lit->getName(), "lit");
    Technique* additive = material->getTechniqueByName("additive");
    ASSERT_TRUE(additive);
    ASSERT_EQ(lit->getPassCount(), 1);
    ASSERT_EQ(additive->getPassCount(), 2);
    // The loader runs once for each of the three samplers, even though they name the same path.
    EXPECT_EQ(loads, (std::vector<std::string>{"tint.png", "tint.png", "tint.png"}));

    // The technique's renderState lands on the material's block.
    using Block = RenderState::StateBlock;
    // Depth test comes from the material's own renderState and the blend bit from the blendSrc
    // inside technique lit. The technique's own block therefore stays empty.
    EXPECT_EQ(material->getStateBlock()->getBits(), uint64_t(Block::RS_DEPTH_TEST | Block::RS_BLEND_FUNC));
    EXPECT_EQ(lit->getStateBlock()->getBits(), 0u);

    Pass* litPass = lit->getPassByIndex(0);
    Pass* add0 = additive->getPassByIndex(0);
    Pass* add1 = additive->getPassByIndex(1);
    ASSERT_TRUE(litPass->getGLProgramState() && add0->getGLProgramState() && add1->getGLProgramState());
    // One program for the same files and defines, one state per pass.
    EXPECT_EQ(litPass->getGLProgramState()->getGLProgram(), add0->getGLProgramState()->getGLProgram());
    EXPECT_EQ(add0->getGLProgramState()->getGLProgram(), add1->getGLProgramState()->getGLProgram());
    EXPECT_NE(add0->getGLProgramState(), add1->getGLProgramState());

    // Samplers: texture on the uniform, mipmaps when asked for.
    UniformValue* sampler = litPass->getGLProgramState()->getUniformValue("u_tex");
    ASSERT_TRUE(sampler);
    EXPECT_EQ(sampler->getTexture(), tint);
    // The lit sampler's mipmap = TRUE, in capitals, is accepted. The texture is shared, so the
    // additive passes sample the same mipmapped one.
    EXPECT_TRUE(tint->hasMipmaps());
    EXPECT_TRUE(add1->getGLProgramState()->getUniformValue("u_tint"));

    // Binding the lit pass applies material -> technique -> pass.
    GLCallCounter::setEnabled(true);
    litPass->bind(Mat4::IDENTITY);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Both blend factors travel together as one setting. The pass gives only blendDst, so its
    // source factor is the default ONE, and that replaces the SRC_ALPHA set above it.
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_ONE); // the pass's own factors win
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GLCallCounter::count(GLCall::CullFace), 1u);

    // Binding it again touches only what differs along the chain: the
    // material's blend factors and then the pass's, applied root first.
    GLCallCounter::reset();
    litPass->bind(Mat4::IDENTITY);
    for (GLCall call : {GLCall::Disable, GLCall::CullFace, GLCall::DepthMask, GLCall::DepthFunc, GLCall::UseProgram})
        EXPECT_EQ(GLCallCounter::count(call), 0u) << static_cast<int>(call);
    // GL still holds the pass's pair from the first bind. The material's SRC_ALPHA pair differs
    // from it, and then the pass's pair differs from the material's, so neither call can be
    // skipped. The settings in the loop above already match and cost nothing.
    EXPECT_EQ(GLCallCounter::count(GLCall::BlendFunc), 2u);
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_ONE);

    // Unbinding puts every setting the chain changed back.
    litPass->unbind();
    // These are the defaults: depth test on, culling off, back faces as the side to cull.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), GL_BACK);
    GLCallCounter::setEnabled(false);

    // Drawn: the lit technique culls the counter-clockwise quad's front; the
    // additive one adds both passes onto the grey background.
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawQuad(litPass);
    // The pass culls front faces and a counter-clockwise quad is front-facing, so the centre keeps
    // the background: 0.2 x 255 = 51 = 0x33. The point 10, 10 lies outside the quad and serves as
    // the reference.
    expectPixels("material_lit_culled", {{128, 128, 0x333333FF}, {10, 10, 0x333333FF}});

    ASSERT_EQ(material->setTechnique("additive"), additive);
    for (Pass* pass : material->getTechnique()->getPasses())
        drawQuad(pass);
    // 0.2 + texture green 1.0 x 0.5; 0.2 + texture red 0.5 x 0.25.
    expectPixels("material_additive", {{128, 128, 0x53B233FF}, {10, 10, 0x333333FF}, {191, 191, 0x53B233FF}});
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // The second additive pass set LEQUAL; its unbind has to bring back LESS.
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LESS);
}

TEST_F(MaterialGLTest, SamplersWithoutAnInstalledLoaderDecodeTheirOwnTexture)
{
    test::TempTree tree;
    // No loader is installed here, so the material has to read the image file by itself. The first
    // sampler also carries a filter name that does not exist, which must not stop the load. The
    // second names a file that was never written.
    tree.write("quad.vert", kMaterialVertexShader);
    tree.write("quad.frag", kMaterialFragmentShader);
    fixtures::writeFile(tree.path("tex.png"), fixtures::png(fixtures::pattern(4, 4, 4)));
    tree.write("one.material", materialText(R"(
material one
{
    technique
    {
        pass
        {
            shader
            {
                vertexShader = @vs@
                fragmentShader = @fs@
                defines = TINTED
                sampler u_tex
                {
                    path = @png@
                    minFilter = NOT_A_FILTER
                }
            }
        }
        pass
        {
            shader
            {
                vertexShader = @vs@
                fragmentShader = @fs@
                defines = TINTED
                sampler u_tex
                {
                    path = @missing@
                }
            }
        }
    }
}
)",
                                            {{"vs", tree.path("quad.vert")},
                                             {"fs", tree.path("quad.frag")},
                                             {"png", tree.path("tex.png")},
                                             {"missing", tree.path("missing.png")}}));
    Material* material = Material::createWithFilename(tree.path("one.material"));
    // One unreadable texture does not fail the whole material.
    ASSERT_TRUE(material);
    Technique* technique = material->getTechnique();
    ASSERT_EQ(technique->getPassCount(), 2);
    UniformValue* loaded = technique->getPassByIndex(0)->getGLProgramState()->getUniformValue("u_tex");
    ASSERT_TRUE(loaded && loaded->getTexture());
    EXPECT_EQ(loaded->getTexture()->getPixelsWide(), 4);
    // This sampler did not ask for mipmaps, so none are made.
    EXPECT_FALSE(loaded->getTexture()->hasMipmaps());
    UniformValue* missing = technique->getPassByIndex(1)->getGLProgramState()->getUniformValue("u_tex");
    // The uniform is known because the shader uses it; only its texture is absent.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getTexture(), nullptr);
}

// Holds what the parser has to cope with: a stray property on the material, an unknown namespace
// in front of a shader, a shader with one file only, and an empty pass. The named shader files are
// never written to the tree, and no pass here may end up with a program.
const char* const kStructure = R"(
material m2
{
    ignored = property
    technique first
    {
        renderState
        {
            depthWrite = true
        }
        pass
        {
            renderState
            {
                cullFace = true
            }
            other
            {
            }
            shader
            {
                vertexShader = a.vert
                fragmentShader = a.frag
            }
        }
        pass
        {
            shader
            {
                vertexShader = only.vert
            }
        }
    }
    technique second
    {
        pass
        {
        }
    }
}
)";

TEST(Material, StructureTechniquesAndClone)
{
    test::TempTree tree;
    tree.write("m2.material", kStructure);
    Material* material = Material::createWithFilename(tree.path("m2.material"));
    ASSERT_TRUE(material);
    using Block = RenderState::StateBlock;
    // As in the drawn material, the technique's renderState is recorded on the material, not on
    // the technique.
    EXPECT_EQ(material->getStateBlock()->getBits(), uint64_t(Block::RS_DEPTH_WRITE));

    Technique* first = material->getTechnique();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getStateBlock()->getBits(), 0u);
    ASSERT_EQ(first->getPassCount(), 2);
    Pass* ended = first->getPassByIndex(0);
    // The unknown namespace ended the pass before its shader was read.
    EXPECT_EQ(ended->getStateBlock()->getBits(), uint64_t(Block::RS_CULL_FACE));
    EXPECT_EQ(ended->getGLProgramState(), nullptr);
    EXPECT_EQ(ended->getTechnique(), first);
    EXPECT_EQ(first->getMaterial(), material);
    // Only one shader file: no program.
    EXPECT_EQ(first->getPassByIndex(1)->getGLProgramState(), nullptr);
    // An index equal to the count gives null.
    EXPECT_EQ(first->getPassByIndex(2), nullptr);
    // With no program state and the default blending, the hash comes down to constants: 0xFFFFFFFF
    // ^ 0x12345678 = 0xEDCBA987.
    EXPECT_EQ(ended->getHash(), 0u ^ 0xFFFFFFFFu ^ 0x12345678u);

    Technique* second = material->getTechniqueByName("second");
    EXPECT_EQ(material->setTechnique("second"), second);
    // An unknown name returns null and leaves the current technique as it was.
    EXPECT_EQ(material->setTechnique("absent"), nullptr);
    EXPECT_EQ(material->getTechnique(), second);

    // The second technique is current at this point, so a clone that merely fell back to its first
    // technique would be caught below. The name is not carried over.
    Material* copy = material->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getName(), "");
    ASSERT_EQ(copy->getTechniqueCount(), 2);
    // The parent links must lead into the copy. A link left on the original would tie the copy's
    // passes to the wrong material and its render state.
    for (Technique* t : copy->getTechniques()) {
        EXPECT_EQ(t->getMaterial(), copy);
        for (Pass* p : t->getPasses())
            EXPECT_EQ(p->getTechnique(), t);
    }
    // The choice of technique is carried over, but as the copy's own object.
    EXPECT_NE(copy->getTechnique(), second);
    EXPECT_EQ(copy->getTechnique()->getName(), "second");
    EXPECT_EQ(copy->getStateBlock()->getBits(), uint64_t(Block::RS_DEPTH_WRITE));

    EXPECT_EQ(Material::createWithFilename(tree.path("missing.material")), nullptr);
    EXPECT_EQ(Material::createWithFilename("no/such/file.material"), nullptr);
    EXPECT_EQ(Material::createWithProperties(nullptr), nullptr);
    // Seventy namespaces are opened, one inside the other, and none is closed. The loader has to
    // give up on such input and return null.
    std::string deep;
    for (int i = 0; i < 70; ++i)
        deep += "n {\n";
    tree.write("deep.material", deep);
    EXPECT_EQ(Material::createWithFilename(tree.path("deep.material")), nullptr);
    // No fixture does this for a plain TEST. The material and its copy must not be used after this
    // line.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
