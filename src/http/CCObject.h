#pragma once

namespace http {

// Base of every object that receives HTTP completions; completion callbacks are its members.
class CCObject {
public:
    virtual ~CCObject() = default;
};

}  // namespace http
