/*
 * Checks who owns the heap buffer behind a Data object as it is copied, moved, adopted and given
 * up. Pointer comparisons tell a deep copy from a handover, and dataText compares the contents.
 * Buffers for fastSet come from malloc; once adopted they belong to the Data until takeBuffer
 * returns them to the caller, who then frees them.
 */
#include "base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

using e2d::Data;

namespace {

// The block has no terminating NUL, so the size given to fastSet has to be the text's length. The
// caller owns the block until a Data adopts it.
unsigned char* dataMallocText(const char* text)
{
    const std::size_t n = std::strlen(text);
    auto* p = static_cast<unsigned char*>(std::malloc(n));
    std::memcpy(p, text, n);
    return p;
}

std::string dataText(const Data& d)
{
    return std::string(reinterpret_cast<const char*>(d.getBytes()), static_cast<std::size_t>(d.getSize()));
}

} // namespace

TEST(Data, NullRules)
{
    const unsigned char bytes[] = {1, 2, 3};
    Data empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(Data::Null.isNull());

    // A null pointer, or a size of zero or less, makes the object null, and getSize then reports 0
    // instead of the size passed in: copy(bytes, -4) gives 0.
    const struct {
        const unsigned char* bytes;
        std::int64_t size;
        bool null;
    } cases[] = {{bytes, 3, false}, {bytes, 0, true}, {bytes, -4, true}, {nullptr, 5, true}, {nullptr, 0, true}};
    for (const auto& c : cases) {
        Data d;
        d.copy(c.bytes, c.size);
        EXPECT_EQ(c.null, d.isNull()) << c.size;
        EXPECT_EQ(c.null ? 0 : c.size, d.getSize());
        EXPECT_EQ(c.null, d.getBytes() == nullptr);
    }
}

TEST(Data, CopiesAreDeepAndMovesHandOver)
{
    Data a;
    a.copy(reinterpret_cast<const unsigned char*>("hello"), 5);
    Data b(a);
    EXPECT_NE(a.getBytes(), b.getBytes());
    EXPECT_EQ("hello", dataText(b));
    // Writing through one copy and reading the other proves separate storage, beyond the differing
    // addresses.
    b.getBytes()[0] = 'j';
    EXPECT_EQ("hello", dataText(a));

    Data c;
    c = a;
    EXPECT_EQ("hello", dataText(c));
    EXPECT_NE(a.getBytes(), c.getBytes());

    // Remembered before the move, because afterwards a no longer knows the address.
    unsigned char* owned = a.getBytes();
    Data d(std::move(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(owned, d.getBytes());

    // Move assignment frees what the target held (the leak checker watches).
    c = std::move(d);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(owned, c.getBytes());
    EXPECT_EQ(5, c.getSize());
}

TEST(Data, CopyFromItsOwnBufferIsSafe)
{
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>("abcdef"), 6);
    // The source lies inside the buffer being replaced: bytes 2 to 4 of "abcdef" are "cde". They
    // have to be read before the old block is freed or overwritten.
    d.copy(d.getBytes() + 2, 3);
    EXPECT_EQ("cde", dataText(d));
    Data& alias = d;
    d = alias;
    EXPECT_EQ("cde", dataText(d));
}

TEST(Data, FastSetAdoptsAndTakeBufferGivesUp)
{
    Data d;
    unsigned char* first = dataMallocText("first");
    d.fastSet(first, 5);
    EXPECT_EQ(first, d.getBytes());
    EXPECT_EQ("first", dataText(d));

    // Adopting over a live buffer frees the old one instead of leaking it.
    unsigned char* second = dataMallocText("second!");
    d.fastSet(second, 7);
    EXPECT_EQ("second!", dataText(d));

    std::int64_t size = -1;
    unsigned char* taken = d.takeBuffer(&size);
    EXPECT_EQ(second, taken);
    EXPECT_EQ(7, size);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(0, d.getSize());
    std::free(taken);

    // Reset to -1 so the 0 below shows that takeBuffer writes the size even when there is no
    // buffer to give.
    size = -1;
    EXPECT_EQ(nullptr, d.takeBuffer(&size));
    EXPECT_EQ(0, size);

    // A zero size makes the Data null, but it still owns and frees the buffer.
    d.fastSet(dataMallocText("x"), 0);
    EXPECT_TRUE(d.isNull());
    d.clear();
    EXPECT_EQ(nullptr, d.getBytes());
}
