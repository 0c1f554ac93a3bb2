/*
 * Builds protobuf descriptors out of serialized descriptor sets and flattens each message type
 * into a MessagePlan. Registration feeds one file at a time to the pool, then compile() and
 * compileField() call each other down through nested and referenced types. The type map makes that
 * walk end: a type already in it is handed back as it stands, even half filled. Plans point at one
 * another and into the pool, so they are good only as long as the codec lives. Lookups afterwards
 * go from name to descriptor to plan and change nothing.
 */
#include "protocol/ProtobufCodec.h"

#include <google/protobuf/descriptor.pb.h>

#include <algorithm>

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;
using google::protobuf::FileDescriptorSet;
using google::protobuf::Message;

namespace e2d {

namespace protobuf_codec {
namespace {

// Keeps the first problem the pool reports about a file; the pool's own
// texts name the element and the reason.
class FirstErrorCollector : public DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const Message*, ErrorLocation,
                  const std::string& message) override
    {
        // Later reports are ignored. With an empty element its part is left out, giving "a.proto:
        // reason" instead of "a.proto: pkg.Msg: reason".
        if (first.empty())
            first = filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string first;
};

// Walking a body touches one field plan per field: one cache line each.
static_assert(sizeof(FieldPlan) <= 64, "FieldPlan outgrew a cache line");

// Records of at most this many scalar fields count as small.
constexpr size_t kSmallRecordFields = 8;

// Field numbers up to this get a direct index; beyond it a binary search.
constexpr uint32_t kDenseNumberLimit = 4096;
// 64-bit integers travel as numbers while a double holds them exactly.
constexpr int64_t kExactDoubleLimit = int64_t(1) << 53;

} // namespace
} // namespace protobuf_codec

ProtobufCodec::ProtobufCodec() = default;
ProtobufCodec::~ProtobufCodec() = default;

// `error` is written without a null check on each failing path, so callers must pass a string; on
// success it is left untouched.
bool ProtobufCodec::registerDescriptorSet(const void* data, size_t size, std::string* error)
{
    FileDescriptorSet set;
    // The size test comes first because ParseFromArray takes an int: a larger size would be cut by
    // the cast.
    if (size > static_cast<size_t>(INT32_MAX) || !set.ParseFromArray(data, static_cast<int>(size))) {
        *error = "descriptor set of " + std::to_string(size) + " bytes is not a valid FileDescriptorSet";
        return false;
    }
    if (set.file_size() == 0) {
        *error = "descriptor set holds no file";
        return false;
    }
    // Files are taken in the order of the set, since the pool can only link a file whose imports
    // it already holds.
    for (const FileDescriptorProto& file : set.file()) {
        protobuf_codec::FirstErrorCollector collector;
        const FileDescriptor* built = _pool.BuildFileCollectingErrors(file, &collector);
        if (built == nullptr) {
            *error = "descriptor set refused: " + (collector.first.empty() ? file.name() : collector.first);
            return false;
        }
        // Only top-level types are started here; compile() goes down to the nested ones. For a
        // file accepted a second time the types are already in the map, so no plan or field id is
        // made twice.
        for (int i = 0; i < built->message_type_count(); ++i)
            compile(built->message_type(i));
    }
    return true;
}

const MessagePlan* ProtobufCodec::findMessage(const char* name, size_t length) const
{
    // The pool stores full names without the leading dot, so ".msg.A" is looked up as "msg.A".
    // Just one dot is removed.
    if (length > 0 && name[0] == '.') {
        ++name;
        --length;
    }
    const Descriptor* type = _pool.FindMessageTypeByName(std::string(name, length));
    return type != nullptr ? plan(type) : nullptr;
}

const MessagePlan* ProtobufCodec::plan(const Descriptor* type) const
{
    auto it = _byType.find(type);
    return it != _byType.end() ? it->second : nullptr;
}

// Registered in the map before its fields are compiled, so that types that
// contain themselves (directly or through others) end the recursion.
MessagePlan* ProtobufCodec::compile(const Descriptor* type)
{
    auto found = _byType.find(type);
    if (found != _byType.end())
        return found->second;
    // Each plan is a heap object of its own, so this pointer survives the vector growing while the
    // recursion below adds more plans.
    _plans.push_back(std::make_unique<MessagePlan>());
    MessagePlan* plan = _plans.back().get();
    _byType.emplace(type, plan);
    plan->type = type;
    // Must be taken before any field is compiled: the recursion appends plans, and the id has to
    // stay this plan's index.
    plan->id = static_cast<uint32_t>(_plans.size() - 1);
    // This count includes the synthetic oneofs that proto3 makes for `optional` fields, so a
    // message with such a field never becomes a smallRecord below.
    plan->oneofCount = type->oneof_decl_count();

    std::vector<const FieldDescriptor*> fields;
    for (int i = 0; i < type->field_count(); ++i)
        fields.push_back(type->field(i));
    // Descriptors list fields in declaration order. MessagePlan::find's binary search and the
    // maximum taken from back() both need them by number.
    std::sort(fields.begin(), fields.end(),
              [](const FieldDescriptor* a, const FieldDescriptor* b) { return a->number() < b->number(); });
    // Sized once, before compiling: compileField() keeps writing through its pointer after
    // recursing, so this vector must not reallocate.
    plan->fields.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        compileField(fields[i], &plan->fields[i]);

    const uint32_t maxNumber = fields.empty() ? 0 : static_cast<uint32_t>(fields.back()->number());
    // Fields numbered 1, 2 and 5 give the table -1, 0, 1, -1, -1, 2. A highest number of 5000
    // leaves it empty and find() searches instead. The count limit keeps each index within
    // int16_t. A message without fields gets a single -1.
    if (maxNumber <= protobuf_codec::kDenseNumberLimit && fields.size() < 32768) {
        plan->byNumber.assign(maxNumber + 1, -1);
        for (size_t i = 0; i < fields.size(); ++i)
            plan->byNumber[plan->fields[i].number] = static_cast<int16_t>(i);
    }
    // Strings and bytes are allowed in a small record, and a message with no fields counts as one
    // too.
    plan->smallRecord = plan->oneofCount == 0 && plan->fields.size() <= protobuf_codec::kSmallRecordFields;
    for (const FieldPlan& f : plan->fields)
        if (f.repeated || f.kind == FieldKind::kMessage || f.kind == FieldKind::kGroup)
            plan->smallRecord = false;
    for (size_t i = 0; i < plan->fields.size(); ++i)
        if (plan->fields[i].defaultShape != FieldPlan::DefaultShape::kNone)
            plan->defaulted.push_back(static_cast<uint16_t>(i));

    // Reaches nested types that no field refers to; those already compiled through a field return
    // at once.
    for (int i = 0; i < type->nested_type_count(); ++i)
        compile(type->nested_type(i));
    return plan;
}

// Fills one plan in steps: flags, then kind and default by declared type, then the wire type from
// the kind, and last the nested plan.
void ProtobufCodec::compileField(const FieldDescriptor* f, FieldPlan* out)
{
    out->descriptor = f;
    out->number = static_cast<uint32_t>(f->number());
    // Ids follow the recursion, so those of one message need not be consecutive. If the first
    // field of A is a message B with one field, not compiled before, A's fields get 0 and 2 and
    // B's gets 1.
    out->id = _nextFieldId++;
    out->repeated = f->is_repeated();
    out->packable = f->is_packable();
    out->packed = f->is_packed();
    out->presence = f->has_presence();
    const bool proto3 = f->file()->syntax() == FileDescriptor::SYNTAX_PROTO3;
    out->closedEnum = !proto3;
    out->checkUtf8 = proto3 && f->type() == FieldDescriptor::TYPE_STRING;
    // A member of a oneof holds no default of its own: only the member that
    // was set means anything.
    const auto* oneof = f->real_containing_oneof();
    // The synthetic oneof of a proto3 `optional` field is not a real one, so such a field gets -1
    // here.
    out->oneof = oneof != nullptr ? static_cast<int16_t>(oneof->index()) : -1;

    using DS = FieldPlan::DefaultShape;
    // Only a default written in the schema counts. The default_value getters below also answer
    // without one, with zero or the first enum value, and this flag discards those answers.
    const bool keepsDefault = !out->repeated && f->has_default_value() && oneof == nullptr;
    auto numberDefault = [&](double value) {
        if (keepsDefault) {
            out->defaultShape = DS::kNumber;
            out->defaultNumber = value;
        }
    };
    // For 64-bit integers: 9007199254740992 (2^53) is still kept as a number, while
    // 9007199254740993 would round as a double and is kept as decimal text.
    auto wideDefault = [&](bool exact, double value, std::string text) {
        if (!keepsDefault)
            return;
        if (exact) {
            numberDefault(value);
        } else {
            out->defaultShape = DS::kText;
            _defaultTexts.push_back(std::move(text));
            out->defaultText = &_defaultTexts.back();
        }
    };

    switch (f->type()) {
    case FieldDescriptor::TYPE_INT32:
        out->kind = FieldKind::kInt32;
        numberDefault(f->default_value_int32());
        break;
    case FieldDescriptor::TYPE_SINT32:
        out->kind = FieldKind::kSInt32;
        numberDefault(f->default_value_int32());
        break;
    case FieldDescriptor::TYPE_UINT32:
        out->kind = FieldKind::kUInt32;
        numberDefault(f->default_value_uint32());
        break;
    case FieldDescriptor::TYPE_FIXED32:
        out->kind = FieldKind::kFixed32;
        numberDefault(f->default_value_uint32());
        break;
    case FieldDescriptor::TYPE_SFIXED32:
        out->kind = FieldKind::kSFixed32;
        numberDefault(f->default_value_int32());
        break;
    case FieldDescriptor::TYPE_INT64:
    case FieldDescriptor::TYPE_SINT64:
    case FieldDescriptor::TYPE_SFIXED64: {
        out->kind = f->type() == FieldDescriptor::TYPE_INT64    ? FieldKind::kInt64
                    : f->type() == FieldDescriptor::TYPE_SINT64 ? FieldKind::kSInt64
                                                                : FieldKind::kSFixed64;
        const int64_t v = f->default_value_int64();
        wideDefault(v >= -protobuf_codec::kExactDoubleLimit && v <= protobuf_codec::kExactDoubleLimit,
                    static_cast<double>(v), std::to_string(v));
        break;
    }
    case FieldDescriptor::TYPE_UINT64:
    case FieldDescriptor::TYPE_FIXED64: {
        out->kind = f->type() == FieldDescriptor::TYPE_UINT64 ? FieldKind::kUInt64 : FieldKind::kFixed64;
        const uint64_t v = f->default_value_uint64();
        // Unsigned, so only the upper limit needs testing.
        wideDefault(v <= static_cast<uint64_t>(protobuf_codec::kExactDoubleLimit), static_cast<double>(v),
                    std::to_string(v));
        break;
    }
    case FieldDescriptor::TYPE_FLOAT:
        out->kind = FieldKind::kFloat;
        // Widening keeps the float's exact value, so a default of 0.1 becomes about
        // 0.100000001490116.
        numberDefault(f->default_value_float());
        break;
    case FieldDescriptor::TYPE_DOUBLE:
        out->kind = FieldKind::kDouble;
        numberDefault(f->default_value_double());
        break;
    case FieldDescriptor::TYPE_BOOL:
        out->kind = FieldKind::kBool;
        if (keepsDefault) {
            out->defaultShape = DS::kBool;
            out->defaultBool = f->default_value_bool();
        }
        break;
    case FieldDescriptor::TYPE_ENUM:
        out->kind = FieldKind::kEnum;
        out->enumValues = enumPlan(f->enum_type());
        numberDefault(f->default_value_enum()->number());
        break;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
        out->kind = f->type() == FieldDescriptor::TYPE_STRING ? FieldKind::kString : FieldKind::kBytes;
        if (keepsDefault) {
            out->defaultShape = DS::kText;
            // Points at the string inside the descriptor, which the pool owns, so no copy goes
            // into _defaultTexts.
            out->defaultText = &f->default_value_string();
        }
        break;
    case FieldDescriptor::TYPE_MESSAGE:
        out->kind = FieldKind::kMessage;
        break;
    case FieldDescriptor::TYPE_GROUP:
        out->kind = FieldKind::kGroup;
        break;
    }
    // Derived from the kind alone; the integer, bool and enum kinds not listed fall to varint.
    switch (out->kind) {
    case FieldKind::kFixed32:
    case FieldKind::kSFixed32:
    case FieldKind::kFloat:
        out->wireType = WireType::kFixed32;
        break;
    case FieldKind::kFixed64:
    case FieldKind::kSFixed64:
    case FieldKind::kDouble:
        out->wireType = WireType::kFixed64;
        break;
    case FieldKind::kString:
    case FieldKind::kBytes:
    case FieldKind::kMessage:
        out->wireType = WireType::kLengthDelimited;
        break;
    case FieldKind::kGroup:
        out->wireType = WireType::kStartGroup;
        break;
    default:
        out->wireType = WireType::kVarint;
        break;
    }
    // For a type that contains itself this returns a plan still being filled. That is enough, as
    // only its address is stored.
    if (out->kind == FieldKind::kMessage || out->kind == FieldKind::kGroup)
        out->message = compile(f->message_type());
}

const EnumPlan* ProtobufCodec::enumPlan(const EnumDescriptor* type)
{
    // The first request creates an empty slot that is filled below; fields sharing an enum then
    // share one plan.
    std::unique_ptr<EnumPlan>& slot = _enums[type];
    if (!slot) {
        slot = std::make_unique<EnumPlan>();
        slot->type = type;
        for (int i = 0; i < type->value_count(); ++i)
            slot->numbers.push_back(type->value(i)->number());
        // EnumPlan::contains does a binary search, hence the order. Aliased values repeat a
        // number: 0, 1, 1, -1 ends as -1, 0, 1.
        std::sort(slot->numbers.begin(), slot->numbers.end());
        slot->numbers.erase(std::unique(slot->numbers.begin(), slot->numbers.end()), slot->numbers.end());
    }
    return slot.get();
}

} // namespace e2d
