/*
 * Gives codec tests a Lua state to run chunks in and the serialized descriptor sets those chunks
 * register. Bytes enter and leave the state through globals, with their length, so bodies holding
 * zero bytes survive. The sets are either read from the build's output, parsed from descriptor
 * text or assembled field by field. All of them are returned as serialized FileDescriptorSet
 * bytes.
 */
#include "LuaCodecHost.h"

#include "bindings/LuaProtobufCodec.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <lua.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace e2d;

LuaCodecHost::LuaCodecHost() : _lua(luaL_newstate())
{
    // Throwing here means the destructor does not run, so lua_close is not called with a null
    // state.
    if (_lua == nullptr)
        throw std::runtime_error("luaL_newstate failed");
    // The standard libraries come first: test chunks need require to reach the codec and assert to
    // report a failed registration.
    luaL_openlibs(_lua);
    registerLuaProtobufCodec(_lua);
}

LuaCodecHost::~LuaCodecHost()
{
    // Closing the state frees every Lua value in it, so pointers taken from state() must not be
    // used after the host is gone.
    lua_close(_lua);
}

std::string LuaCodecHost::run(const std::string& chunk)
{
    // The chunk is called only if it compiled. Either failure leaves one error value on the stack,
    // while success leaves nothing because no results are asked for. The "=" makes messages name
    // the chunk plainly as "test".
    if (luaL_loadbuffer(_lua, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall(_lua, 0, 0, 0) != 0) {
        // An error value can be a table or nil, for which lua_tostring gives null. The text is
        // copied before the pop, since Lua may free the string once it leaves the stack.
        std::string error = lua_tostring(_lua, -1) ? lua_tostring(_lua, -1) : "(non-string error)";
        lua_pop(_lua, 1);
        return error;
    }
    return {};
}

void LuaCodecHost::setString(const char* global, const std::string& bytes)
{
    // The explicit length keeps zero bytes, which serialized messages often contain; lua_setglobal
    // then pops the value.
    lua_pushlstring(_lua, bytes.data(), bytes.size());
    lua_setglobal(_lua, global);
}

std::string LuaCodecHost::getString(const char* global)
{
    lua_getglobal(_lua, global);
    size_t length = 0;
    // A global that is missing or cannot be read as a string gives null and so an empty result,
    // the same as an empty string. A number is converted, but only in its stack copy.
    const char* s = lua_tolstring(_lua, -1, &length);
    std::string out = s ? std::string(s, length) : std::string();
    lua_pop(_lua, 1);
    return out;
}

std::string readGameDescriptorSet()
{
    // The path is a macro given at build time, and binary mode keeps the bytes unchanged. If the
    // file cannot be opened the result is an empty string, not an exception.
    std::ifstream in(E2D_PROTOCOL_DESCRIPTOR_SET, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string makeAllKindsDescriptorSet()
{
    // No syntax is named, so this is proto2: singular fields know whether they were set and may
    // have defaults. "Node" contains itself for nesting tests, BLUE is negative to exercise sign
    // extension, and fields from 16 on need tags of two bytes.
    static const char* const kFile = R"pb(
    name: "all_kinds.proto" package: "t"
    enum_type { name: "Colour" value { name: "RED" number: 0 } value { name: "GREEN" number: 1 }
                value { name: "BLUE" number: -3 } }
    message_type {
      name: "Inner"
      field { name: "a" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
      field { name: "s" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    }
    message_type {
      name: "Node"
      field { name: "child" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".t.Node" }
    }
    message_type {
      name: "AllKinds"
      field { name: "i32" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
      field { name: "i64" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
      field { name: "u32" number: 3 label: LABEL_OPTIONAL type: TYPE_UINT32 }
      field { name: "u64" number: 4 label: LABEL_OPTIONAL type: TYPE_UINT64 }
      field { name: "s32" number: 5 label: LABEL_OPTIONAL type: TYPE_SINT32 }
      field { name: "s64" number: 6 label: LABEL_OPTIONAL type: TYPE_SINT64 }
      field { name: "f32" number: 7 label: LABEL_OPTIONAL type: TYPE_FIXED32 }
      field { name: "f64" number: 8 label: LABEL_OPTIONAL type: TYPE_FIXED64 }
      field { name: "sf32" number: 9 label: LABEL_OPTIONAL type: TYPE_SFIXED32 }
      field { name: "sf64" number: 10 label: LABEL_OPTIONAL type: TYPE_SFIXED64 }
      field { name: "fl" number: 11 label: LABEL_OPTIONAL type: TYPE_FLOAT }
      field { name: "db" number: 12 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
      field { name: "b" number: 13 label: LABEL_OPTIONAL type: TYPE_BOOL }
      field { name: "str" number: 14 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "raw" number: 15 label: LABEL_OPTIONAL type: TYPE_BYTES }
      field { name: "colour" number: 16 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".t.Colour" }
      field { name: "inner" number: 17 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".t.Inner" }
      field { name: "ints" number: 18 label: LABEL_REPEATED type: TYPE_INT32 }
      field { name: "packed" number: 19 label: LABEL_REPEATED type: TYPE_SINT64 options { packed: true } }
      field { name: "strs" number: 20 label: LABEL_REPEATED type: TYPE_STRING }
      field { name: "inners" number: 21 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".t.Inner" }
      field { name: "colours" number: 22 label: LABEL_REPEATED type: TYPE_ENUM type_name: ".t.Colour" }
      field { name: "bools" number: 23 label: LABEL_REPEATED type: TYPE_BOOL }
      field { name: "doubles" number: 24 label: LABEL_REPEATED type: TYPE_DOUBLE }
      field { name: "dflInt" number: 25 label: LABEL_OPTIONAL type: TYPE_INT32 default_value: "-7" }
      field { name: "dflStr" number: 26 label: LABEL_OPTIONAL type: TYPE_STRING default_value: "-1" }
      field { name: "dflColour" number: 27 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".t.Colour"
              default_value: "BLUE" }
      field { name: "dflBool" number: 28 label: LABEL_OPTIONAL type: TYPE_BOOL default_value: "true" }
    }
  )pb";
    google::protobuf::FileDescriptorSet set;
    // The text is parsed straight into the set's only file. Malformed text throws here, so a
    // typing slip does not reach a test as an odd schema.
    if (!google::protobuf::TextFormat::ParseFromString(kFile, set.add_file()))
        throw std::runtime_error("bad test descriptor text");
    return set.SerializeAsString();
}

std::string makeProto3DescriptorSet()
{
    // "Mood" leaves a gap between 0 and 3, so a body can carry numbers without a name. "kept" sits
    // in a oneof of its own, which is how proto3 records that an optional field was set.
    static const char* const kFile = R"pb(
    name: "open.proto" package: "p3" syntax: "proto3"
    enum_type { name: "Mood" value { name: "CALM" number: 0 } value { name: "ODD" number: 3 } }
    message_type {
      name: "Open"
      field { name: "n" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 json_name: "n" }
      field { name: "big" number: 2 label: LABEL_OPTIONAL type: TYPE_SINT64 json_name: "big" }
      field { name: "f" number: 3 label: LABEL_OPTIONAL type: TYPE_FLOAT json_name: "f" }
      field { name: "on" number: 4 label: LABEL_OPTIONAL type: TYPE_BOOL json_name: "on" }
      field { name: "text" number: 5 label: LABEL_OPTIONAL type: TYPE_STRING json_name: "text" }
      field { name: "mood" number: 6 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".p3.Mood" json_name: "mood" }
      field { name: "nums" number: 7 label: LABEL_REPEATED type: TYPE_UINT32 json_name: "nums" }
      field { name: "moods" number: 8 label: LABEL_REPEATED type: TYPE_ENUM type_name: ".p3.Mood" json_name: "moods" }
      field { name: "child" number: 9 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".p3.Open" json_name: "child" }
      field { name: "kept" number: 10 label: LABEL_OPTIONAL type: TYPE_INT32 proto3_optional: true oneof_index: 0 json_name: "kept" }
      oneof_decl { name: "_kept" }
    }
  )pb";
    google::protobuf::FileDescriptorSet set;
    if (!google::protobuf::TextFormat::ParseFromString(kFile, set.add_file()))
        throw std::runtime_error("bad test descriptor text");
    return set.SerializeAsString();
}

// With a width of 10 this gives f1 to f7, then names as 8, dflt as 9 and child as 10. The width
// must be at least 3, or the last three fields would get numbers below 1.
std::string makeWideDescriptorSet(int width)
{
    using google::protobuf::FieldDescriptorProto;
    google::protobuf::FileDescriptorSet set;
    google::protobuf::FileDescriptorProto* file = set.add_file();
    file->set_name("wide.proto");
    file->set_package("w");
    google::protobuf::DescriptorProto* wide = file->add_message_type();
    wide->set_name("Wide");
    // Returns the new field so that the caller can add a default or a type name; the pointer
    // belongs to the message.
    auto add = [&](const std::string& name, int number, FieldDescriptorProto::Type type,
                   FieldDescriptorProto::Label label) {
        FieldDescriptorProto* field = wide->add_field();
        field->set_name(name);
        field->set_number(number);
        field->set_type(type);
        field->set_label(label);
        return field;
    };
    for (int i = 1; i <= width - 3; ++i)
        add("f" + std::to_string(i), i, FieldDescriptorProto::TYPE_INT32, FieldDescriptorProto::LABEL_OPTIONAL);
    add("names", width - 2, FieldDescriptorProto::TYPE_STRING, FieldDescriptorProto::LABEL_REPEATED);
    add("dflt", width - 1, FieldDescriptorProto::TYPE_INT32, FieldDescriptorProto::LABEL_OPTIONAL)
        ->set_default_value("7");
    // The leading dot marks a full name, so the lookup does not depend on the scope it starts
    // from.
    add("child", width, FieldDescriptorProto::TYPE_MESSAGE, FieldDescriptorProto::LABEL_OPTIONAL)
        ->set_type_name(".w.Wide");
    return set.SerializeAsString();
}
