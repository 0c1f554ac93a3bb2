#pragma once
// Seam: how other threads hand work back to the main thread. The engine's
// scheduler provides this as performFunctionInEngineThread (functions run in
// order at the end of its update); an adapter over it implements this
// interface. LocalEngineThreadQueue stands in until then and in tests.
//
// performFunctionInEngineThread may be called from any thread; the function
// runs later on the main thread.

#include <functional>

namespace e2d {

class EngineThreadQueue {
public:
    virtual ~EngineThreadQueue() = default;
    virtual void performFunctionInEngineThread(std::function<void()> function) = 0;
};

} // namespace e2d
