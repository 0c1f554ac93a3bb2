#pragma once
// Owns one script function id handed out by the script bridge and gives it
// back to the installed engine when it dies, so the script function is freed
// exactly once.

#include "base/Ref.h"

namespace e2d {

class ScriptHandlerEntry : public Ref {
public:
    // Autoreleased entry for the handler id (0 means no script function).
    static ScriptHandlerEntry* create(int handler);

    ~ScriptHandlerEntry() override;

    int getHandler() const { return _handler; }
    // Process-wide serial number; the first entry gets 1.
    int getEntryId() const { return _entryId; }

protected:
    explicit ScriptHandlerEntry(int handler);

    int _handler;
    int _entryId;
};

} // namespace e2d
