#pragma once
// The schema half of the script codec: a descriptor pool filled from the
// descriptor sets that scripts hand over, each message type compiled into a
// MessagePlan as its file is added. Reading and writing bodies is done by
// walking those plans (see WireReader and WireWriter); bodies from the server
// are outside bytes, so every read is bounded by kMaxBodyBytes and kMaxDepth.

#include "protocol/MessagePlan.h"

#include <google/protobuf/descriptor.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class ProtobufCodec {
public:
    // Largest body decode accepts; the game's packets are far smaller.
    static constexpr size_t kMaxBodyBytes = 16u << 20;
    // Deepest nesting of messages (and groups) decode and encode follow.
    static constexpr int kMaxDepth = 64;

    ProtobufCodec();
    ~ProtobufCodec();
    ProtobufCodec(const ProtobufCodec&) = delete;
    ProtobufCodec& operator=(const ProtobufCodec&) = delete;

    // Adds every file of a serialized FileDescriptorSet, dependencies first,
    // and compiles the plans of their message types. A file already present
    // with the same content is accepted again. On failure returns false with
    // the reason in `error`; files of the set that were added before the
    // failing one stay.
    bool registerDescriptorSet(const void* data, size_t size, std::string* error);

    // Full name ("msg.LoginCheckReq", a leading '.' allowed); null if unknown.
    const MessagePlan* findMessage(const char* name, size_t length) const;
    const MessagePlan* plan(const google::protobuf::Descriptor* type) const;

    // Every plan compiled so far, in compile order (plan ids are indices).
    const std::vector<std::unique_ptr<MessagePlan>>& plans() const { return _plans; }
    // Field ids handed out so far: every FieldPlan::id is below this.
    uint32_t fieldIdCount() const { return _nextFieldId; }

private:
    MessagePlan* compile(const google::protobuf::Descriptor* type);
    void compileField(const google::protobuf::FieldDescriptor* f, FieldPlan* out);
    const EnumPlan* enumPlan(const google::protobuf::EnumDescriptor* type);

    google::protobuf::DescriptorPool _pool;
    std::vector<std::unique_ptr<MessagePlan>> _plans;
    std::unordered_map<const google::protobuf::Descriptor*, MessagePlan*> _byType;
    std::unordered_map<const google::protobuf::EnumDescriptor*, std::unique_ptr<EnumPlan>> _enums;
    std::deque<std::string> _defaultTexts; // a deque keeps them in place as it grows
    uint32_t _nextFieldId = 0;
};

} // namespace e2d
