#pragma once
// A bare script state with "protobuf.c" preloaded, for running test chunks.

#include <string>

struct lua_State;

class LuaCodecHost {
public:
    LuaCodecHost();
    ~LuaCodecHost();
    LuaCodecHost(const LuaCodecHost&) = delete;
    LuaCodecHost& operator=(const LuaCodecHost&) = delete;

    // Runs a chunk; returns the error text, empty on success.
    std::string run(const std::string& chunk);
    void setString(const char* global, const std::string& bytes);
    std::string getString(const char* global);

    lua_State* state() const { return _lua; }

private:
    lua_State* _lua;
};

// The game schema's descriptor set as the build wrote it.
std::string readGameDescriptorSet();
// A descriptor set with one message of every field kind ("t.AllKinds").
std::string makeAllKindsDescriptorSet();
// A proto3 file ("p3.Open"): fields without presence, packed arrays, an
// open enum, a proto3 optional field.
std::string makeProto3DescriptorSet();
// "w.Wide": `width` fields in all: int32 "f1" .. "f<width - 3>", a repeated
// string "names", an int32 "dflt" with the default 7 and the message's own
// type as "child", numbered in that order from 1.
std::string makeWideDescriptorSet(int width);
