#include "base/ScriptHandlerEntry.h"

#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"

#include <new>

namespace e2d {

namespace {
int s_lastScriptHandlerEntryId = 0;
} // namespace

ScriptHandlerEntry* ScriptHandlerEntry::create(int handler)
{
    auto* entry = new (std::nothrow) ScriptHandlerEntry(handler);
    if (entry) {
        entry->autorelease();
    }
    return entry;
}

ScriptHandlerEntry::ScriptHandlerEntry(int handler) : _handler(handler), _entryId(++s_lastScriptHandlerEntryId) {}

ScriptHandlerEntry::~ScriptHandlerEntry()
{
    if (_handler != 0) {
        // Without an engine (after teardown at exit) there is nobody to
        // give the id back to.
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            engine->removeScriptHandler(_handler);
        }
        _handler = 0;
    }
}

} // namespace e2d
