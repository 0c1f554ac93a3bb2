#pragma once
// The demo game server's rules, apart from sockets: what it answers to each
// client frame and what the world sends on each tick. Frames out are whole
// server frames (14-byte header, then the body); the caller writes them.

#include "ClientFrameReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

// Message ids of the demo beside the natively handled moves.
enum DemoMessage : uint16_t {
    kLoginRequest = 101,   // client: the login request of the schema (protobuf body)
    kLoginAnswer = 102,    // server: the login answer of the schema (protobuf body)
    kEnterMap = 103,       // server: map, main player and the first entities in view
    kSkillCast = 105,      // client: target id
    kEnterView = 118,      // server: more entities in view (after the map entry)
    kLeaveView = 119,      // server: an entity left the view
    kMoveAnswer = 120,     // server: the player's accepted cell and move count
    kSkillHit = 121,       // server: target id, damage, blood left
    kEntityMove = 184,     // both ways: an entity's walk (monsters: a path)
    kPlayerStop = 186,     // client: the player stopped
    kForcedPosition = 185, // server: an entity placed on a cell
    kMonsterReset = 217,   // server: a monster's state reset
    kFollowerMove = 218,   // server: a follower's move
};

class DemoServer {
public:
    // The longest frame the client takes (the length field's value: the
    // bytes after the 4-byte length); the entities of a map entry that do
    // not fit in its frame follow in frames of kEnterView.
    static constexpr size_t kClientMaxFrameLength = 36860;
    // The most monsters one map holds, each on a cell of its own: the
    // client's frame time grows with them, and the demo is meant to run at
    // 60 frames a second.
    static constexpr int kMaxMonsters = 2000;

    // The demo map: a block of kBlockWidth x kBlockHeight cells repeated
    // kBlocksAcross times across and kBlocksDown times down, so that the
    // largest crowd has a cell for each monster (no two living things stand
    // on one cell).
    static constexpr int kBlockWidth = 20;
    static constexpr int kBlockHeight = 14;
    static constexpr int kBlocksAcross = 4;
    static constexpr int kBlocksDown = 3;
    static constexpr int kMapWidth = kBlockWidth * kBlocksAcross;
    static constexpr int kMapHeight = kBlockHeight * kBlocksDown;

    // Cells of the demo map, row by row from the top; '#' is rock. The
    // resource generator (tools/demo-res) draws the same cells.
    static const std::vector<std::string>& mapRows();

    // Places min(monsterCount, kMaxMonsters) monsters, each on a walkable
    // cell of its own, none on the player's or its pet's.
    explicit DemoServer(int monsterCount);

    // Answers to one client frame (empty when there is none); a refusal
    // fills why.
    std::vector<std::vector<uint8_t>> onFrame(const ClientFrame& frame, std::string* why);
    // What the world sends on one tick (nothing before the login).
    std::vector<std::vector<uint8_t>> onTick();

    bool loggedIn() const { return _loggedIn; }
    int playerMoves() const { return _playerMoves; }

    // A server frame: length, a zero field, the id, zero fields, the body.
    static std::vector<uint8_t> frame(uint16_t id, const std::vector<uint8_t>& body);

private:
    struct Monster {
        std::string id;
        std::string name;
        int x = 0, y = 0, dx = 1;
        int hp = 100, maxHp = 100;
        bool alive = true;
    };

    // The map entry, then as many kEnterView frames as the rest takes.
    std::vector<std::vector<uint8_t>> enterMap() const;
    bool walkable(int x, int y) const;
    // Walkable and held by no living thing.
    bool freeFor(int x, int y) const;
    // Living monsters on a cell.
    int& held(int x, int y);
    // The next cell of the crowd's order (see the constructor) that is free,
    // from *next on; false when none is left.
    bool nextCrowdCell(const std::vector<int>& order, size_t* next, int* x, int* y) const;

    std::vector<Monster> _monsters;
    std::vector<int> _held; // row by row
    bool _loggedIn = false;
    int _playerMoves = 0;
    int _playerX = 0, _playerY = 0;
    int _petX = 0, _petY = 0;
    uint32_t _tick = 0;
};

} // namespace e2d
