#pragma once
// Labels whose text can be set and read back.

#include <string>

namespace e2d {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace e2d
