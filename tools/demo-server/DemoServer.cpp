#include "DemoServer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace e2d {

namespace {

constexpr int kPlayerStartX = 10;
constexpr int kPlayerStartY = 6;
constexpr int kMonsterType = 502;
constexpr int kPetType = 500;
constexpr int kSkillDamage = 40;

void put8(std::vector<uint8_t>& out, int v)
{
    out.push_back(static_cast<uint8_t>(v));
}

void put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void putText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void putVarint(std::vector<uint8_t>& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Reads a zero-ended text; false when the body ends first.
bool readText(const std::vector<uint8_t>& body, size_t& at, std::string& out)
{
    for (size_t i = at; i < body.size(); ++i)
        if (body[i] == 0) {
            out.assign(body.begin() + static_cast<std::ptrdiff_t>(at), body.begin() + static_cast<std::ptrdiff_t>(i));
            at = i + 1;
            return true;
        }
    return false;
}

// The account name (field 2) of a login request, or false when the
// protobuf body is malformed or lacks it.
bool loginAccount(const std::vector<uint8_t>& body, std::string& account)
{
    size_t at = 0;
    auto varint = [&](uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64 && at < body.size(); shift += 7) {
            const uint8_t b = body[at++];
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    bool found = false;
    while (at < body.size()) {
        uint64_t key = 0, v = 0;
        if (!varint(key))
            return false;
        switch (key & 7) {
        case 0:
            if (!varint(v))
                return false;
            break;
        case 2:
            if (!varint(v) || v > body.size() - at)
                return false;
            if ((key >> 3) == 2) {
                account.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                               body.begin() + static_cast<std::ptrdiff_t>(at + v));
                found = true;
            }
            at += static_cast<size_t>(v);
            break;
        default:
            return false;
        }
    }
    return found && !account.empty();
}

} // namespace

const std::vector<std::string>& DemoServer::mapRows()
{
    static const std::vector<std::string> rows = [] {
        static const char* const block[kBlockHeight] = {
            "....................", "....................", "..##............##..", "..##....####....##..",
            "..........#.........", "..........#.........", "....................", "....#...........#...",
            "....#....###....#...", "....#...........#...", "....................", "..##............##..",
            "..##............##..", "....................",
        };
        std::vector<std::string> out;
        out.reserve(kMapHeight);
        for (int down = 0; down < kBlocksDown; ++down)
            for (const char* row : block) {
                std::string line;
                for (int across = 0; across < kBlocksAcross; ++across)
                    line += row;
                out.push_back(line);
            }
        return out;
    }();
    return rows;
}

bool DemoServer::walkable(int x, int y) const
{
    return y >= 0 && y < kMapHeight && x >= 0 && x < kMapWidth &&
           mapRows()[static_cast<size_t>(y)][static_cast<size_t>(x)] != '#';
}

int& DemoServer::held(int x, int y)
{
    return _held[static_cast<size_t>(y) * kMapWidth + static_cast<size_t>(x)];
}

bool DemoServer::freeFor(int x, int y) const
{
    return walkable(x, y) && !(x == _playerX && y == _playerY) && !(x == _petX && y == _petY) &&
           _held[static_cast<size_t>(y) * kMapWidth + static_cast<size_t>(x)] == 0;
}

bool DemoServer::nextCrowdCell(const std::vector<int>& order, size_t* next, int* x, int* y) const
{
    for (; *next < order.size(); ++*next) {
        const int cx = order[*next] % kMapWidth, cy = order[*next] / kMapWidth;
        if (freeFor(cx, cy)) {
            *x = cx;
            *y = cy;
            return true;
        }
    }
    return false;
}

DemoServer::DemoServer(int monsterCount)
    : _held(static_cast<size_t>(kMapWidth) * kMapHeight, 0), _playerX(kPlayerStartX), _playerY(kPlayerStartY),
      _petX(kPlayerStartX - 1), _petY(kPlayerStartY)
{
    // The first monsters patrol free rows of the block the player starts
    // in, spread along them: rows apart from each other (the names and bars
    // over the heads of one row stay clear of the row above) and from the
    // two rows below the path's end (a thing there would stand in front of
    // the player).
    static const int lanes[] = {1, 12, 6};
    // Once a monster's row is full, it takes the free cell nearest to the
    // player's start (in rings of cells around it, each about the shape of
    // the view), so that a crowd fills the view first and the cells around
    // it, the rest further out.
    std::vector<int> crowdOrder;
    crowdOrder.reserve(static_cast<size_t>(kMapWidth) * kMapHeight);
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
            if (walkable(x, y))
                crowdOrder.push_back(y * kMapWidth + x);
    auto ring = [](int cell) {
        return std::max(std::abs(cell % kMapWidth - kPlayerStartX), std::abs(cell / kMapWidth - kPlayerStartY));
    };
    std::stable_sort(crowdOrder.begin(), crowdOrder.end(), [&](int a, int b) { return ring(a) < ring(b); });
    size_t crowdNext = 0;

    const int count = std::clamp(monsterCount, 0, kMaxMonsters);
    _monsters.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Monster m;
        m.id = "mon" + std::to_string(i + 1);
        m.name = "SLIME " + std::to_string(i + 1);
        m.y = lanes[i % 3];
        m.x = 1 + (3 + 5 * i) % (kBlockWidth - 2);
        m.dx = i % 2 ? -1 : 1;
        // Not on rock nor on a cell already held: the next free one along
        // the row of the block.
        int tries = 0;
        for (; tries < kBlockWidth && !freeFor(m.x, m.y); ++tries)
            m.x = (m.x + 1) % kBlockWidth;
        if (tries == kBlockWidth && !nextCrowdCell(crowdOrder, &crowdNext, &m.x, &m.y))
            break; // every walkable cell is held (more monsters than the map has room for)
        ++held(m.x, m.y);
        _monsters.push_back(m);
    }
}

std::vector<uint8_t> DemoServer::frame(uint16_t id, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    out.reserve(14 + body.size());
    put16(out, static_cast<int>(10 + body.size()));
    put16(out, static_cast<int>((10 + body.size()) >> 16));
    put16(out, 0);
    put16(out, id);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::vector<uint8_t>> DemoServer::enterMap() const
{
    // Each living thing: id, type, cell, name, blood, most blood.
    std::vector<std::vector<uint8_t>> things;
    auto addThing = [&](const std::string& id, int type, int x, int y, const std::string& name, int hp, int maxHp) {
        std::vector<uint8_t> t;
        putText(t, id);
        put16(t, type);
        put16(t, x);
        put16(t, y);
        putText(t, name);
        put16(t, hp);
        put16(t, maxHp);
        things.push_back(std::move(t));
    };
    addThing("pet1", kPetType, _petX, _petY, "PUP", 1, 1);
    for (const Monster& m : _monsters)
        if (m.alive)
            addThing(m.id, kMonsterType, m.x, m.y, m.name, m.hp, m.maxHp);

    // The body goes on with a count and as many things as the client's
    // frame bound leaves room for.
    size_t next = 0;
    auto fill = [&](std::vector<uint8_t> body) {
        const size_t room = kClientMaxFrameLength - 10 - body.size() - 2;
        size_t used = 0, count = 0;
        while (next + count < things.size() && count < 0xFFFF && used + things[next + count].size() <= room)
            used += things[next + count++].size();
        put16(body, static_cast<int>(count));
        for (size_t i = next; i < next + count; ++i)
            body.insert(body.end(), things[i].begin(), things[i].end());
        next += count;
        return body;
    };
    std::vector<uint8_t> head;
    putText(head, "1001");
    putText(head, "MEADOW");
    putText(head, "demo");
    putText(head, "hero");
    put16(head, _playerX);
    put16(head, _playerY);
    std::vector<std::vector<uint8_t>> out;
    out.push_back(frame(kEnterMap, fill(std::move(head))));
    while (next < things.size())
        out.push_back(frame(kEnterView, fill({})));
    return out;
}

std::vector<std::vector<uint8_t>> DemoServer::onFrame(const ClientFrame& frame, std::string* why)
{
    std::vector<std::vector<uint8_t>> out;
    auto refuse = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return out;
    };
    if (frame.id == kLoginRequest) {
        std::string account;
        if (frame.type != 3 || !loginAccount(frame.body, account))
            return refuse("login request without an account");
        _loggedIn = true;
        // The login answer: openServerTime (1) and serverCurTime (2).
        std::vector<uint8_t> answer;
        put8(answer, 1 << 3);
        putVarint(answer, 1700000000);
        put8(answer, 2 << 3);
        putVarint(answer, 1700000001);
        out.push_back(DemoServer::frame(kLoginAnswer, answer));
        for (auto& f : enterMap())
            out.push_back(std::move(f));
        return out;
    }
    if (!_loggedIn)
        return refuse("message " + std::to_string(frame.id) + " before the login");
    if (frame.id == kEntityMove || frame.id == kPlayerStop) {
        size_t at = 0;
        std::string mapId;
        if (!readText(frame.body, at, mapId) || frame.body.size() - at != 6)
            return refuse("move body of " + std::to_string(frame.body.size()) + " bytes");
        const int x = static_cast<int16_t>(frame.body[at + 1] | (frame.body[at + 2] << 8));
        const int y = static_cast<int16_t>(frame.body[at + 3] | (frame.body[at + 4] << 8));
        if (!walkable(x, y))
            return refuse("move onto cell " + std::to_string(x) + "," + std::to_string(y));
        _playerX = x;
        _playerY = y;
        ++_playerMoves;
        std::vector<uint8_t> answer;
        put16(answer, x);
        put16(answer, y);
        put16(answer, _playerMoves);
        out.push_back(DemoServer::frame(kMoveAnswer, answer));
        return out;
    }
    if (frame.id == kSkillCast) {
        size_t at = 0;
        std::string target;
        if (!readText(frame.body, at, target) || at != frame.body.size())
            return refuse("skill body without a target");
        for (Monster& m : _monsters) {
            if (m.id != target || !m.alive)
                continue;
            m.hp = m.hp > kSkillDamage ? m.hp - kSkillDamage : 0;
            std::vector<uint8_t> hit;
            putText(hit, m.id);
            put16(hit, kSkillDamage);
            put16(hit, m.hp);
            out.push_back(DemoServer::frame(kSkillHit, hit));
            if (m.hp == 0) {
                m.alive = false;
                --held(m.x, m.y);
                std::vector<uint8_t> id;
                putText(id, m.id);
                out.push_back(DemoServer::frame(kMonsterReset, id));
                out.push_back(DemoServer::frame(kLeaveView, id));
            }
            return out;
        }
        return refuse("skill on unknown target '" + target + "'");
    }
    return refuse("unknown message " + std::to_string(frame.id));
}

std::vector<std::vector<uint8_t>> DemoServer::onTick()
{
    std::vector<std::vector<uint8_t>> out;
    if (!_loggedIn)
        return out;
    ++_tick;
    for (Monster& m : _monsters) {
        if (!m.alive)
            continue;
        // A monster turns at rock, at the cell of another living thing (so
        // that no two stand on one cell, nor walk through each other) and at
        // the edge of the block of the map it stands in (a patrol stays
        // where it was placed: the lanes by the view keep their monsters).
        auto canStep = [&](int dx) { return (m.x + dx) / kBlockWidth == m.x / kBlockWidth && freeFor(m.x + dx, m.y); };
        if (!canStep(m.dx))
            m.dx = -m.dx;
        if (!canStep(m.dx))
            continue;
        // A path of the cell it stands on and the next one.
        std::vector<uint8_t> b;
        putText(b, m.id);
        put8(b, 2);
        put16(b, m.x);
        put16(b, m.y);
        --held(m.x, m.y);
        m.x += m.dx;
        ++held(m.x, m.y);
        put16(b, m.x);
        put16(b, m.y);
        out.push_back(frame(kEntityMove, b));
    }
    // The pet keeps a cell beside the player.
    const int petX = _playerX > 0 && walkable(_playerX - 1, _playerY) ? _playerX - 1 : _playerX + 1;
    if (petX != _petX || _playerY != _petY) {
        _petX = petX;
        _petY = _playerY;
        std::vector<uint8_t> b;
        putText(b, "pet1");
        put8(b, 2);
        put16(b, _petX);
        put16(b, _petY);
        put8(b, 0);
        out.push_back(frame(kFollowerMove, b));
    }
    return out;
}

} // namespace e2d
