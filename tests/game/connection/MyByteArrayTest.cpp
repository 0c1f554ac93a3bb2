/*
 * Pins down a fixed-capacity byte buffer that has a content length and a single position shared by
 * reads and writes. Writes at the end of the content raise the length, writes inside it overwrite,
 * and reads advance the position. A number that doesn't fit is skipped without an exception, and a
 * read that lacks bytes gives zero. setBytes replaces the content and puts the position back to 0.
 */
#include "connection/MyByteArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace e2d;

namespace {

std::unique_ptr<MyByteArray> arrayOf(std::vector<uint8_t> bytes, int capacity = 0)
{
    std::unique_ptr<MyByteArray> a(MyByteArray::create(capacity > 0 ? capacity : static_cast<int>(bytes.size())));
    a->setBytes(bytes.data(), bytes.size());
    return a;
}

std::vector<uint8_t> contentOf(const MyByteArray& a)
{
    return std::vector<uint8_t>(a.getData(), a.getData() + a.getBytesLen());
}

} // namespace

TEST(MyByteArrayTest, DefaultArrayHasWireCapacity)
{
    MyByteArray a;
    EXPECT_EQ(a.getCapacity(), 36864);
    EXPECT_EQ(a.getBytesLen(), 0);
    EXPECT_EQ(a.getBytesPos(), 0);
}

TEST(MyByteArrayTest, NumbersRoundTripLittleEndianAtAnyAlignment)
{
    MyByteArray a;
    a.writeUByte(0xAB); // misaligns everything after it
    a.writeShort(-2);
    a.writeUShort(0xBEEF);
    a.writeInt(-123456789);
    a.writeUInt(0xDEADBEEF);
    a.writeFloat(1.5f);
    a.writeDouble(-2.25);
    a.writeByte(-7);
    EXPECT_EQ(a.getBytesLen(), 1 + 2 + 2 + 4 + 4 + 4 + 8 + 1);
    // Offset 3 follows from one byte for 0xAB and two for the short, so the 0xBEEF pair sits at 3
    // and 4.
    EXPECT_EQ(a.getData()[3], 0xEF); // low byte of 0xBEEF first
    EXPECT_EQ(a.getData()[4], 0xBE);
    a.setPos(0);
    EXPECT_EQ(a.readUByte(), 0xAB);
    EXPECT_EQ(a.readShort(), -2);
    EXPECT_EQ(a.readUShort(), 0xBEEF);
    EXPECT_EQ(a.readInt(), -123456789);
    EXPECT_EQ(a.readUInt(), 0xDEADBEEFu);
    EXPECT_EQ(a.readFloat(), 1.5f);
    EXPECT_EQ(a.readDouble(), -2.25);
    EXPECT_EQ(a.readMyBytes(), -7);
    EXPECT_EQ(a.getBytesAvailable(), 0);
}

TEST(MyByteArrayTest, ShortReadsYieldZeroAndKeepPosition)
{
    auto a = arrayOf({1, 2, 3});
    EXPECT_EQ(a->readInt(), 0);
    EXPECT_EQ(a->getBytesPos(), 0);
    EXPECT_EQ(a->readDouble(), 0.0);
    auto b = arrayOf({0xFF, 0xFF});
    EXPECT_EQ(b->readShort(), -1);
    b->setPos(0);
    EXPECT_EQ(b->readUShort(), 65535);
}

TEST(MyByteArrayTest, Strings)
{
    auto a = arrayOf({0x61, 0x62, 0x63, 0x00, 0x64});
    // The read stops at the zero byte and steps over it, from 0 to 4. The lone 0x64 after it has
    // no terminator, so the next read gives an empty string and stays at 4.
    EXPECT_EQ(a->readString(), "abc");
    EXPECT_EQ(a->getBytesPos(), 4);
    EXPECT_EQ(a->readString(), "");
    EXPECT_EQ(a->getBytesPos(), 4);

    auto z = arrayOf({'x', 0, 'y'});
    EXPECT_EQ(z->readStringByLen(3), std::string("x\0y", 3));
    z->setPos(0);
    EXPECT_EQ(z->readStringByLen(4), "");
    EXPECT_EQ(z->readStringByLen(-1), "");
    EXPECT_EQ(z->getBytesPos(), 0);

    MyByteArray w;
    // The length argument fixes the field width: "ab" in 4 is padded with two zeros, "toolong" in
    // 3 is cut to "too" with no terminator, and a negative width writes nothing.
    w.writeStringByLen("ab", 4);
    EXPECT_EQ(contentOf(w), (std::vector<uint8_t>{0x61, 0x62, 0, 0}));
    w.writeStringByLen("toolong", 3);
    w.writeStringByLen("x", -1);
    EXPECT_EQ(contentOf(w), (std::vector<uint8_t>{0x61, 0x62, 0, 0, 't', 'o', 'o'}));
    w.writeString(static_cast<const char*>(nullptr));
    EXPECT_EQ(w.getBytesLen(), 7);
    // A body by length keeps its zero bytes.
    w.clean();
    w.writeStringByLen(std::string("\x08\x00\x12\x00", 4), 5);
    EXPECT_EQ(contentOf(w), (std::vector<uint8_t>{8, 0, 0x12, 0, 0}));
}

TEST(MyByteArrayTest, WritesNeedRoomAfterTheLength)
{
    std::unique_ptr<MyByteArray> a(MyByteArray::create(36864));
    std::vector<uint8_t> fill(36862, 0x11);
    a->setBytes(fill.data(), fill.size());
    // The room check adds the write size to the length, not to the position: 36862 + 2 just fits
    // the capacity of 36864, although the bytes land at 0.
    a->writeShort(0x2222); // position 0: overwrites, length stays
    EXPECT_EQ(a->getBytesLen(), 36862);
    EXPECT_EQ(a->getData()[0], 0x22);
    a->writeInt(0x33333333); // 36862 + 4 > capacity: skipped
    EXPECT_EQ(a->getBytesPos(), 2);
    EXPECT_EQ(a->getData()[2], 0x11);

    std::unique_ptr<MyByteArray> s(MyByteArray::create(16));
    std::vector<uint8_t> ten(10, 1);
    s->setBytes(ten.data(), ten.size());
    s->setPos(10);
    s->writeString("abcdef"); // 10 + 6 + 1 > 16
    EXPECT_EQ(s->getBytesLen(), 10);
    s->writeString(std::string("abcd"));
    EXPECT_EQ(s->getBytesLen(), 15);
    EXPECT_EQ(s->getData()[14], 0);
    std::unique_ptr<MyByteArray> exact(MyByteArray::create(16));
    exact->setBytes(ten.data(), ten.size());
    exact->setPos(10);
    exact->writeString("vwxyz"); // 10 + 5 + 1 = 16 fills the buffer exactly
    EXPECT_EQ(exact->getBytesLen(), 16);
}

TEST(MyByteArrayTest, WriteStraddlingTheLengthDoesNotExtendIt)
{
    auto a = arrayOf({1, 2, 3, 4}, 16);
    // A write from 3 covers offsets 3 and 4, but the length stays 4 and the position is held to
    // it.
    a->setPos(3);
    a->writeShort(0x0605);
    EXPECT_EQ(a->getBytesLen(), 4);
    EXPECT_EQ(a->getBytesPos(), 4);
}

TEST(MyByteArrayTest, PositionIsClamped)
{
    auto a = arrayOf(std::vector<uint8_t>(10, 0), 32);
    a->setPos(-5);
    EXPECT_EQ(a->getBytesPos(), 0);
    // The upper bound is the length of 10, not the capacity of 32.
    a->setPos(1000);
    EXPECT_EQ(a->getBytesPos(), 10);
}

TEST(MyByteArrayTest, SetBytesLargerThanCapacityLeavesArrayEmpty)
{
    MyByteArray a;
    a.writeInt(5);
    std::vector<uint8_t> big(40000, 1);
    // 40000 bytes exceed the capacity of 36864. The int written before is dropped as well, so no
    // old content is left to read.
    a.setBytes(big.data(), big.size());
    EXPECT_EQ(a.getBytesLen(), 0);
    EXPECT_EQ(a.getBytesPos(), 0);
}

TEST(MyByteArrayTest, FactoriesRefuseEmptyOrNegative)
{
    EXPECT_EQ(MyByteArray::create(nullptr, 0), nullptr);
    uint8_t b = 1;
    EXPECT_EQ(MyByteArray::create(&b, 0), nullptr);
    EXPECT_EQ(MyByteArray::create(-1), nullptr);
    std::unique_ptr<MyByteArray> one(MyByteArray::create(&b, 1));
    EXPECT_EQ(one->getBytesLen(), 1);
    EXPECT_EQ(one->getCapacity(), 1);
}

TEST(MyByteArrayTest, PackHeaderWritesClientHeaderThenWholeContent)
{
    auto a = arrayOf({0xA, 0xB, 0xC}, 64);
    a->setPos(2); // the position does not matter
    uint8_t out[16] = {};
    EXPECT_EQ(a->packHeader(out, 184, 0, 5), 11);
    // The size field leaves out its own two bytes: 8 of header plus 3 of content minus 2 is 9.
    // Then come the last argument 5, the second argument 184 as 0xB8 and the third argument 0,
    // each in two bytes, low byte first.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 11),
              (std::vector<uint8_t>{0x09, 0x00, 0x05, 0x00, 0xB8, 0x00, 0x00, 0x00, 0xA, 0xB, 0xC}));
    MyByteArray empty;
    EXPECT_EQ(empty.packHeader(out, 1, 2, 3), 8);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{6, 0, 3, 0, 1, 0, 2, 0}));
}
