#pragma once
// Things that move on a small walled map, on screen through the real sprite
// manager: a map drawn as a picture, move bases that make one cell take
// 400 ms (the main player, monsters) and a follower 500 ms per 100 pixels, a
// hand clock advanced with the scheduler in 10 ms frames, and the test game
// server connected as the client's main connection, recording what the
// client sends.

#include "game/world/WorldSceneFixture.h"

#include "2d/layers/Layer.h"
#include "connection/MsgManager.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2d::test {

// One client move as the server receives it: header (body length + 6, type
// 5, message id, 0) and body (map id, direction, x, y, mode).
inline std::vector<uint8_t> clientMove(int msgId, const std::string& mapId, int dir, int x, int y, int mode)
{
    std::vector<uint8_t> body(mapId.begin(), mapId.end());
    body.push_back(0);
    body.push_back(static_cast<uint8_t>(dir));
    body.push_back(static_cast<uint8_t>(x & 0xFF));
    body.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
    body.push_back(static_cast<uint8_t>(y & 0xFF));
    body.push_back(static_cast<uint8_t>((y >> 8) & 0xFF));
    body.push_back(static_cast<uint8_t>(mode));
    const size_t length = body.size() + 6;
    std::vector<uint8_t> frame(8 + body.size());
    frame[0] = static_cast<uint8_t>(length & 0xFF);
    frame[1] = static_cast<uint8_t>(length >> 8);
    frame[2] = 5;
    frame[4] = static_cast<uint8_t>(msgId & 0xFF);
    frame[5] = static_cast<uint8_t>(msgId >> 8);
    std::copy(body.begin(), body.end(), frame.begin() + 8);
    return frame;
}

class MovingThingsFixture : public WorldSceneFixture {
protected:
    static constexpr const char* kMapId = "1001";
    static constexpr float kMapHeight = 34.0f * 6;

    // Rows from the top; '#' blocked.
    static std::vector<std::string> picture()
    {
        return {
            "........", // y 0
            "######..", // y 1
            "........", // y 2
            "....###.", // y 3
            "....#.#.", // y 4: (5, 4) is walled in
            "....###.", // y 5
        };
    }

    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scripts.globals["G_SELF_MOVE_BASE"] = Value(400);
        scripts.globals["G_MONSTER_MOVE_BASE"] = Value(400);
        scripts.globals["G_FOLLOWER_MOVE_BASE"] = Value(500);
        tree.write("map/walls.mapo", mapfx::encodeMap(mapfx::mapFromPicture(picture())));
        store->doChangeMap(kMapId, "Walls", "walls", 0, 2, 0);
        ASSERT_NE(currentMap(), nullptr);
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        runFrames(1);
        manager->attach(layer);
    }

    void TearDown() override
    {
        if (connection) {
            connection->destroySocket();
            connection = nullptr;
        }
        if (manager)
            manager->detach();
        WorldSceneFixture::TearDown();
    }

    // The client's main connection to the test game server.
    void connect()
    {
        server = std::make_unique<e2dtest::TestGameServer>();
        connection = MsgManager::getInstance();
        ASSERT_TRUE(connection->createSocket("127.0.0.1", server->port(), false));
        ASSERT_TRUE(server->waitForClients(1));
    }

    // Flushes the client's sends and returns what the server received past
    // the first `from` bytes once `count` of them arrived.
    std::vector<uint8_t> receivedSince(size_t from, size_t count)
    {
        connection->update(0.0f);
        server->waitForReceived(from + count, 2000);
        const std::vector<uint8_t> all = server->received();
        return std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }

    // Frames of 10 ms: the clock, the scheduler (actions, timers) and the
    // world's per-frame update.
    void advance(double ms)
    {
        for (double done = 0; done < ms - 1e-9; done += 10) {
            clock.now += 10;
            director->getScheduler()->update(0.01f);
            manager->onUpdate(true);
        }
    }

    static Vec2 pixelOf(float x, float y) { return Vec2(50.0f * x, kMapHeight - 34.0f * y); }

    Layer* layer = nullptr;
    MsgManager* connection = nullptr;
    std::unique_ptr<e2dtest::TestGameServer> server;
};

} // namespace e2d::test
