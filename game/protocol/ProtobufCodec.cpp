#include "protocol/ProtobufCodec.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;
using google::protobuf::FileDescriptorSet;
using google::protobuf::Message;

namespace protobuf_codec {
namespace {

// Keeps the first problem the pool reports about a file; the pool's own
// texts name the element and the reason.
class FirstErrorCollector : public DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const Message*, ErrorLocation,
                const std::string& message) override {
    if (first.empty())
      first = filename + ": " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string first;
};

} // namespace
} // namespace protobuf_codec

ProtobufCodec::ProtobufCodec() : factory_(&pool_) {}

ProtobufCodec::~ProtobufCodec() {
  // Messages must go before the factory that owns their prototypes.
  scratch_.clear();
}

bool ProtobufCodec::registerDescriptorSet(const void* data, size_t size, std::string* error) {
  FileDescriptorSet set;
  if (size > static_cast<size_t>(INT32_MAX) || !set.ParseFromArray(data, static_cast<int>(size))) {
    *error = "descriptor set of " + std::to_string(size) + " bytes is not a valid FileDescriptorSet";
    return false;
  }
  if (set.file_size() == 0) {
    *error = "descriptor set holds no file";
    return false;
  }
  for (const FileDescriptorProto& file : set.file()) {
    protobuf_codec::FirstErrorCollector collector;
    if (pool_.BuildFileCollectingErrors(file, &collector) == nullptr) {
      *error = "descriptor set refused: " + (collector.first.empty() ? file.name() : collector.first);
      return false;
    }
  }
  return true;
}

const Descriptor* ProtobufCodec::findMessage(const char* name, size_t length) const {
  if (length > 0 && name[0] == '.') {
    ++name;
    --length;
  }
  return pool_.FindMessageTypeByName(std::string(name, length));
}

Message* ProtobufCodec::scratch(const Descriptor* type) {
  std::unique_ptr<Message>& slot = scratch_[type];
  if (!slot)
    slot.reset(factory_.GetPrototype(type)->New());
  else
    slot->Clear();
  return slot.get();
}

Message* ProtobufCodec::parse(const Descriptor* type, const void* data, size_t size, std::string* error) {
  if (size > kMaxBodyBytes) {
    *error = "body of " + std::to_string(size) + " bytes exceeds the limit of " + std::to_string(kMaxBodyBytes);
    return nullptr;
  }
  Message* message = scratch(type);
  // The runtime writes a line for every string that is not UTF-8; the game's
  // strings need not be, and failures are reported by the caller.
  google::protobuf::LogSilencer quiet;
  google::protobuf::io::CodedInputStream input(static_cast<const uint8_t*>(data), static_cast<int>(size));
  input.SetRecursionLimit(kMaxDepth);
  if (!message->MergePartialFromCodedStream(&input) || !input.ConsumedEntireMessage()) {
    message->Clear();
    *error = "body of " + std::to_string(size) + " bytes is truncated or corrupt";
    return nullptr;
  }
  return message;
}

bool ProtobufCodec::serialize(const Message& message, std::string* out) {
  google::protobuf::LogSilencer quiet;
  return message.SerializePartialToString(out);
}
