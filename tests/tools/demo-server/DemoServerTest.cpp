// The demo server's reader of client frames and its rules, without sockets:
// frames cut from pieces, bounds refused, the login, moves, skills and ticks
// answered with the bytes the client reads.

#include "DemoServer.h"
#include "ClientFrameReader.h"
#include "fuzz/DemoClientFramesFuzz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes clientFrame(uint16_t type, uint16_t id, const std::string& body)
{
    Bytes out(8 + body.size());
    out[0] = static_cast<uint8_t>((body.size() + 6) & 0xFF);
    out[1] = static_cast<uint8_t>((body.size() + 6) >> 8);
    out[2] = static_cast<uint8_t>(type);
    out[4] = static_cast<uint8_t>(id & 0xFF);
    out[5] = static_cast<uint8_t>(id >> 8);
    std::copy(body.begin(), body.end(), out.begin() + 8);
    return out;
}

uint16_t serverId(const Bytes& frame)
{
    return static_cast<uint16_t>(frame[6] | (frame[7] << 8));
}

std::vector<uint16_t> ids(const std::vector<Bytes>& frames)
{
    std::vector<uint16_t> out;
    for (const Bytes& f : frames)
        out.push_back(serverId(f));
    return out;
}

e2d::ClientFrame make(uint16_t type, uint16_t id, const std::string& body)
{
    e2d::ClientFrame f;
    f.type = type;
    f.id = id;
    f.body.assign(body.begin(), body.end());
    return f;
}

const std::string kLogin("\x12\x04hero", 6);

std::string move(int8_t dir, int16_t x, int16_t y, int8_t mode)
{
    std::string b("1001", 5);
    b += static_cast<char>(dir);
    b += static_cast<char>(x & 0xFF);
    b += static_cast<char>(x >> 8);
    b += static_cast<char>(y & 0xFF);
    b += static_cast<char>(y >> 8);
    b += static_cast<char>(mode);
    return b;
}

TEST(ClientFrameReaderTest, CutsFramesFedByteByByte)
{
    Bytes stream = clientFrame(3, 101, kLogin);
    const Bytes second = clientFrame(5, 186, "");
    stream.insert(stream.end(), second.begin(), second.end());
    e2d::ClientFrameReader reader;
    std::vector<e2d::ClientFrame> got;
    for (uint8_t b : stream) {
        ASSERT_TRUE(reader.feed(&b, 1));
        e2d::ClientFrame f;
        while (reader.next(f))
            got.push_back(f);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, 3);
    EXPECT_EQ(got[0].id, 101);
    EXPECT_EQ(std::string(got[0].body.begin(), got[0].body.end()), kLogin);
    EXPECT_EQ(got[1].id, 186);
    EXPECT_TRUE(got[1].body.empty());
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(ClientFrameReaderTest, RefusesLengthsOutsideTheBounds)
{
    struct Case {
        Bytes bytes;
        const char* error;
    } cases[] = {
        {{5, 0, 5, 0, 1, 0, 0}, "frame length 5 outside 6..4096"},
        {{0x01, 0x10, 0, 0}, "frame length 4097 outside 6..4096"},
        {{0xFF, 0xFF}, "frame length 65535 outside 6..4096"},
    };
    for (const Case& c : cases) {
        e2d::ClientFrameReader reader;
        reader.feed(c.bytes.data(), c.bytes.size());
        e2d::ClientFrame f;
        EXPECT_FALSE(reader.next(f));
        EXPECT_TRUE(reader.malformed());
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_FALSE(reader.feed(c.bytes.data(), 1)) << "nothing more is taken";
    }
    // The largest length is taken whole.
    e2d::ClientFrameReader reader;
    const Bytes biggest = clientFrame(5, 7, std::string(4090, 'x'));
    reader.feed(biggest.data(), biggest.size());
    e2d::ClientFrame f;
    ASSERT_TRUE(reader.next(f));
    EXPECT_EQ(f.body.size(), 4090u);
}

TEST(DemoServerTest, LoginAnswersWithTheLoginAnswerAndTheMapEntry)
{
    e2d::DemoServer server(2);
    std::string why;
    EXPECT_TRUE(server.onFrame(make(5, 184, move(2, 11, 6, 0)), &why).empty());
    EXPECT_EQ(why, "message 184 before the login");
    EXPECT_TRUE(server.onTick().empty()) << "no world before the login";

    const auto answers = server.onFrame(make(3, 101, kLogin), &why);
    ASSERT_EQ(ids(answers), (std::vector<uint16_t>{102, 103}));
    // Login answer: field 1 and 2 varints; length prefix 10 + body.
    const Bytes& login = answers[0];
    EXPECT_EQ(login[0] + (login[1] << 8), static_cast<int>(login.size() - 4));
    EXPECT_EQ(login[14], 0x08);
    // Map entry: map id, name, resource name, player id, then the start cell.
    const std::string entry(answers[1].begin() + 14, answers[1].end());
    EXPECT_EQ(entry.substr(0, 24), std::string("1001\0MEADOW\0demo\0hero\0\x0a\0", 24));
    EXPECT_NE(entry.find(std::string("mon2\0", 5)), std::string::npos);
    EXPECT_TRUE(server.loggedIn());

    for (const std::string& bad : {std::string("\x12\x00", 2), std::string("\x12\x09hero", 6), std::string("x")}) {
        e2d::DemoServer other(1);
        EXPECT_TRUE(other.onFrame(make(3, 101, bad), &why).empty());
        EXPECT_EQ(why, "login request without an account");
    }
}

TEST(DemoServerTest, PlayerMovesAreAnsweredOnFreeCellsOnly)
{
    e2d::DemoServer server(1);
    std::string why;
    server.onFrame(make(3, 101, kLogin), &why);
    const auto answer = server.onFrame(make(5, 184, move(2, 11, 6, 0)), &why);
    ASSERT_EQ(ids(answer), (std::vector<uint16_t>{120}));
    EXPECT_EQ(Bytes(answer[0].begin() + 14, answer[0].end()), (Bytes{11, 0, 6, 0, 1, 0}));
    struct Case {
        std::string body;
        const char* why;
    } refused[] = {
        {move(2, 2, 2, 0), "move onto cell 2,2"},
        {move(2, -1, 0, 0), "move onto cell -1,0"},
        {move(2, 3, 0, 0).substr(0, 8), "move body of 8 bytes"},
        {"1001", "move body of 4 bytes"},
    };
    for (const Case& c : refused) {
        why.clear();
        EXPECT_TRUE(server.onFrame(make(5, 186, c.body), &why).empty());
        EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(server.playerMoves(), 1);
}

TEST(DemoServerTest, SkillsDrainBloodUntilTheMonsterLeaves)
{
    e2d::DemoServer server(1);
    std::string why;
    server.onFrame(make(3, 101, kLogin), &why);
    const std::string target("mon1", 5);
    EXPECT_EQ(ids(server.onFrame(make(5, 105, target), &why)), (std::vector<uint16_t>{121}));
    EXPECT_EQ(ids(server.onFrame(make(5, 105, target), &why)), (std::vector<uint16_t>{121}));
    const auto last = server.onFrame(make(5, 105, target), &why);
    ASSERT_EQ(ids(last), (std::vector<uint16_t>{121, 217, 119}));
    EXPECT_EQ(Bytes(last[0].begin() + 14, last[0].end()), (Bytes{'m', 'o', 'n', '1', 0, 40, 0, 0, 0}));
    EXPECT_TRUE(server.onFrame(make(5, 105, target), &why).empty());
    EXPECT_EQ(why, "skill on unknown target 'mon1'");
    for (const auto& f : server.onTick())
        EXPECT_NE(serverId(f), 184) << "a monster that left does not walk";
}

TEST(DemoServerTest, TicksWalkMonstersOnFreeCells)
{
    e2d::DemoServer server(6);
    std::string why;
    server.onFrame(make(3, 101, kLogin), &why);
    const auto& rows = e2d::DemoServer::mapRows();
    for (int tick = 0; tick < 60; ++tick) {
        for (const Bytes& f : server.onTick()) {
            if (serverId(f) != 184)
                continue;
            // id, two points; both cells free and one step apart.
            size_t at = 14;
            while (f[at] != 0)
                ++at;
            ASSERT_EQ(f[at + 1], 2);
            const int x0 = f[at + 2] | (f[at + 3] << 8), y0 = f[at + 4] | (f[at + 5] << 8);
            const int x1 = f[at + 6] | (f[at + 7] << 8), y1 = f[at + 8] | (f[at + 9] << 8);
            EXPECT_EQ(y0, y1);
            EXPECT_EQ(std::abs(x1 - x0), 1);
            EXPECT_EQ(rows[y1][x1], '.');
            EXPECT_EQ(f.size(), at + 10);
        }
    }
}

// Monsters on one row turn at each other, at the player, at its pet and at
// the edge of their block.
TEST(DemoServerTest, TicksKeepEveryLivingThingOnACellOfItsOwn)
{
    e2d::DemoServer server(8);
    std::string why;
    const auto entry = server.onFrame(make(3, 101, kLogin), &why);
    ASSERT_EQ(entry.size(), 2u);
    std::map<std::string, std::pair<int, int>> cells = {{"hero", {10, 6}}, {"pet1", {9, 6}}};
    // The map entry: map id, name, resource, player id (texts ending in a
    // zero byte), x, y, count, then each thing: id, type, x, y, name, hp,
    // max hp.
    const Bytes& e = entry[1];
    size_t at = 14;
    auto text = [&] {
        std::string t;
        while (at < e.size() && e[at] != 0)
            t += static_cast<char>(e[at++]);
        ++at;
        return t;
    };
    auto u16 = [&] {
        const int v = e[at] | (e[at + 1] << 8);
        at += 2;
        return v;
    };
    for (int i = 0; i < 4; ++i)
        text();
    u16();
    u16();
    const int count = u16();
    for (int i = 0; i < count; ++i) {
        const std::string id = text();
        const int type = u16();
        const int x = u16();
        const int y = u16();
        text();
        u16();
        u16();
        if (type == 502)
            cells[id] = {x, y};
    }
    ASSERT_EQ(cells.size(), 10u);
    for (int tick = 0; tick < 200; ++tick) {
        for (const Bytes& f : server.onTick()) {
            if (serverId(f) != 184)
                continue;
            size_t end = 14;
            while (f[end] != 0)
                ++end;
            const std::string id(f.begin() + 14, f.begin() + static_cast<long>(end));
            cells[id] = {f[end + 6] | (f[end + 7] << 8), f[end + 8] | (f[end + 9] << 8)};
            // A patrol stays in the block of the map it was placed in.
            EXPECT_LT(cells[id].first, e2d::DemoServer::kBlockWidth) << id << " left its block at tick " << tick;
        }
        std::set<std::pair<int, int>> held;
        for (const auto& [id, cell] : cells)
            EXPECT_TRUE(held.insert(cell).second)
                << id << " on " << cell.first << "," << cell.second << " at tick " << tick;
    }
}

struct EntryThing {
    std::string id;
    int type, x, y;
};

// The things of the map entry (103) and of the frames that go on with it
// (118): a count, then each thing: id, type, x, y, name, hp, max hp. Checks
// that every frame is within the client's bound and read to its end.
std::vector<EntryThing> entryThings(const std::vector<Bytes>& frames)
{
    std::vector<EntryThing> out;
    for (const Bytes& f : frames) {
        const uint16_t id = serverId(f);
        if (id != 103 && id != 118)
            continue;
        const size_t length = f[0] | (f[1] << 8) | (f[2] << 16) | (f[3] << 24);
        EXPECT_EQ(length + 4, f.size());
        EXPECT_LE(length, e2d::DemoServer::kClientMaxFrameLength);
        size_t at = 14;
        auto text = [&] {
            std::string t;
            while (at < f.size() && f[at] != 0)
                t += static_cast<char>(f[at++]);
            ++at;
            return t;
        };
        auto u16 = [&] {
            const int v = at + 1 < f.size() ? f[at] | (f[at + 1] << 8) : -1;
            at += 2;
            return v;
        };
        if (id == 103) {
            for (int i = 0; i < 4; ++i)
                text();
            u16();
            u16();
        }
        const int count = u16();
        EXPECT_GT(count, 0) << "a frame of no things";
        for (int i = 0; i < count; ++i) {
            EntryThing t;
            t.id = text();
            t.type = u16();
            t.x = u16();
            t.y = u16();
            text();
            u16();
            u16();
            out.push_back(t);
        }
        EXPECT_EQ(at, f.size()) << "frame " << id << " read to its end";
    }
    return out;
}

// The map entry lists what one client frame holds; the rest follows in
// frames of 118, every thing once, none on rock nor on the player's cell.
TEST(DemoServerTest, MapEntryOfManyMonstersIsSplitWithinTheClientsFrameBound)
{
    struct Case {
        int monsters;
        size_t frames; // 102, 103 and the 118s
    } cases[] = {{1, 2}, {1000, 2}, {2000, 3}, {e2d::DemoServer::kMaxMonsters, 3}};
    const auto& rows = e2d::DemoServer::mapRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.monsters) + " monsters");
        e2d::DemoServer server(c.monsters);
        std::string why;
        const auto answers = server.onFrame(make(3, 101, kLogin), &why);
        ASSERT_EQ(answers.size(), c.frames);
        EXPECT_EQ(serverId(answers[1]), 103);
        for (size_t i = 2; i < answers.size(); ++i)
            EXPECT_EQ(serverId(answers[i]), 118);
        const auto things = entryThings(answers);
        ASSERT_EQ(things.size(), static_cast<size_t>(c.monsters) + 1);
        EXPECT_EQ(things[0].id, "pet1");
        for (int i = 1; i <= c.monsters; ++i) {
            const EntryThing& t = things[static_cast<size_t>(i)];
            ASSERT_EQ(t.id, "mon" + std::to_string(i));
            EXPECT_EQ(t.type, 502);
            EXPECT_EQ(rows[static_cast<size_t>(t.y)][static_cast<size_t>(t.x)], '.') << t.id;
            EXPECT_FALSE(t.x == 10 && t.y == 6) << t.id << " on the player's cell";
            EXPECT_FALSE(t.x == 9 && t.y == 6) << t.id << " on the pet's cell";
        }
    }
}

// Every monster stands on a walkable cell of its own, off the player's and
// its pet's: a small crowd in the rows of the start's block as ever, the
// largest one around the view first and the rest further out; counts past
// the largest are cut to it.
TEST(DemoServerTest, EveryMonsterHasACellOfItsOwn)
{
    const auto& rows = e2d::DemoServer::mapRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(e2d::DemoServer::kMapHeight));
    for (const std::string& row : rows)
        ASSERT_EQ(row.size(), static_cast<size_t>(e2d::DemoServer::kMapWidth));
    const int kMax = e2d::DemoServer::kMaxMonsters;
    for (int monsters : {8, 40, 1000, kMax, kMax + 1, 1 << 30}) {
        SCOPED_TRACE(std::to_string(monsters) + " monsters");
        e2d::DemoServer server(monsters);
        std::string why;
        const auto things = entryThings(server.onFrame(make(3, 101, kLogin), &why));
        ASSERT_EQ(things.size(), static_cast<size_t>(std::min(monsters, kMax)) + 1);
        std::set<std::pair<int, int>> held = {{10, 6}, {9, 6}}; // the player's and the pet's
        for (size_t i = 1; i < things.size(); ++i) {
            const EntryThing& t = things[i];
            ASSERT_LT(t.y, e2d::DemoServer::kMapHeight) << t.id;
            ASSERT_LT(t.x, e2d::DemoServer::kMapWidth) << t.id;
            EXPECT_EQ(rows[static_cast<size_t>(t.y)][static_cast<size_t>(t.x)], '.') << t.id;
            EXPECT_TRUE(held.insert({t.x, t.y}).second) << t.id << " on a held cell " << t.x << "," << t.y;
            if (monsters <= 40) {
                EXPECT_TRUE(t.y == 1 || t.y == 6 || t.y == 12) << t.id << " off the rows it patrols";
                EXPECT_LT(t.x, e2d::DemoServer::kBlockWidth) << t.id << " outside the start's block";
            }
        }
        if (monsters < kMax)
            continue;
        // The view around the start (ten cells across, nine down) is full.
        for (int y = 2; y <= 10; ++y)
            for (int x = 5; x <= 15; ++x)
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.') {
                    EXPECT_EQ(held.count({x, y}), 1u) << "no monster on " << x << "," << y;
                }
    }
}

// The demo's map file, drawn by tools/demo-res, has the cells the server
// walks: the same size, rock where the server has rock.
TEST(DemoServerTest, TheDrawnMapHasTheServersCells)
{
    std::ifstream in(std::string(E2D_DEMO_RES_DIR) + "/map/demo.mapo", std::ios::binary);
    ASSERT_TRUE(in) << "no map file in " << E2D_DEMO_RES_DIR;
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Header: version, pixel size, tile size, cell counts (16 bits each),
    // a byte, the length of the runs in 16-bit words; then the runs: a cell
    // value (16 bits) and a count (8 bits).
    ASSERT_GE(file.size(), 19u);
    auto u16 = [&](size_t at) { return file[at] | (file[at + 1] << 8); };
    const int width = u16(10), height = u16(12);
    EXPECT_EQ(width, e2d::DemoServer::kMapWidth);
    EXPECT_EQ(height, e2d::DemoServer::kMapHeight);
    EXPECT_EQ(u16(2), width * 50);
    EXPECT_EQ(u16(4), height * 34);
    const size_t runs = (file[15] | (file[16] << 8) | (file[17] << 16) | (size_t(file[18]) << 24)) / 2;
    ASSERT_GE(file.size(), 19 + runs * 3);
    std::string cells;
    for (size_t r = 0; r < runs && cells.size() <= size_t(width) * height; ++r)
        cells.append(file[19 + r * 3 + 2], u16(19 + r * 3) ? '#' : '.');
    std::string expected;
    for (const std::string& row : e2d::DemoServer::mapRows())
        expected += row;
    EXPECT_EQ(cells, expected);
}

TEST(DemoServerTest, ClientFrameCorpusKeepsTheBounds)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_TEST_SOURCE_DIR) / "fuzz/corpus/demo_client_frames";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runDemoClientFramesInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 5);
}

} // namespace
