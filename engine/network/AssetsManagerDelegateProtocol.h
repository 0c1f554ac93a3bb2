#pragma once
// What the single-package updater reports, on the main thread: progress of
// the package download, success once the package is installed, or one error.

#include <cstdint>

namespace e2d {
namespace extension {

class AssetsManagerDelegateProtocol {
public:
    enum class ErrorCode : int32_t {
        CREATE_FILE = 0,    // the downloaded package could not be put in place
        NETWORK = 1,        // any other download failure
        NO_NEW_VERSION = 2, // the installed version is the current one
        UNCOMPRESS = 3,     // the package could not be unpacked
    };

    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void onError(ErrorCode errorCode) = 0;
    virtual void onProgress(int percent) = 0;
    virtual void onSuccess() = 0;
};

} // namespace extension
} // namespace e2d
