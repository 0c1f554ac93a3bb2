#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"

namespace e2d {

namespace {
// Wraps silently; ids only need to differ between objects alive together.
std::uint32_t s_lastObjectId = 0;
} // namespace

Ref::Ref() : _objectId(++s_lastObjectId) {}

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
