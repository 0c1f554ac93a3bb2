/*
 * Gives each font test its own resource folder and returns the process-wide state to its defaults
 * afterwards. SetUp points the FileUtils singleton at a temporary tree, so files a test writes
 * under "res/" are found by relative name. TearDown works in the opposite direction, letting go of
 * fonts before FreeType and the director. Derived fixtures call this SetUp first and must check
 * for a skip or failure before they use tree or files.
 */
#pragma once
// A director on the shared GL context plus a resource tree of generated
// files, with the font caches emptied after every test, and a read-back of
// glyph pages: the page texture is drawn into a frame buffer, glyph coverage
// to red and outline coverage (the luminance of AI88 pages) to green.

#include "2d/core/DirectorFixture.h"
#include "support/TempTree.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace e2d::test {

// This font belongs to the system and not to the tree, so tests that need it ask haveFont() first.
inline const char* fontFixtureFile()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

class FontFixture : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tree.makeDir("res");
        // The root is changed before the old instance is dropped, so the instance fetched below is
        // created with the new root already in place.
        FileUtilsLinux::setResourceRoot(tree.root());
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        files->addSearchPath("res/");
    }

    // The order matters: the caches and then the autorelease pool let go of their fonts, because a
    // FreeType library must outlive the faces opened from it. GoogleTest also calls this when
    // SetUp ended early.
    void TearDown() override
    {
        purgeFontCaches();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontFreeType::shutdownFreeType();
        DirectorFixture::TearDown();
        FileUtils::destroyInstance();
        FileUtilsLinux::setResourceRoot("res/");
    }

    void purgeFontCaches()
    {
        FontAtlasCache::purgeCachedData();
        FontFNT::purgeCachedData();
    }

    static bool haveFont()
    {
        struct stat st;
        return ::stat(fontFixtureFile(), &st) == 0;
    }

    // Per texel of a 512 x 512 page: (glyph coverage, outline coverage).
    struct PageTexels {
        std::vector<std::uint8_t> glyph;
        std::vector<std::uint8_t> outline;
        // The rectangle is half open and clamped to the page, so (-5, 0, 3, 1) looks at x = 0, 1
        // and 2 of row 0. Outline coverage is not counted.
        int nonZeroIn(int x0, int y0, int x1, int y1) const
        {
            int n = 0;
            for (int y = std::max(0, y0); y < std::min(512, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(512, x1); ++x)
                    n += glyph[static_cast<size_t>(y) * 512 + x] != 0;
            return n;
        }
    };

    // Expects a page of 512 x 512, so that one texel lands on one pixel. The page's filters are
    // left at GL_NEAREST, while the frame buffer binding and viewport are restored.
    static PageTexels readPage(Texture2D* page)
    {
        PageTexels result;
        const char* vs = "attribute vec2 a_pos; varying vec2 v_uv;"
                         "void main(){ v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }";
        // An alpha-only page samples its red as 0, so its outline array comes back all zero.
        const char* fs = "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;"
                         "void main(){ vec4 c = texture2D(u_tex, v_uv); gl_FragColor = vec4(c.a, c.r, 0.0, 1.0); }";
        auto compile = [](GLenum type, const char* src) {
            GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            return s;
        };
        GLint previousFbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);

        GLuint program = glCreateProgram();
        GLuint v = compile(GL_VERTEX_SHADER, vs);
        GLuint f = compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(program, v);
        glAttachShader(program, f);
        // An attribute location takes effect only at the next link, so it is bound before
        // glLinkProgram.
        glBindAttribLocation(program, 0, "a_pos");
        glLinkProgram(program);

        GLuint target = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

        glViewport(0, 0, 512, 512);
        // Blending or a leftover scissor or stencil test would alter or drop pixels, and the
        // values read back would no longer be the page's.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, page->getName());
        // Nearest filtering keeps neighbouring texels from mixing, and a minifying filter without
        // mipmaps lets a page that has a single level be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
        // With a buffer bound, the quad pointer below would be taken as an offset into that buffer
        // instead of an address.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);

        std::vector<std::uint8_t> rgba(512 * 512 * 4);
        // The quad is not flipped, so row 0 read here is the row at v = 0, the first one uploaded
        // to the page.
        glReadPixels(0, 0, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        result.glyph.resize(512 * 512);
        result.outline.resize(512 * 512);
        for (size_t i = 0; i < result.glyph.size(); ++i) {
            result.glyph[i] = rgba[i * 4];
            result.outline[i] = rgba[i * 4 + 1];
        }

        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &target);
        glDeleteProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        // The raw GL calls above bypassed the state cache, whose record of the bound program and
        // textures no longer holds.
        GL::invalidateStateCache();
        return result;
    }

    TempTree tree;
    // Not owned: it points at the singleton, which TearDown destroys.
    FileUtils* files = nullptr;
};

} // namespace e2d::test
