#pragma once
// The dynamic half of the script codec: a descriptor pool filled from the
// descriptor sets that scripts hand over, and messages made by a dynamic
// factory over it. Bodies from the server are outside bytes: every parse is
// bounded and reports failure instead of trusting lengths.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

class ProtobufCodec {
 public:
  // Largest body decode accepts; the game's packets are far smaller.
  static constexpr size_t kMaxBodyBytes = 16u << 20;
  // Deepest nesting of messages decode and encode follow.
  static constexpr int kMaxDepth = 64;

  ProtobufCodec();
  ~ProtobufCodec();
  ProtobufCodec(const ProtobufCodec&) = delete;
  ProtobufCodec& operator=(const ProtobufCodec&) = delete;

  // Adds every file of a serialized FileDescriptorSet, dependencies first.
  // A file already present with the same content is accepted again. On
  // failure returns false with the reason in `error`; files of the set that
  // were added before the failing one stay.
  bool registerDescriptorSet(const void* data, size_t size, std::string* error);

  // Full name ("msg.LoginCheckReq", a leading '.' allowed); null if unknown.
  const google::protobuf::Descriptor* findMessage(const char* name, size_t length) const;

  // A cleared message of the type, owned by the codec and reused by the next
  // call for the same type: valid until then.
  google::protobuf::Message* scratch(const google::protobuf::Descriptor* type);

  // Parses `size` bytes into scratch(type). Null with the reason in `error`
  // when the bytes are too long, truncated or corrupt.
  google::protobuf::Message* parse(const google::protobuf::Descriptor* type, const void* data, size_t size,
                                   std::string* error);

  // Writes the message; false only when it exceeds 2 GB.
  static bool serialize(const google::protobuf::Message& message, std::string* out);

 private:
  google::protobuf::DescriptorPool pool_;
  google::protobuf::DynamicMessageFactory factory_;
  std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<google::protobuf::Message>> scratch_;
};
