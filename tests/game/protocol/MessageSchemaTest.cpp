// The compiled schema as the runtime's generated pool holds it: shape, counts
// and the wire behaviour that scripts and server rely on.
#include "protocol/message.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::MessageFactory;

namespace message_schema_test {
namespace {

// Looking the file up by name gives null if nothing registered it, so both the counts and the
// tests that call this assert on the result before using it. The descriptor belongs to the pool
// and must not be deleted.
const FileDescriptor* schemaFile()
{
    // The lookup goes to the pool filled by the static initialiser; the test
    // never adds the file itself.
    return DescriptorPool::generated_pool()->FindFileByName("message.proto");
}

// Totals gathered in one walk over the schema. The maps hold just the keys that were met, so
// comparing a whole map also catches a label or type that should not be there: the absence of
// "required" from the expected labels proves that no field uses it.
struct SchemaCounts {
    int messages = 0;
    int fields = 0;
    std::map<std::string, int> byLabel;
    std::map<std::string, int> byType;
    std::map<std::string, int> repeatedByType;
    std::map<std::string, int> explicitDefaults; // "<type> <value>"
    // A set, so a message with several singular sub-messages appears once; that is why 15 such
    // fields have ten owners.
    std::set<std::string> singularMessageOwners;
    int singularMessageFields = 0;
    std::vector<std::string> numberingGaps; // "Message.missingNumber"
};

// Text of a field's default for the tally key. A type outside the four cases, such as bool or
// enum, gives "?", which would show up as an unexpected key in the comparison. std::to_string
// prints floats with six decimals, hence the expected "-1.000000".
std::string defaultText(const FieldDescriptor* f)
{
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        return std::to_string(f->default_value_int32());
    case FieldDescriptor::CPPTYPE_INT64:
        return std::to_string(f->default_value_int64());
    case FieldDescriptor::CPPTYPE_FLOAT:
        return std::to_string(f->default_value_float());
    case FieldDescriptor::CPPTYPE_STRING:
        // The quotes keep an empty default visible in the key and set text apart from a number.
        return "\"" + f->default_value_string() + "\"";
    default:
        return "?";
    }
}

// Visits the top-level messages of the file; types nested inside a message would not be counted.
SchemaCounts countSchema(const FileDescriptor* file)
{
    SchemaCounts c;
    c.messages = file->message_type_count();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* m = file->message_type(i);
        // Next field number that would leave no gap. This relies on fields being declared in
        // ascending order, because field(j) follows the declaration order. With numbers 1 and 3,
        // the second field arrives while this is 2, so ".2" is recorded, the value rises to 3 and
        // then moves on to 4.
        int expected = 1;
        for (int j = 0; j < m->field_count(); ++j) {
            const FieldDescriptor* f = m->field(j);
            ++c.fields;
            c.byLabel[f->is_repeated() ? "repeated" : f->is_required() ? "required" : "optional"]++;
            c.byType[f->type_name()]++;
            if (f->is_repeated())
                c.repeatedByType[f->type_name()]++;
            // True just for a default written in the schema, even one equal to the type's own zero
            // value. That is how "int32 0" can be counted apart from the fields without a default.
            if (f->has_default_value())
                c.explicitDefaults[std::string(f->type_name()) + " " + defaultText(f)]++;
            if (!f->is_repeated() && f->type() == FieldDescriptor::TYPE_MESSAGE) {
                ++c.singularMessageFields;
                c.singularMessageOwners.insert(m->name());
            }
            while (expected < f->number())
                c.numberingGaps.push_back(m->name() + "." + std::to_string(expected++));
            ++expected;
        }
    }
    return c;
}

TEST(MessageSchema, IsInTheGeneratedPoolAtStartUp)
{
    const FileDescriptor* file = schemaFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "msg");
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    EXPECT_TRUE(file->options().java_multiple_files());
    EXPECT_EQ(file->message_type(0)->full_name(), "msg.StrIntFloatMsg");
    // With 443 messages, index 442 is the last, so the two names pin both ends of the declaration
    // order.
    EXPECT_EQ(file->message_type(442)->full_name(), "msg.ResultResp");

    // The generated factory hands out the generated default instances.
    const Descriptor* login = file->FindMessageTypeByName("LoginInitResp");
    ASSERT_NE(login, nullptr);
    // Compares addresses, not contents: reflection and generated code must share the same object.
    EXPECT_EQ(MessageFactory::generated_factory()->GetPrototype(login), &msg::LoginInitResp::default_instance());
}

// The totals check one another. 2299 optional and 449 repeated fields make 2748, as do the six
// type counts; 372, 49 and 28 make the 449 repeated ones; and 387 message fields less 372 repeated
// leave the 15 singular ones. A schema change therefore usually moves several numbers here
// together.
TEST(MessageSchema, CountsMatchTheTables)
{
    const FileDescriptor* file = schemaFile();
    ASSERT_NE(file, nullptr);
    SchemaCounts c = countSchema(file);
    EXPECT_EQ(c.messages, 443);
    EXPECT_EQ(c.fields, 2748);
    EXPECT_EQ(c.byLabel, (std::map<std::string, int>{{"optional", 2299}, {"repeated", 449}}));
    EXPECT_EQ(c.byType,
              (std::map<std::string, int>{
                  {"int32", 1406}, {"string", 779}, {"message", 387}, {"float", 108}, {"int64", 67}, {"enum", 1}}));
    EXPECT_EQ(c.repeatedByType, (std::map<std::string, int>{{"message", 372}, {"string", 49}, {"int32", 28}}));
    EXPECT_EQ(c.explicitDefaults,
              (std::map<std::string, int>{
                  {"int32 -1", 89}, {"int64 -1", 17}, {"string \"-1\"", 4}, {"float -1.000000", 1}, {"int32 0", 1}}));
    EXPECT_EQ(c.singularMessageFields, 15);
    EXPECT_EQ(
        c.singularMessageOwners,
        (std::set<std::string>{"JCTPlayer", "ShowPlayerInfo", "Auction", "ShowPlayer", "LoginInitResp", "EyePlayer",
                               "GetItemInfoResp", "OpenFriendChatPanalResp", "AddFriendResp", "ShowRankingResp"}));
    // The single skipped number in the schema; the unknown-field test below sends a value under
    // it.
    EXPECT_EQ(c.numberingGaps, std::vector<std::string>{"ShenMoFightReward.2"});

    const FieldDescriptor* count = file->FindMessageTypeByName("RebirthResp")->FindFieldByName("count");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->has_default_value());
    EXPECT_EQ(count->default_value_int32(), 0);

    ASSERT_EQ(file->enum_type_count(), 1);
    const auto* fightResult = file->enum_type(0);
    EXPECT_EQ(fightResult->full_name(), "msg.FightResult");
    ASSERT_EQ(fightResult->value_count(), 3);
    EXPECT_EQ(fightResult->value(0)->name(), "FAILURE");
    EXPECT_EQ(fightResult->value(1)->name(), "SUCCESS");
    EXPECT_EQ(fightResult->value(2)->name(), "EXCEPTION");
    EXPECT_EQ(fightResult->value(2)->number(), 2);
}

// Lookups by name are case-sensitive, so these fail as soon as a name is normalised to the usual
// style.
TEST(MessageSchema, NamesKeepTheirCase)
{
    const FileDescriptor* file = schemaFile();
    ASSERT_NE(file, nullptr);
    for (const char* name : {"updatePlayerAttr", "inviteTeamMsg"})
        EXPECT_NE(file->FindMessageTypeByName(name), nullptr) << name;
    EXPECT_NE(file->FindMessageTypeByName("LoginInitResp")->FindFieldByName("GemXiaomi"), nullptr);
    EXPECT_NE(file->FindMessageTypeByName("LoginCheckPreRes1")->FindFieldByName("DfvipExp"), nullptr);
}

// Reading an unset sub-message gives a reference to the default instance of its type rather than a
// new object. Three different owners must therefore return the same address.
TEST(MessageSchema, UnsetSubMessagesOfDefaultInstancesShareOneDefault)
{
    const msg::LookCloak* cloak = &msg::LookCloak::default_instance();
    EXPECT_EQ(&msg::JCTPlayer::default_instance().cloak(), cloak);
    EXPECT_EQ(&msg::ShowPlayer::default_instance().cloak(), cloak);
    EXPECT_EQ(&msg::EyePlayer::default_instance().cloak(), cloak);
}

// Reading a default does not mark the field as set, and proto2 writes set fields only, so a fresh
// message serialises to nothing although hp reads "-1".
TEST(MessageSchema, StringDefaultIsReadButNeverWritten)
{
    msg::BeautyBuilder b;
    EXPECT_FALSE(b.has_hp());
    EXPECT_EQ(b.hp(), "-1");
    EXPECT_FLOAT_EQ(b.attackspeed(), -1.0f);
    msg::IntStrMsg s;
    EXPECT_EQ(s.strvalue(), "");
    EXPECT_EQ(b.SerializeAsString(), "");
}

TEST(MessageSchema, RepeatedInt32ParsesPackedAndUnpackedAndWritesUnpacked)
{
    // SkillBuilder.list is field 2: three tagged values, then a packed run of
    // two, in one body.
    const std::string body("\x10\x01\x10\x02\x10\x7f"
                           "\x12\x02\x05\x06",
                           10);
    msg::SkillBuilder s;
    ASSERT_TRUE(s.ParseFromString(body));
    ASSERT_EQ(s.list_size(), 5);
    EXPECT_EQ(s.list(0), 1);
    EXPECT_EQ(s.list(2), 127);
    EXPECT_EQ(s.list(4), 6);
    // The parser accepts both forms but does not remember which one it met. The packed 5 and 6
    // come out as two more tag and value pairs, five pairs in 10 bytes, in the order they were
    // read.
    EXPECT_EQ(s.SerializeAsString(), std::string("\x10\x01\x10\x02\x10\x7f\x10\x05\x10\x06", 10));
}

// Values that do not fit the schema must neither fail the parse nor be lost: they stay in the
// unknown field set and the known field remains unset.
TEST(MessageSchema, UnknownNumbersAndEnumValuesLandInUnknownFields)
{
    struct Case {
        const char* what;
        std::string body;
        // Number the leftover is filed under. For a bad enum value or wire type it is the known
        // field's own number, 1.
        int unknownNumber;
    };
    // The lengths are given because a body may hold zero bytes, which would end a plain C string
    // early. A negative enum value is sign-extended to 64 bits and takes ten varint bytes, so with
    // its tag that body has 11.
    const Case cases[] = {
        {"enum value 5", std::string("\x08\x05", 2), 1},
        {"negative enum value", std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11), 1},
        {"undefined field number", std::string("\x50\x01", 2), 10},
        {"wrong wire type", std::string("\x0d\x01\x00\x00\x00", 5), 1},
    };
    for (const Case& c : cases) {
        msg::ResultResp r;
        ASSERT_TRUE(r.ParseFromString(c.body)) << c.what;
        EXPECT_FALSE(r.has_result()) << c.what;
        // An unset result reads as FAILURE, so has_result() is what tells a missing answer from a
        // real failure.
        EXPECT_EQ(r.result(), msg::FAILURE) << c.what;
        const auto& unknown = r.GetReflection()->GetUnknownFields(r);
        ASSERT_EQ(unknown.field_count(), 1) << c.what;
        EXPECT_EQ(unknown.field(0).number(), c.unknownNumber) << c.what;
    }

    msg::ShenMoFightReward reward;
    // Number 2 falls in the gap of this message. The fields on either side of it, 1 and 3, must
    // still be read while the value in between is kept as unknown.
    ASSERT_TRUE(reward.ParseFromString(std::string("\x08\x03\x10\x09\x1a\x02\x08\x07", 8)));
    EXPECT_EQ(reward.rank(), 3);
    ASSERT_EQ(reward.itemlist_size(), 1);
    EXPECT_EQ(reward.itemlist(0).intvalue(), 7);
    const auto& unknown = reward.GetReflection()->GetUnknownFields(reward);
    ASSERT_EQ(unknown.field_count(), 1);
    EXPECT_EQ(unknown.field(0).number(), 2);
}

} // namespace
} // namespace message_schema_test
