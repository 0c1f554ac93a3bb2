/*
 * Checks the Configuration singleton in its two states: freshly created, and after gatherGPUInfo
 * has filled in what the driver reports. The first test fixes the defaults and makes no GL call of
 * its own; the second compares gathered values with direct GL queries. Both destroy the instance
 * at the start and at the end, since values left in the singleton would otherwise reach the next
 * test.
 */
#include "base/Configuration.h"
#include "support/GLTestContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

using namespace e2d;

TEST(Configuration, BeforeTheGPUIsQueried)
{
    Configuration::destroyInstance();
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getValue("e2d.version").asString(), "e2d-1.0");
    EXPECT_EQ(config->getValue("e2d.build_type").asString(), "RELEASE");
    EXPECT_TRUE(config->getValue("e2d.compiled_with_gl_state_cache").asBool());

    const Value fps(60);
    // Comparing addresses shows that a missing key gives back the caller's own object by
    // reference, so the default has to outlive the use of the result.
    EXPECT_EQ(&config->getValue("e2d.fps", fps), &fps); // never stored: the default itself
    EXPECT_TRUE(config->getValue("gl.vendor").isNull());

    // "GL_" would match the start of nearly any extension name, so a false here means the
    // extension list is still empty.
    EXPECT_FALSE(config->checkForGLExtension("GL_"));
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsNPOT());
    // Answers true before anything is gathered, unlike supportsNPOT just above.
    EXPECT_TRUE(config->supportsMapBuffer());
    EXPECT_EQ(config->getMaxSupportPointLightInShader(), 1);
    Configuration::destroyInstance();
}

TEST(Configuration, GatheredFromTheDriver)
{
    E2D_REQUIRE_GL();
    Configuration::destroyInstance();
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); // the unknown query left no error behind

    // Stays 0 if the query fails and writes nothing, which the check for a positive size then
    // catches.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_GT(maxSize, 0);
    EXPECT_EQ(config->getMaxTextureSize(), maxSize);
    EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), maxSize);
    EXPECT_FALSE(config->getValue("gl.renderer").asString().empty());
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsETC());
    EXPECT_FALSE(config->supportsS3TC());

    // Prefix of a listed extension counts as present.
    std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string first = extensions.substr(0, extensions.find(' '));
    // Two characters are cut off below. With at least five to start from, three or more remain and
    // size() - 2 cannot wrap around. An empty list would stop the test here.
    ASSERT_GT(first.size(), 4u);
    EXPECT_TRUE(config->checkForGLExtension(first.substr(0, first.size() - 2)));
    EXPECT_FALSE(config->checkForGLExtension("GL_NO_SUCH_extension_anywhere"));
    // The expected answer is worked out from the driver's own list, so the check holds whether or
    // not the extension is present.
    EXPECT_EQ(config->getValue("gl.supports_vertex_array_object").asBool(),
              extensions.find("GL_OES_vertex_array_object") != std::string::npos);

    const std::string info = config->getInfo();
    for (const char* key : {"e2d.version",
                            "e2d.compiled_with_profiler",
                            "e2d.compiled_with_gl_state_cache",
                            "e2d.build_type",
                            "gl.vendor",
                            "gl.renderer",
                            "gl.version",
                            "gl.max_texture_size",
                            "gl.max_texture_units",
                            "gl.max_samples_allowed",
                            "gl.supports_ETC1",
                            "gl.supports_S3TC",
                            "gl.supports_ATITC",
                            "gl.supports_PVRTC",
                            "gl.supports_NPOT",
                            "gl.supports_BGRA8888",
                            "gl.supports_discard_framebuffer",
                            "gl.supports_vertex_array_object",
                            "gl.supports_OES_map_buffer",
                            "gl.supports_OES_depth24",
                            "gl.supports_OES_packed_depth_stencil"}) {
        // Only the key names are looked for, because the values differ between drivers; the
        // streamed key tells which one was absent.
        EXPECT_NE(info.find(key), std::string::npos) << key;
    }
    Configuration::destroyInstance();
}
