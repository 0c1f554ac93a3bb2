#pragma once
// A director on the shared GL context, a searched resource folder (from the
// sprite fixture) and the studio singletons reset after every test.

#include "2d/sprites/SpriteFixture.h"

#include "2d/actions/ActionManager.h"
#include "base/Log.h"
#include "editor-support/studio/CSLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/action/ActionManagerEx.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "fixtures/StudioFixtures.h"
#include "support/LogCapture.h"

#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

class StudioFixture : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logCapture.emplace();
    }

    void TearDown() override
    {
        logCapture.reset();
        // Actions left on detached nodes hold those nodes.
        if (Director::hasInstance())
            Director::getInstance()->getActionManager()->removeAllActions();
        // Animations hold the widgets they animate.
        ::studio::ActionManagerEx::destroyInstance();
        CSLoader::destroyInstance();
        ::studio::timeline::ActionTimelineCache::destroyInstance();
        ::studio::JsonValueHelper::destroyInstance();
        // Layouts shown from the editor's files leave the converter in
        // simulator mode, which changes how later XML is read.
        if (auto* serializer = ::studio::CsbSerializer::getInstance())
            serializer->setSimulatorMode(false);
        SpriteFixture::TearDown();
    }

    bool loggedLine(const std::string& text) const { return logCapture->contains(text); }

    static Data dataOf(const std::string& bytes)
    {
        Data data;
        data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::int64_t>(bytes.size()));
        return data;
    }

    std::optional<LogCapture> logCapture;
};

} // namespace e2d::test
