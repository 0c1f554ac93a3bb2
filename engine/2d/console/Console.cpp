/*
 * Serves a text command console over TCP from one worker thread. listenOnTCP binds a socket and
 * hands it to listenOnFileDescriptor, which starts loop(); that thread accepts clients, cuts their
 * input into lines, and runs each through parseLine and the command table. Commands that need the
 * engine are queued on the scheduler by runOnMainThread, and their output returns through the
 * Outbox, which forward() empties on the worker. The command table and the set of client
 * descriptors have a mutex each, while the client list belongs to the worker. stop() ends the
 * thread and waits for it.
 */
#include "2d/console/Console.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/StringUtils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <locale>
#include <sstream>

namespace e2d {

namespace {

// Sends must never block the worker (a client that stops reading would stall
// every other client and stop()); a full socket simply loses the rest, as a
// short send always did. SIGPIPE is never wanted from a vanished client.
constexpr int kConsoleSendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;

// A function-local static is initialised once even when threads race for it; both the worker and
// jobs on the main thread read it.
const std::string& consolePrompt()
{
    static const std::string prompt = "> ";
    return prompt;
}

} // namespace

// Text for clients that other threads produce: forwarded log lines (for every
// client) and the output of commands run on the main thread (for one client).
class Console::Outbox : public LogSink {
public:
    struct Entry {
        std::uint64_t clientId; // 0: every client
        std::string text;
    };

    // Lines logged while forwarding is off are dropped here, not kept for later.
    void logLine(const std::string& textWithNewline) override
    {
        if (sendDebugStrings.load())
            push(0, textWithNewline);
    }

    // Bounds the queue by bytes and discards the oldest text first. With a limit of 100, pushing
    // 50 bytes behind 60 gives 110, so the 60 go and 50 remain. The newest entry stays even when
    // it exceeds the limit alone.
    void push(std::uint64_t clientId, std::string text)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bytes += text.size();
        _entries.push_back(Entry{clientId, std::move(text)});
        while (_bytes > kMaxQueuedBytes && _entries.size() > 1) {
            _bytes -= _entries.front().text.size();
            _entries.pop_front();
        }
    }

    // Never waits: a burst of log calls holding the mutex only delays the
    // text to a later pass.
    bool tryTake(std::deque<Entry>& out)
    {
        std::unique_lock<std::mutex> lock(_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        // Swapping keeps the lock short: the caller sends from its own deque with the mutex free,
        // so logging threads do not wait for sockets.
        out.swap(_entries);
        _entries.clear();
        _bytes = 0;
        return true;
    }

    // Atomic because it is read on whichever thread logs, without taking the mutex.
    std::atomic<bool> sendDebugStrings{false};

private:
    // Guards the queue below and nothing else.
    std::mutex _mutex;
    std::deque<Entry> _entries;
    std::size_t _bytes = 0;
};

// --- Command -------------------------------------------------------------------

Console::Command::Command(std::string name_, std::string help_, Callback callback_)
    : name(std::move(name_)), help(std::move(help_)), callback(std::move(callback_))
{
}

// Leaves the callback empty, so arguments that match no subcommand and do not ask for help do
// nothing.
Console::Command::Command(std::string name_, std::string help_, std::map<std::string, Command> subCommands_)
    : name(std::move(name_)), help(std::move(help_)), subCommands(std::move(subCommands_))
{
}

// A subcommand of the same name is replaced.
void Console::Command::addSubCommand(const Command& sub)
{
    subCommands[sub.name] = sub;
}

const Console::Command* Console::Command::getSubCommand(const std::string& subName) const
{
    auto it = subCommands.find(subName);
    return it == subCommands.end() ? nullptr : &it->second;
}

void Console::Command::delSubCommand(const std::string& subName)
{
    subCommands.erase(subName);
}

// Picks the handler by the first word: help first, then a subcommand, then the command's own
// callback. For "get x" the key is "get", yet the subcommand's callback receives the full "get x"
// and has to skip its own name.
void Console::Command::commandGeneric(int fd, const std::string& args) const
{
    std::string key = args;
    std::size_t space = args.find(' ');
    if (space != std::string::npos && space != 0)
        key = args.substr(0, space);
    if (key == "help" || key == "-h") {
        commandHelp(fd);
        return;
    }
    auto it = subCommands.find(key);
    if (it != subCommands.end()) {
        if (it->second.callback)
            it->second.callback(fd, args);
        // Returns even if the subcommand has no callback; the parent's callback is not a fallback
        // for a known name.
        return;
    }
    if (callback)
        callback(fd, args);
}

void Console::Command::commandHelp(int fd) const
{
    if (!help.empty())
        Utility::printToConsole(fd, "%s\n", help.c_str());
    if (!subCommands.empty())
        printCommandList(fd, subCommands, "");
}

// --- Utility ---------------------------------------------------------------------

const std::string& Console::Utility::getPrompt()
{
    return consolePrompt();
}

// Sends in pieces of at most 512 bytes, so 1200 bytes go out as 512, 512 and 176. A buffer equal
// to the prompt is rejected; sendPrompt is the way to send that.
ssize_t Console::Utility::sendToConsole(int fd, const void* buffer, std::size_t length, int flags)
{
    const std::string& prompt = consolePrompt();
    if (length == prompt.size() && std::memcmp(buffer, prompt.data(), length) == 0) {
        std::fprintf(stderr, "bad parameter error: a buffer is the prompt string.\n");
        return 0;
    }
    const char* bytes = static_cast<const char*>(buffer);
    ssize_t total = 0;
    for (std::size_t offset = 0; offset < length; offset += 512) {
        std::size_t piece = std::min<std::size_t>(512, length - offset);
        total += ::send(fd, bytes + offset, piece, flags | kConsoleSendFlags);
    }
    return total;
}

ssize_t Console::Utility::printToConsole(int fd, const char* format, ...)
{
    char buffer[16386];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n <= 0)
        return 0;
    // vsnprintf returns the length the full text would have had. A result of 20000 is cut to the
    // 16385 characters that fit before the terminating null.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1);
    return sendToConsole(fd, buffer, length);
}

ssize_t Console::Utility::sendPrompt(int fd)
{
    const std::string& prompt = consolePrompt();
    return ::send(fd, prompt.data(), prompt.size(), kConsoleSendFlags);
}

// Follows getline: "a  b" with two blanks gives "a", "" and "b", an empty text gives no pieces,
// and a delimiter at the very end adds no empty piece.
std::vector<std::string> Console::Utility::split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter))
        pieces.push_back(piece);
    return pieces;
}

namespace {
bool consoleIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

// Trims in place and returns the same string, not a copy.
std::string& Console::Utility::ltrim(std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && consoleIsSpace(text[i]))
        ++i;
    text.erase(0, i);
    return text;
}

std::string& Console::Utility::rtrim(std::string& text)
{
    std::size_t n = text.size();
    while (n > 0 && consoleIsSpace(text[n - 1]))
        --n;
    text.resize(n);
    return text;
}

// Accepts a text only if the number uses it up: "1.5" passes, "1.5x" and an empty text do not.
bool Console::Utility::isFloat(const std::string& text)
{
    std::istringstream stream(text);
    // The classic locale keeps the point as decimal separator whatever the global locale is.
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    stream >> value;
    return !stream.fail() && stream.eof();
}

// --- Console ---------------------------------------------------------------------

Console::Console() : _outbox(std::make_shared<Outbox>())
{
    FD_ZERO(&_readSet);
    registerBuiltInCommands();
}

Console::~Console()
{
    // The worker uses this object's members, so it has to be joined before they are destroyed.
    stop();
    clearLogSink(_outbox.get());
}

void Console::attachToLog()
{
    setLogSink(_outbox);
}

// Takes the same path as forwarded log lines, so the text is dropped while debug strings are off.
// A null text is ignored.
void Console::log(const char* text)
{
    if (!text)
        return;
    // Text that did not come through e2d::log is escaped the same way.
    std::string line(text);
    StringUtils::escapeLogLine(line);
    _outbox->logLine(line);
}

void Console::setSendDebugStrings(bool on)
{
    _outbox->sendDebugStrings = on;
}

bool Console::isSendDebugStrings() const
{
    return _outbox->sendDebugStrings.load();
}

// Read only when listenOnTCP runs, so a change does not move a console that is already listening.
void Console::setBindAddress(const std::string& address)
{
    _bindAddress = address;
}

// Tries the resolved addresses in order and keeps the first that can be bound and listened on.
// Port 0 lets the system choose a free port, which getListenPort then reports. An empty bind
// address means the wildcard address, through AI_PASSIVE and a null host.
bool Console::listenOnTCP(int port)
{
    if (_running) {
        e2d::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    if (port < 0 || port > 65535) {
        e2d::log("Console: port %d refused: it must be 0 to 65535", port);
        return false;
    }
    char service[16];
    std::snprintf(service, sizeof service, "%d", port);

    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A named address goes to the resolver so only entries of its own family
    // come back; an address of the wrong family can then never fall back to
    // the wildcard of the other one.
    const char* host = nullptr;
    if (!_bindAddress.empty()) {
        host = _bindAddress.c_str();
        hints.ai_flags |= AI_NUMERICHOST;
    }
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host, service, &hints, &list);
    if (rc != 0) {
        std::fprintf(stderr, "net_listen error for %s: %s", service, ::gai_strerror(rc));
        return false;
    }
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        // Close-on-exec keeps the socket from being inherited by programs the process starts.
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        // Address reuse lets a restarted console bind its port while old connections still linger
        // in TIME_WAIT.
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 50) != 0) {
            ::close(fd);
            continue;
        }
        // The bound address is read back because with port 0 the requested one does not tell the
        // real port.
        sockaddr_storage bound{};
        socklen_t boundLength = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
        char text[INET6_ADDRSTRLEN] = {0};
        if (ai->ai_family == AF_INET6) {
            _isIpv6Server = true;
            auto* a = reinterpret_cast<sockaddr_in6*>(&bound);
            if (::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text))
                e2d::log("Console: IPV6 server is listening on [%s]:%d", text, ntohs(a->sin6_port));
            else
                std::perror("inet_ntop");
        } else {
            _isIpv6Server = false;
            auto* a = reinterpret_cast<sockaddr_in*>(&bound);
            if (::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text))
                e2d::log("Console: IPV4 server is listening on %s:%d", text, ntohs(a->sin_port));
            else
                std::perror("inet_ntop");
        }
        ::freeaddrinfo(list);
        // A refused descriptor still belongs to this function, hence the close below; once
        // accepted, the worker closes it.
        if (!listenOnFileDescriptor(fd)) {
            ::close(fd);
            return false;
        }
        return true;
    }
    std::perror("net_listen:");
    ::freeaddrinfo(list);
    return false;
}

// Expects a socket that is already listening. On success the worker owns it and closes it when the
// loop ends; on refusal it stays with the caller.
bool Console::listenOnFileDescriptor(int fd)
{
    if (_running) {
        e2d::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    // An fd_set has room only for descriptors below FD_SETSIZE, and FD_SET on a larger one is
    // undefined behaviour.
    if (fd < 0 || fd >= FD_SETSIZE) {
        e2d::log("Console: descriptor %d refused: it must be 0 to %d", fd, FD_SETSIZE - 1);
        return false;
    }
    // A scheduler set earlier is kept. Without a Director it stays null, and runOnMainThread then
    // refuses its commands.
    if (!_scheduler && Director::hasInstance())
        _scheduler = Director::getInstance()->getScheduler();
    _listenSocket = fd;
    // Cleared before the thread starts, since a flag left over from an earlier stop() would end
    // the new loop at once.
    _endThread = false;
    // Set here rather than by the worker so a second start right after the
    // first is refused.
    _running = true;
    _thread = std::thread(&Console::loop, this);
    return true;
}

// Blocks until the worker has finished its current pass and closed the sockets. A second call
// finds no joinable thread and returns. It must come from a thread other than the worker, which
// cannot join itself.
void Console::stop()
{
    if (!_thread.joinable())
        return;
    _endThread = true;
    _thread.join();
    // The worker has already closed the descriptor, so only the stale number is cleared.
    _listenSocket = -1;
}

// Asks the socket itself, so the answer is the real port even after listening on port 0; -1 means
// there is no listening socket or the query failed.
int Console::getListenPort() const
{
    if (_listenSocket < 0)
        return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(_listenSocket, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return -1;
    if (bound.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

// --- commands table ----------------------------------------------------------------

void Console::addCommand(const Command& command)
{
    // Held for the table access alone. parseLine takes the same mutex, so other threads may change
    // commands while the worker runs.
    std::lock_guard<std::mutex> lock(_commandsMutex);
    _commands[command.name] = command;
}

void Console::addSubCommand(const std::string& commandName, const Command& sub)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    if (it != _commands.end())
        it->second.addSubCommand(sub);
}

const Console::Command* Console::getCommand(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(name);
    return it == _commands.end() ? nullptr : &it->second;
}

const Console::Command* Console::getSubCommand(const std::string& commandName, const std::string& subName) const
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    return it == _commands.end() ? nullptr : it->second.getSubCommand(subName);
}

void Console::delCommand(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    _commands.erase(name);
}

void Console::delSubCommand(const std::string& commandName, const std::string& subName)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    // An unknown command name is silently ignored, as in addSubCommand.
    if (it != _commands.end())
        it->second.delSubCommand(subName);
}

// Commands without help text are left out of the list, which makes an empty help string a way to
// hide one.
void Console::printCommandList(int fd, const std::map<std::string, Command>& commands, const std::string& title)
{
    std::string text = title;
    for (const auto& entry : commands) {
        const Command& command = entry.second;
        if (command.help.empty())
            continue;
        text += '\t';
        text += command.name;
        // Pads with tabs so help texts line up at column 32 with tab stops of 8: after the leading
        // tab, a 4-letter name gets 3 tabs, an 8-letter one 2 and a 23-letter one 1. Longer names
        // get none, as the subtraction would reach zero and then go negative.
        if (command.name.size() <= 23)
            text.append(3 - command.name.size() / 8, '\t');
        text += command.help;
        text += '\n';
    }
    Utility::sendToConsole(fd, text.data(), text.size());
}

// --- worker ------------------------------------------------------------------------

void Console::loop()
{
    FD_ZERO(&_readSet);
    FD_SET(_listenSocket, &_readSet);
    _maxSocket = _listenSocket;

    while (!_endThread) {
        // select overwrites the set it is given with the ready descriptors, so it works on a copy.
        fd_set ready = _readSet;
        // The 16 ms limit makes the loop look at _endThread, idle clients and the outbox even when
        // no socket has data. It is rebuilt each pass because Linux writes the remaining time into
        // it.
        timeval timeout{0, 16000};
        int count = ::select(_maxSocket + 1, &ready, nullptr, nullptr, &timeout);
        if (count < 0) {
            if (errno != EINTR)
                e2d::log("Abnormal error in select()\n");
            continue;
        }
        if (count > 0) {
            // Clients first: one that left frees its place for a newcomer
            // waiting in the same pass.
            for (std::size_t i = 0; i < _clients.size();) {
                if (FD_ISSET(_clients[i].fd, &ready) && !readClient(_clients[i]))
                    closeClient(i);
                else
                    ++i;
            }
            if (FD_ISSET(_listenSocket, &ready))
                addClient();
        }
        dropIdleClients();
        forward();
    }

    {
        // Closing and forgetting the descriptors under one lock keeps sendToClient from writing to
        // a number that has just been closed.
        std::lock_guard<std::mutex> lock(_clientFdsMutex);
        for (Client& client : _clients)
            ::close(client.fd);
        _clientFds.clear();
    }
    _clients.clear();
    ::close(_listenSocket);
    FD_ZERO(&_readSet);
    // Set last, after the sockets are closed, so a new listen is refused until the cleanup is
    // done.
    _running = false;
}

void Console::addClient()
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int fd = ::accept4(_listenSocket, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // The connection is accepted before it is refused: left in the backlog, it would make select
    // report the listening socket again on every pass.
    if (_clients.size() >= _maxClients || fd >= FD_SETSIZE) {
        e2d::log("Console: connection refused: %zu clients connected, at most %zu", _clients.size(),
                 _maxClients.load());
        static const char kRefusal[] = "Too many console clients; try again later.\n";
        ::send(fd, kRefusal, sizeof kRefusal - 1, kConsoleSendFlags);
        ::close(fd);
        return;
    }
    FD_SET(fd, &_readSet);
    if (fd > _maxSocket)
        _maxSocket = fd;
    Client client;
    client.fd = fd;
    // The system reuses descriptor numbers but ids keep counting up, so output queued for a client
    // that left does not reach a newcomer with the same descriptor.
    client.id = _nextClientId++;
    client.lastHeard = std::chrono::steady_clock::now();
    _clients.push_back(std::move(client));
    {
        std::lock_guard<std::mutex> lock(_clientFdsMutex);
        _clientFds.insert(fd);
    }
    Utility::sendPrompt(fd);
}

// Returns -1 when the descriptor no longer belongs to a connected client. The lock is kept during
// the send so that the worker cannot close the descriptor in between; the send itself does not
// block.
ssize_t Console::sendToClient(int fd, const void* bytes, std::size_t length)
{
    std::lock_guard<std::mutex> lock(_clientFdsMutex);
    if (_clientFds.count(fd) == 0)
        return -1;
    return ::send(fd, bytes, length, kConsoleSendFlags);
}

// Later clients move down one place, so a caller looping by index must not advance after this
// call, and references into _clients become invalid.
void Console::closeClient(std::size_t index)
{
    int fd = _clients[index].fd;
    // _maxSocket is not lowered; a value that is too high only makes select examine a few more
    // descriptors.
    FD_CLR(fd, &_readSet);
    {
        std::lock_guard<std::mutex> lock(_clientFdsMutex);
        _clientFds.erase(fd);
        ::close(fd);
    }
    _clients.erase(_clients.begin() + static_cast<std::ptrdiff_t>(index));
}

void Console::dropIdleClients()
{
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(_idleTimeoutMs.load());
    for (std::size_t i = 0; i < _clients.size();) {
        // Received bytes reset lastHeard even if they do not complete a line.
        if (now - _clients[i].lastHeard < limit) {
            ++i;
            continue;
        }
        e2d::log("Console: client %llu disconnected after %d ms without a line",
                 static_cast<unsigned long long>(_clients[i].id), _idleTimeoutMs.load());
        static const char kIdle[] = "Disconnected: idle for too long.\n";
        ::send(_clients[i].fd, kIdle, sizeof kIdle - 1, kConsoleSendFlags);
        closeClient(i);
    }
}

// Chooses the limit from what has arrived so far. A beginning such as "upl" could still become an
// upload, so it already gets the larger limit, whereas "uplx" gets kMaxLineLength.
std::size_t Console::lineLimitFor(const std::string& pending) const
{
    static const std::string kUpload = "upload ";
    const std::size_t n = std::min(pending.size(), kUpload.size());
    if (pending.compare(0, n, kUpload, 0, n) != 0)
        return kMaxLineLength;
    // An upload line carries its data: the name, then base64 of the bytes.
    return kUpload.size() + kMaxLineLength + 1 + (_maxUploadBytes.load() + 2) / 3 * 4;
}

// Reads once, then handles all lines that are complete in the pending text. False tells loop() to
// close the client: the peer closed, the read failed, or a command asked to exit.
bool Console::readClient(Client& client)
{
    char buffer[16384];
    ssize_t received = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received < 0)
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    const bool closed = received == 0;
    client.lastHeard = std::chrono::steady_clock::now();
    client.pending.append(buffer, static_cast<std::size_t>(received));

    // Erasing from the front shifts the offsets, so the search for a newline has to restart at 0.
    auto consume = [&client](std::size_t count) {
        client.pending.erase(0, count);
        client.scanned = 0;
    };
    _currentClientExits = false;
    for (;;) {
        // Starts after the part already searched, so a long upload arriving in many reads is not
        // scanned from the beginning each time.
        const std::size_t newline = client.pending.find('\n', client.scanned);
        if (newline == std::string::npos)
            client.scanned = client.pending.size();
        // The rest of a refused upload is thrown away up to its newline, so its data is not run as
        // commands and the pending text does not grow.
        if (client.discardingLine) {
            if (newline == std::string::npos) {
                client.pending.clear();
                client.scanned = 0;
                break;
            }
            consume(newline + 1);
            client.discardingLine = false;
            continue;
        }
        const std::size_t limit = lineLimitFor(client.pending);
        std::string line;
        if (newline != std::string::npos && newline < limit) {
            line = client.pending.substr(0, newline);
            consume(newline + 1);
        } else if (client.pending.size() >= limit) {
            // Only upload lines have a limit above kMaxLineLength, so this comparison tells the
            // two kinds apart.
            if (limit > static_cast<std::size_t>(kMaxLineLength)) {
                e2d::log("Console: upload line refused: longer than %zu bytes", limit);
                Utility::printToConsole(client.fd, "upload: file too large!\n");
                Utility::sendPrompt(client.fd);
                client.discardingLine = true;
                continue;
            }
            // An over-long line is taken in pieces; the rest is the next line.
            line = client.pending.substr(0, limit);
            consume(limit);
        } else {
            break;
        }
        parseLine(client, line);
        if (_currentClientExits)
            return false;
    }
    if (closed) {
        // A line cut short by the peer closing is taken as read so far.
        if (!client.pending.empty() && !client.discardingLine)
            parseLine(client, client.pending);
        return false;
    }
    return true;
}

void Console::parseLine(Client& client, const std::string& line)
{
    const int fd = client.fd;
    _currentClientId = client.id;
    // Uploads are handled before the table lookup, so their data is neither split into words nor
    // trimmed.
    if (line.compare(0, 6, "upload") == 0) {
        if (line.size() > 6 && line[6] == ' ')
            commandUpload(fd, line.substr(7));
        else
            Utility::printToConsole(fd, "upload: invalid args! Type 'help' for options\n");
        Utility::sendPrompt(fd);
        return;
    }

    static const char kUnknown[] = "Unknown command. Type 'help' for options\n";
    std::vector<std::string> pieces = Utility::split(line, ' ');
    if (pieces.empty()) {
        Utility::sendToConsole(fd, kUnknown, sizeof kUnknown - 1);
        Utility::sendPrompt(fd);
        return;
    }
    std::string name = pieces[0];
    Utility::rtrim(name);
    Utility::ltrim(name);

    // The command is copied under the lock and run after it is released. A callback may therefore
    // change the command table itself without deadlocking on the mutex.
    Command command;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(_commandsMutex);
        auto it = _commands.find(name);
        if (it != _commands.end()) {
            command = it->second;
            found = true;
        }
    }
    if (found) {
        std::string args;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            std::string word = pieces[i];
            Utility::rtrim(word);
            Utility::ltrim(word);
            if (i > 1)
                args += ' ';
            args += word;
        }
        command.commandGeneric(fd, args);
    } else if (line != "\r") {
        Utility::sendToConsole(fd, kUnknown, sizeof kUnknown - 1);
    }
    // A client that is leaving gets no further prompt.
    if (!_currentClientExits)
        Utility::sendPrompt(fd);
}

void Console::forward()
{
    std::deque<Outbox::Entry> entries;
    // If another thread holds the outbox, the text stays queued for the next pass.
    if (!_outbox->tryTake(entries))
        return;
    for (const Outbox::Entry& entry : entries) {
        // An entry for a client that has left matches nobody and is discarded.
        for (const Client& client : _clients) {
            if (entry.clientId == 0 || entry.clientId == client.id)
                Utility::sendToConsole(client.fd, entry.text.data(), entry.text.size());
        }
    }
}

// Meant to be called on the worker while a command runs, because it relies on _currentClientId and
// _clients. The work runs later, and its output travels back through the outbox to that one
// client.
void Console::runOnMainThread(int fd, std::function<std::string()> work)
{
    Scheduler* scheduler = _scheduler;
    if (!scheduler) {
        e2d::log("Console: command refused: no scheduler to run it on the main thread");
        Utility::printToConsole(fd, "No engine to run this command.\n");
        return;
    }
    // The job captures the shared outbox and counter instead of this, so it can still run after
    // the console has been destroyed.
    std::shared_ptr<Outbox> outbox = _outbox;
    const std::uint64_t clientId = _currentClientId;
    std::shared_ptr<std::atomic<int>> pending;
    for (const Client& client : _clients)
        if (client.id == clientId)
            pending = client.pendingCommands;
    // fetch_add returns the count before this command. With a limit of 3 and 3 waiting it yields
    // 3, so the command is refused and the increment is taken back.
    if (pending && pending->fetch_add(1) >= kMaxPendingCommandsPerClient) {
        pending->fetch_sub(1);
        e2d::log("Console: command refused: %d commands of this client wait for the main thread",
                 kMaxPendingCommandsPerClient);
        Utility::printToConsole(fd, "Busy: too many commands waiting; try again later.\n");
        return;
    }
    scheduler->performFunctionInEngineThread([outbox, clientId, pending, work = std::move(work)] {
        // Lowered before the work runs, so the counter covers waiting commands and not the one
        // being executed.
        if (pending)
            pending->fetch_sub(1);
        std::string output = work();
        // Output from the main thread arrives after the line's prompt, so it
        // brings its own.
        if (!output.empty())
            outbox->push(clientId, output + consolePrompt());
    });
}

} // namespace e2d
