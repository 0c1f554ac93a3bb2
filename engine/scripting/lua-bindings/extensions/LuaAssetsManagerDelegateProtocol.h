#pragma once
// The delegate a script gives the single-package updater
// ("cc.AssetsManager:setDelegate"): progress, success and errors go to the
// script handlers registered on this object (handler types 31, 32, 33), with
// the percent, nothing, or the error code. Owned by the updater's user
// object. Main thread only.

#include "base/Ref.h"
#include "network/AssetsManagerDelegateProtocol.h"

namespace e2d {

namespace extension {
class AssetsManager;
}

class LuaAssetsManagerDelegateProtocol : public Ref, public extension::AssetsManagerDelegateProtocol {
public:
    // Takes itself off the updater it was installed on when that updater
    // still lives and still reports here.
    ~LuaAssetsManagerDelegateProtocol() override;

    void onProgress(int percent) override;
    void onSuccess() override;
    void onError(ErrorCode errorCode) override;

    // Makes this the updater's delegate and remembers the updater.
    void installOn(extension::AssetsManager* manager);

private:
    extension::AssetsManager* _manager = nullptr;
};

} // namespace e2d
