#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"

#include <atomic>

namespace e2d {

namespace {
// Wraps silently; ids only need to differ between objects alive together.
// Atomic because loader threads build plain data objects that they hand to
// the main thread before anyone retains them.
std::atomic<std::uint32_t> s_lastObjectId{0};
} // namespace

Ref::Ref() : _objectId(s_lastObjectId.fetch_add(1, std::memory_order_relaxed) + 1) {}

Ref::~Ref()
{
    // Reads the engine without creating the manager: objects destroyed after
    // the script engine was torn down at exit get no notification.
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) {
        return;
    }
    if (_scriptId != 0 || engine->getScriptType() == ScriptEngineProtocol::kScriptTypeSecondary) {
        engine->removeScriptObjectByObject(this);
    }
}

void Ref::destroyAtZero()
{
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (engine && engine->getScriptType() == ScriptEngineProtocol::kScriptTypeSecondary) {
        engine->willDeleteObject(this);
    }
    delete this;
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace e2d
