/*
 * Encodes messages to bytes and decodes them again, both driven by one table that gives each kind
 * its sending side and its fields in order. A message is a header, holding its kind and its body's
 * length, and then the body. Reading is a small state machine: the caller reads at most want()
 * bytes into space(), reports them to filled(), and gets the message from take() once it is whole.
 * A message that breaks a rule stops the reader.
 */
#include "platform/linux/webview/WebHostProtocol.h"

#include <algorithm>
#include <cstring>

namespace e2d {

namespace {

using Field = WebHostProtocol::Field;
using Layout = WebHostProtocol::Layout;

// A field is a type letter and a bound: 'u' is an integer and 'f' a double, of 8 bytes each; 's'
// is a text led by its 4-byte length, and 'l' a list of texts led by its 4-byte count. Only the
// last two use the bound.
constexpr Field kNumber{'u', 0};
constexpr Field kReal{'f', 0};
constexpr Field text(std::size_t bound)
{
    return Field{'s', static_cast<std::uint32_t>(bound)};
}
constexpr Field kURL = text(WebHostProtocol::kMaxURLBytes);
constexpr Field kBaseURL = text(WebHostProtocol::kMaxBaseURLBytes);
constexpr Field kShortText = text(WebHostProtocol::kMaxNameBytes);

struct Entry {
    WebHostKind kind;
    Layout layout;
};

// The order of the fields is their order in the body, and the nth field of a type is the nth slot
// of that type in the message: Touch uses u[0], u[1], f[0] and f[1]. Both ends must agree on this
// table, so a changed row changes what each of them writes and accepts.
const Entry kLayouts[] = {
    {WebHostKind::Start, {"Start", true, {kNumber, kNumber}}},
    {WebHostKind::Settings, {"Settings", true, {kReal, kReal}}},
    {WebHostKind::Folders, {"Folders", true, {Field{'l', static_cast<std::uint32_t>(WebHostProtocol::kMaxFolders)}}}},
    {WebHostKind::Scheme, {"Scheme", true, {kURL}}},
    {WebHostKind::Size, {"Size", true, {kNumber, kNumber, kReal}}},
    {WebHostKind::Buffers, {"Buffers", true, {kNumber, kNumber, kNumber, kNumber}}},
    {WebHostKind::Release, {"Release", true, {kNumber, kNumber}}},
    {WebHostKind::LoadURL, {"LoadURL", true, {kURL, kNumber}}},
    {WebHostKind::LoadData,
     {"LoadData", true, {text(WebHostProtocol::kMaxPageBytes), kShortText, kShortText, kBaseURL}}},
    {WebHostKind::Stop, {"Stop", true, {}}},
    {WebHostKind::Reload, {"Reload", true, {}}},
    {WebHostKind::Back, {"Back", true, {}}},
    {WebHostKind::Forward, {"Forward", true, {}}},
    {WebHostKind::Script, {"Script", true, {kNumber, kReal, text(WebHostProtocol::kMaxScriptBytes)}}},
    {WebHostKind::Answer, {"Answer", true, {kNumber, kNumber}}},
    {WebHostKind::Visible, {"Visible", true, {kNumber}}},
    {WebHostKind::Background, {"Background", true, {kNumber}}},
    {WebHostKind::Touch, {"Touch", true, {kNumber, kNumber, kReal, kReal}}},
    {WebHostKind::Ping, {"Ping", true, {kNumber}}},
    {WebHostKind::Quit, {"Quit", true, {}}},

    {WebHostKind::Hello, {"Hello", false, {kNumber, text(1024)}}},
    {WebHostKind::Pong, {"Pong", false, {kNumber, kNumber}}},
    {WebHostKind::Log, {"Log", false, {text(WebHostProtocol::kMaxLogBytes)}}},
    {WebHostKind::State, {"State", false, {kURL, kNumber, kNumber}}},
    {WebHostKind::Finished, {"Finished", false, {kURL}}},
    {WebHostKind::Failed, {"Failed", false, {kURL}}},
    {WebHostKind::Bridge, {"Bridge", false, {kURL}}},
    {WebHostKind::Ask, {"Ask", false, {kNumber, kURL}}},
    {WebHostKind::Result, {"Result", false, {kNumber, kNumber, text(WebHostProtocol::kMaxResultBytes)}}},
    {WebHostKind::Picture, {"Picture", false, {kNumber, kNumber, kNumber, kNumber, kNumber}}},
};

// Writes a message front to back.
class BodyWriter {
public:
    // Checks no room itself: `out` must have encodedSize() bytes for the message.
    explicit BodyWriter(std::uint8_t* out) : _out(out) {}

    void word(std::uint32_t value) { put(&value, 4); }
    std::uint8_t* at() const { return _out; }
    void number(std::uint64_t value) { put(&value, 8); }
    void text(const std::string& value)
    {
        word(static_cast<std::uint32_t>(value.size()));
        put(value.data(), value.size());
    }

private:
    void put(const void* bytes, std::size_t count)
    {
        if (count > 0)
            std::memcpy(_out, bytes, count);
        _out += count;
    }

    std::uint8_t* _out;
};

// Reads a body front to back; every read checks what is left first.
class BodyReader {
public:
    BodyReader(const std::uint8_t* bytes, std::size_t size) : _bytes(bytes), _left(size) {}

    bool word(std::uint32_t& value)
    {
        if (_left < 4)
            return false;
        std::memcpy(&value, _bytes, 4);
        skip(4);
        return true;
    }
    bool number(std::uint64_t& value)
    {
        if (_left < 8)
            return false;
        std::memcpy(&value, _bytes, 8);
        skip(8);
        return true;
    }
    bool real(double& value)
    {
        // Carried as raw bits, so a NaN or an infinity passes through as it is.
        std::uint64_t bits = 0;
        if (!number(bits))
            return false;
        std::memcpy(&value, &bits, 8);
        return true;
    }
    // The length of a text at the front, when the text is all that is
    // left, within `bound`: 0 otherwise.
    std::uint32_t textToTheEnd(std::uint32_t bound) const
    {
        std::uint32_t length = 0;
        if (_left < 4)
            return 0;
        std::memcpy(&length, _bytes, 4);
        // With 104 bytes left, a length of 100 ends exactly at the body's end; with 108 left
        // something follows the text, and the answer is 0.
        return length <= bound && length == _left - 4 ? length : 0;
    }
    // False when the length is past `bound` or past what is left, before
    // anything is copied.
    bool textOf(std::string& value, std::uint32_t bound)
    {
        std::uint32_t length = 0;
        // The length is compared with what is left after its own 4 bytes, which word() has already
        // passed.
        if (!word(length) || length > bound || length > _left)
            return false;
        value.assign(reinterpret_cast<const char*>(_bytes), length);
        skip(length);
        return true;
    }
    std::size_t left() const { return _left; }

private:
    void skip(std::size_t count)
    {
        _bytes += count;
        _left -= count;
    }

    const std::uint8_t* _bytes;
    std::size_t _left;
};

} // namespace

// The longest body a kind allows, with every text at its bound and every list full. filled()
// refuses a longer one from its header alone. Touch, with four fields of 8 bytes, gives 32.
std::size_t WebHostProtocol::Layout::maxBody() const
{
    std::size_t most = 0;
    for (const Field& field : fields) {
        if (field.type == 'u' || field.type == 'f')
            most += 8;
        else if (field.type == 's')
            most += 4 + field.bound;
        else if (field.type == 'l')
            most += 4 + std::size_t(field.bound) * (4 + kMaxPathBytes);
    }
    return most;
}

const WebHostProtocol::Layout* WebHostProtocol::layoutOf(WebHostKind kind)
{
    for (const Entry& entry : kLayouts)
        if (entry.kind == kind)
            return &entry.layout;
    // A kind read from the socket can be any number, so callers check for null.
    return nullptr;
}

const char* WebHostProtocol::nameOf(WebHostKind kind)
{
    const Layout* layout = layoutOf(kind);
    return layout ? layout->name : "no kind";
}

// Must count exactly the bytes encodeInto() writes, as the channel sets aside just this much. A
// list of two paths of 5 and 7 bytes takes 4 + (4 + 5) + (4 + 7) = 24 bytes after the header; an
// empty list still takes 4 for its count.
std::size_t WebHostProtocol::encodedSize(const WebHostMessage& message)
{
    std::size_t size = kHeaderBytes;
    const Layout* layout = layoutOf(message.kind);
    if (!layout)
        return size;
    std::size_t texts = 0;
    for (const Field& field : layout->fields) {
        if (field.type == 'u' || field.type == 'f')
            size += 8;
        else if (field.type == 's')
            size += 4 + message.s[texts++].size();
        else if (field.type == 'l')
            for (const std::string& item : message.list)
                size += 4 + item.size();
        if (field.type == 'l')
            size += 4;
    }
    return size;
}

// Bounds are not checked while writing; that is done where the message is decoded. A kind without
// a layout becomes a header with a body length of 0.
void WebHostProtocol::encodeInto(const WebHostMessage& message, std::uint8_t* out)
{
    BodyWriter writer(out);
    writer.word(static_cast<std::uint32_t>(message.kind));
    // The body's length, written once the body is.
    writer.word(0);
    const Layout* layout = layoutOf(message.kind);
    if (!layout)
        return;
    std::size_t numbers = 0, reals = 0, texts = 0;
    for (const Field& field : layout->fields) {
        if (field.type == 'u') {
            writer.number(message.u[numbers++]);
        } else if (field.type == 'f') {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &message.f[reals++], 8);
            writer.number(bits);
        } else if (field.type == 's') {
            writer.text(message.s[texts++]);
        } else if (field.type == 'l') {
            writer.word(static_cast<std::uint32_t>(message.list.size()));
            for (const std::string& item : message.list)
                writer.text(item);
        }
    }
    const auto length = static_cast<std::uint32_t>(writer.at() - out - kHeaderBytes);
    std::memcpy(out + 4, &length, 4);
}

std::string WebHostProtocol::encode(const WebHostMessage& message)
{
    std::string out(encodedSize(message), '\0');
    encodeInto(message, reinterpret_cast<std::uint8_t*>(&out[0]));
    return out;
}

// The copy is needed because decodeTaking() may take over the string it is given.
bool WebHostProtocol::decode(WebHostKind kind, const std::uint8_t* body, std::size_t size, WebHostMessage& message,
                             std::string& why)
{
    std::string copy(reinterpret_cast<const char*>(body), size);
    return decodeTaking(kind, copy, message, why);
}

// Walks the fields in the order encodeInto() wrote them. After false, `message` may be partly
// filled and is not to be used; after true, `body` may have lost its contents to the message.
bool WebHostProtocol::decodeTaking(WebHostKind kind, std::string& body, WebHostMessage& message, std::string& why)
{
    const std::size_t size = body.size();
    const Layout* layout = layoutOf(kind);
    if (!layout) {
        why = "a message of no kind";
        return false;
    }
    message = WebHostMessage();
    message.kind = kind;
    BodyReader reader(reinterpret_cast<const std::uint8_t*>(body.data()), size);
    // Slots of type 0 hold no field, so this finds the place of the last real one. Only a long
    // text in that place is taken over whole: Script's, the third of three, can be, while
    // LoadData's page, the first of four, is copied.
    std::size_t fieldCount = 0;
    for (const Field& field : layout->fields)
        fieldCount += field.type != 0 ? 1 : 0;
    std::size_t numbers = 0, reals = 0, texts = 0, index = 0;
    for (const Field& field : layout->fields) {
        bool ok = true;
        if (field.type == 'u')
            ok = reader.number(message.u[numbers++]);
        else if (field.type == 'f')
            ok = reader.real(message.f[reals++]);
        else if (field.type == 's' && index + 1 == fieldCount && reader.textToTheEnd(field.bound) > kMostWanted) {
            // The body from the text on becomes the text, moved down in
            // place (the reader has nothing more to read).
            body.erase(0, size - reader.left() + 4);
            // In a Script the number, the real and the text's length take 8 + 8 + 4 = 20 bytes,
            // which were just cut from the front. Returning here skips the check for bytes left
            // over, since textToTheEnd() has made sure there are none.
            message.s[texts++] = std::move(body);
            return true;
        } else if (field.type == 's')
            ok = reader.textOf(message.s[texts++], field.bound);
        else if (field.type == 'l') {
            std::uint32_t count = 0;
            // Checked before any item is read, so a wrong count cannot make the list grow past its
            // bound.
            ok = reader.word(count) && count <= field.bound;
            for (std::uint32_t i = 0; ok && i < count; ++i) {
                std::string item;
                ok = reader.textOf(item, kMaxPathBytes);
                message.list.push_back(std::move(item));
            }
        }
        if (!ok) {
            why = std::string("a ") + layout->name + " message whose field " + std::to_string(index + 1) +
                  " is cut short or past its bound";
            return false;
        }
        ++index;
    }
    // Bytes left after the last field mean that the two ends disagree on the layout.
    if (reader.left() != 0) {
        why = std::string("a ") + layout->name + " message with " + std::to_string(reader.left()) +
              " bytes past its fields";
        return false;
    }
    return true;
}

// With false, as the game's channel has it, only the host's messages are accepted; with true, only
// the game's.
WebHostProtocol::WebHostProtocol(bool readsGameMessages) : _readsGameMessages(readsGameMessages) {}

std::uint8_t* WebHostProtocol::space()
{
    // Header bytes go straight to their place behind those already read. Body bytes pass through a
    // scratch buffer, made for the first body and kept for later ones.
    if (!_inBody)
        return _header.data() + _headerRead;
    if (!_scratch)
        _scratch.reset(new std::uint8_t[kMostWanted]);
    return _scratch.get();
}

// Never asks past the end of the current header or body, so the next message's bytes stay in the
// socket. A body of 100 bytes with 60 read asks for 40, if kMostWanted allows it; a finished
// message asks for 0 until take() has it.
std::size_t WebHostProtocol::want() const
{
    if (_ready || broken())
        return 0;
    return _inBody ? std::min(_bodySize - _body.size(), kMostWanted) : kHeaderBytes - _headerRead;
}

// Swapping with an empty string gives the body's memory back, which clear() need not do. The
// result is false so that a caller can return it directly.
bool WebHostProtocol::fail(const std::string& why)
{
    _why = why;
    std::string().swap(_body);
    _scratch.reset();
    return false;
}

bool WebHostProtocol::filled(std::size_t count)
{
    if (broken())
        return false;
    if (count > want())
        return fail("more bytes than were asked for");
    if (!_inBody) {
        _headerRead += count;
        // A header may come in pieces, and nothing is judged until it is whole.
        if (_headerRead < kHeaderBytes)
            return true;
        std::uint32_t kind = 0, length = 0;
        std::memcpy(&kind, _header.data(), 4);
        std::memcpy(&length, _header.data() + 4, 4);
        _headerRead = 0;
        const Layout* layout = layoutOf(static_cast<WebHostKind>(kind));
        if (!layout)
            return fail("a message of unknown kind " + std::to_string(kind));
        if (layout->fromGame != _readsGameMessages)
            return fail(std::string("a ") + layout->name + " message, which this side never receives");
        // Checked before a byte of the body is read or room made for it.
        if (length > layout->maxBody())
            return fail(std::string("a ") + layout->name + " message of " + std::to_string(length) +
                        " bytes, more than its bound of " + std::to_string(layout->maxBody()));
        _kind = static_cast<WebHostKind>(kind);
        // Room is made, not touched: its memory comes as the bytes do.
        _body.clear();
        _body.reserve(length);
        _bodySize = length;
        _mostHeld = std::max(_mostHeld, _bodySize);
        _inBody = true;
        // An empty body, such as Stop's, is complete already: no more bytes would come to finish
        // it, so it goes on to be decoded at once.
        if (length > 0)
            return true;
    } else {
        _body.append(reinterpret_cast<const char*>(_scratch.get()), count);
        if (_body.size() < _bodySize)
            return true;
    }
    _inBody = false;
    std::string why;
    if (!decodeTaking(_kind, _body, _message, why))
        return fail(why);
    // A large body (or what a text taken over left of it) is not kept for
    // the next message.
    if (_body.capacity() > kMostWanted)
        std::string().swap(_body);
    // From here want() is 0 until take() clears this, so at most one decoded message is held.
    _ready = true;
    return true;
}

bool WebHostProtocol::take(WebHostMessage& message)
{
    if (!_ready)
        return false;
    _ready = false;
    message = std::move(_message);
    // What a move leaves behind is not defined for every member, so a fresh message takes its
    // place.
    _message = WebHostMessage();
    return true;
}

} // namespace e2d
