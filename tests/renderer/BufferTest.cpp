/*
 * Exercises vertex and index buffers, the vertex streams that refer to them and the primitive that
 * draws from them, on a real GL context. Results are judged by return values, reference counts,
 * counted GL calls and the GL error state. Counting is switched on only after setup, so the
 * figures cover just the calls under test.
 */
#include "RendererTestSupport.h"

#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

using namespace e2d;
using e2d::test::RendererGLTest;

namespace {

using BufferTest = RendererGLTest;

TEST_F(BufferTest, UpdatesAreClippedToTheBuffer)
{
    EXPECT_EQ(VertexBuffer::create(24, 0), nullptr);
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 0), nullptr);
    VertexBuffer* vb = VertexBuffer::create(24, 100);
    ASSERT_NE(vb, nullptr);
    std::vector<uint8_t> data(24 * 10, 7);
    GLCallCounter::setEnabled(true);
    EXPECT_TRUE(vb->updateVertices(data.data(), 10, -3));
    EXPECT_TRUE(vb->updateVertices(data.data(), 10, 95)); // writes 5
    EXPECT_FALSE(vb->updateVertices(data.data(), 0, 0));
    EXPECT_FALSE(vb->updateVertices(nullptr, 3, 0));
    // Start 100 is one past the last of the 100 vertices, so nothing is left to write.
    EXPECT_FALSE(vb->updateVertices(data.data(), 3, 100));
    // Only the updates starting at -3 and 95 reach GL; the three refused ones return before any
    // upload.
    EXPECT_EQ(GLCallCounter::count(GLCall::BufferSubData), 2u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    IndexBuffer* ib = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 4);
    EXPECT_EQ(ib->getSizePerIndex(), 4);
    // Only two of the ten indices fit behind start 2 in a buffer of four. Sending all ten would
    // raise a GL error, which the next check would catch.
    EXPECT_TRUE(ib->updateIndices(data.data(), 10, 2));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BufferTest, StreamsReplaceBySemanticAndShareBufferBinds)
{
    VertexBuffer* first = VertexBuffer::create(24, 4);
    VertexBuffer* second = VertexBuffer::create(24, 4);
    // The test's own reference keeps `first` alive to have its count read after the stream lets go
    // of it.
    first->retain();
    VertexData* data = VertexData::create();
    VertexStreamAttribute position{false, 0, 0, GL_FLOAT, 3};
    VertexStreamAttribute colour{true, 12, 1, GL_UNSIGNED_BYTE, 4};
    EXPECT_FALSE(data->setStream(nullptr, position));
    ASSERT_TRUE(data->setStream(first, position));
    // One reference from create(), still held by the autorelease pool, one from retain() and one
    // from the stream.
    EXPECT_EQ(first->getReferenceCount(), 3u);
    ASSERT_TRUE(data->setStream(second, position));
    EXPECT_EQ(first->getReferenceCount(), 2u);
    ASSERT_TRUE(data->setStream(second, colour));
    EXPECT_EQ(data->getVertexStreamCount(), 2);

    GLCallCounter::setEnabled(true);
    data->use();
    // Both attributes now read from `second`, so a single bind serves two pointer calls.
    EXPECT_EQ(GLCallCounter::count(GLCall::BindBuffer), 1u);
    EXPECT_EQ(GLCallCounter::count(GLCall::VertexAttribPointer), 2u);
    // Attributes 0 and 1 are enabled: bits 1 + 2 = 3.
    EXPECT_EQ(GL::enabledVertexAttribs(), 3u);
    GL::enableVertexAttribs(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    first->release();
}

TEST_F(BufferTest, PrimitiveDrawsItsRange)
{
    EXPECT_EQ(Primitive::create(nullptr, nullptr, GL_TRIANGLES), nullptr);
    VertexBuffer* vb = VertexBuffer::create(12, 4);
    VertexData* data = VertexData::create();
    data->setStream(vb, VertexStreamAttribute{false, 0, 0, GL_FLOAT, 3});
    IndexBuffer* ib = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 18);
    const unsigned short indices[18] = {};
    ib->updateIndices(indices, 18, 0);
    Primitive* primitive = Primitive::create(data, ib, GL_TRIANGLES);
    // Start 6 plus count 12 ends exactly at the 18 indices uploaded.
    primitive->setStart(6);
    primitive->setCount(12);
    GLCallCounter::setEnabled(true);
    EXPECT_TRUE(primitive->draw());
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({12}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GL::enableVertexAttribs(0);
}

} // namespace
