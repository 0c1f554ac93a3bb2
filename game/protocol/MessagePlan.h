#pragma once
// A message type compiled once from its descriptor into what reading and
// writing its wire format needs: per field the wire type, the value kind, the
// label, the nested plan and the default. Walking bytes or script tables by a
// plan costs no reflection call and no name lookup through the pool.

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

enum class WireType : uint8_t {
    kVarint = 0,
    kFixed64 = 1,
    kLengthDelimited = 2,
    kStartGroup = 3,
    kEndGroup = 4,
    kFixed32 = 5,
};

// The field's type as the wire and the script table see it.
enum class FieldKind : uint8_t {
    kInt32,
    kInt64,
    kUInt32,
    kUInt64,
    kSInt32,
    kSInt64,
    kBool,
    kEnum, // varint
    kFixed32,
    kSFixed32,
    kFloat, // 4 bytes
    kFixed64,
    kSFixed64,
    kDouble, // 8 bytes
    kString,
    kBytes,
    kMessage,
    kGroup,
};

struct EnumPlan {
    const google::protobuf::EnumDescriptor* type = nullptr;
    std::vector<int32_t> numbers; // sorted, without repeats

    bool contains(int32_t number) const { return std::binary_search(numbers.begin(), numbers.end(), number); }
};

struct MessagePlan;

struct FieldPlan {
    // How the explicit default of a singular field is handed to scripts.
    enum class DefaultShape : uint8_t { kNone, kNumber, kBool, kText };

    const google::protobuf::FieldDescriptor* descriptor = nullptr;
    const MessagePlan* message = nullptr; // kMessage and kGroup
    const EnumPlan* enumValues = nullptr; // kEnum
    uint32_t number = 0;
    // Unique among every field of one codec, so that a binding can keep
    // per-field data (the script string of its name) in a flat array.
    uint32_t id = 0;
    FieldKind kind = FieldKind::kInt32;
    WireType wireType = WireType::kVarint;
    bool repeated = false;
    bool packable = false;  // repeated scalar: accepts a packed run on input
    bool packed = false;    // written as one packed run
    bool presence = true;   // false: a zero value means "unset" (proto3 scalars)
    bool closedEnum = true; // values outside the enum are dropped on input
    bool checkUtf8 = false; // proto3 strings must be UTF-8
    int16_t oneof = -1;     // index of its oneof in the message, -1 when none

    DefaultShape defaultShape = DefaultShape::kNone;
    bool defaultBool = false;
    // Elements of the last array read for this field, to size the next one.
    mutable uint32_t arrayHint = 0;
    double defaultNumber = 0;
    const std::string* defaultText = nullptr; // held by the codec or the descriptor
};

struct MessagePlan {
    const google::protobuf::Descriptor* type = nullptr;
    uint32_t id = 0;
    std::vector<FieldPlan> fields;   // ascending field number: the order they are written in
    std::vector<int16_t> byNumber;   // field number -> index in fields, -1 when none; empty when sparse
    std::vector<uint16_t> defaulted; // indices of singular fields with an explicit default
    int oneofCount = 0;
    // A few singular scalar fields and nothing else (a point, a pair): such
    // records can be read many at a time.
    bool smallRecord = false;

    const FieldPlan* find(uint32_t number) const
    {
        if (!byNumber.empty()) {
            if (number >= byNumber.size() || byNumber[number] < 0)
                return nullptr;
            return &fields[static_cast<size_t>(byNumber[number])];
        }
        auto it = std::lower_bound(fields.begin(), fields.end(), number,
                                   [](const FieldPlan& f, uint32_t n) { return f.number < n; });
        return it != fields.end() && it->number == number ? &*it : nullptr;
    }
};

} // namespace e2d
