#pragma once
// A Ref for tests that counts its own destruction into a caller's counter
// and can run an action from its destructor (to test what happens when
// releases cascade).

#include "base/Ref.h"

#include <functional>
#include <utility>

namespace e2d::test {

class CountedRef : public Ref {
public:
    explicit CountedRef(int* deaths = nullptr, std::function<void()> onDestroy = {})
        : _deaths(deaths), _onDestroy(std::move(onDestroy))
    {
    }
    ~CountedRef() override
    {
        if (_deaths) {
            ++*_deaths;
        }
        if (_onDestroy) {
            _onDestroy();
        }
    }

    // Ref's constructor is protected; tests make objects through these.
    static CountedRef* make(int* deaths = nullptr, std::function<void()> onDestroy = {})
    {
        return new CountedRef(deaths, std::move(onDestroy));
    }

private:
    int* _deaths;
    std::function<void()> _onDestroy;
};

} // namespace e2d::test
