#pragma once
// One fuzz input as a scene's trigger list. Text starting with "{" is a JSON
// scene, read twice: natively (triggers built from it) and with a script
// engine installed, whose configuration hook must receive JSON that parses
// back. Anything else is a binary scene document: its list is read natively
// and converted to the scripts' JSON text, which must parse back too.
// Shared by the libFuzzer target and the corpus replay test; needs no
// director (the triggers then listen to nothing).

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/TriggerMng.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace scenetriggerfuzz {

// Larger scene files than this are not worth a fuzz run.
constexpr std::size_t kMaxInput = 1u << 20;

inline bool parsesAsJson(const std::string& text)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    return !document.HasParseError();
}

// Checks every text the scripts would be handed.
class CheckingEngine : public e2d::ScriptEngineProtocol {
public:
    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(e2d::Ref*) override {}
    void removeScriptHandler(int) override {}
    int sendEvent(e2d::ScriptEvent*) override { return 0; }
    bool parseConfig(int configType, const char* text) override
    {
        if (configType != 1 || !parsesAsJson(text))
            *problem = "the scripts were handed text that is not JSON";
        return true;
    }

    std::string* problem = nullptr;
};

} // namespace scenetriggerfuzz

// "" when the input behaved, else what went wrong.
inline std::string runSceneTriggerInput(const uint8_t* bytes, size_t size)
{
    using namespace ::studio;
    if (size > scenetriggerfuzz::kMaxInput)
        return "";
    std::string problem;
    if (size > 0 && bytes[0] == '{') {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(bytes), size);
        if (!document.HasParseError()) {
            TriggerMng::getInstance()->parse(document);
            TriggerMng::destroyInstance();
            auto* engine = new scenetriggerfuzz::CheckingEngine();
            engine->problem = &problem;
            e2d::ScriptEngineManager::getInstance()->setScriptEngine(engine);
            TriggerMng::getInstance()->parse(document);
            if (TriggerMng::getInstance()->getTriggerCount() != 0)
                problem = "triggers were built with a script engine installed";
            e2d::ScriptEngineManager::getInstance()->removeScriptEngine();
        }
    } else {
        BinDocLoader loader;
        if (loader.readDocument(bytes, size) && loader.getRootNode()) {
            stExpBinNode* root = loader.getRootNode();
            const int count = root->getChildCount(&loader);
            stExpBinNode* children = root->getChildren(&loader);
            TriggerMng::getInstance()->parse(&loader, children, count);
            if (children && count > TriggerMng::kDocumentTriggerIndex) {
                const std::string text =
                    TriggerMng::documentTriggersToJson(&loader, children + TriggerMng::kDocumentTriggerIndex);
                if (!scenetriggerfuzz::parsesAsJson(text))
                    problem = "a document's trigger list converted to text that is not JSON";
            }
        }
    }
    TriggerMng::destroyInstance();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}
