#pragma once
// One fuzz input as the byte stream a game server sends: cut into frames the
// way the connection does (a 4-byte little-endian prefix whose low 16 bits
// give the bytes that follow; a length the client cannot hold ends the
// stream), each frame then parsed by the entity store against a small world.
// Shared by the libFuzzer target and the corpus replay test.

#include "connection/LuaObjectBridge.h"
#include "connection/MsgClock.h"
#include "connection/MyByteArray.h"
#include "connection/ProcMsgMgr.h"
#include "connection/ServerSocket.h"
#include "connection/SvrerData.h"
#include "support/FakeWorld.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ServerStreamFuzzClock : public e2d::MsgClock {
public:
    double nowMs() override { return 1000.0; }
    double animationInterval() override { return 0.025; }
};

// "" when the input behaved, else what went wrong.
inline std::string runServerStreamInput(const uint8_t* data, size_t size)
{
    e2d::test::StoreFakeSprites sprites;
    e2d::test::StoreScriptCalls scripts;
    ServerStreamFuzzClock clock;
    e2d::LuaObjectBridge::setScriptCalls(&scripts);
    e2d::LuaObjectBridge::addLuaEventListener(e2d::LuaObjectBridge::kServerMessageListener, "on_msg");
    std::string problem;
    {
        auto store = std::make_unique<e2d::ProcMsgMgr>(&sprites, &clock);
        store->doChangeMap("m1", "First", "r1", 0, 0, 0);
        const struct {
            const char* id;
            int type, x, y;
        } entities[] = {{"me", 999, 5, 5}, {"p1", 501, 10, 10}, {"w1", 502, 1, 1}, {"f1", 511, 4, 4}};
        for (const auto& e : entities) {
            e2d::SvrerData* d = e2d::SvrerData::create().release();
            d->setNetValue(0, e2d::Value(e.id));
            d->setNetValue(2, e.type);
            d->setNetValue(10, e.x);
            d->setNetValue(11, e.y);
            if (e.type == 999)
                store->addPlayer(d, e.id);
            else
                store->addSprite(d, e.id);
        }
        std::unique_ptr<e2d::MyByteArray> array(e2d::MyByteArray::create(e2d::ServerSocket::kBufferSize));
        size_t pos = 0;
        while (problem.empty() && size - pos >= 4) {
            const uint32_t length = (data[pos] | (data[pos + 1] << 8)) & 0xFFFF;
            if (length > e2d::ServerSocket::kMaxFrameLength || length > size - pos - 4)
                break;
            array->setBytes(data + pos, 4 + length);
            array->setPos(0);
            store->parseSvrMsg(*array, 0);
            if (array->getBytesPos() < 0 || array->getBytesPos() > array->getBytesLen())
                problem = "the parser left its position outside the frame";
            pos += 4 + length;
        }
    }
    e2d::LuaObjectBridge::remLuaEventListener(e2d::LuaObjectBridge::kServerMessageListener);
    e2d::LuaObjectBridge::setScriptCalls(nullptr);
    return problem;
}
