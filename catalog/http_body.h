// What a fetch keeps of an HTTP answer, decided apart from the network so that every
// rule can be tried without a server: only a 2xx answer, no body above the bound, and
// a body that ends before its announced length is a failure, not a shorter body.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

class HttpBody {
public:
    static const uint64_t kNoLength = UINT64_MAX;  // the answer announced no length

    HttpBody(unsigned status, uint64_t announced, size_t bound);

    // Whether reading goes on: not failed, not ended.
    bool Reading() const { return !failed_ && !ended_; }
    // A piece read; the body fails once it passes the bound or the announced length.
    void Add(std::string_view piece);
    // The server ended the body (a read of nothing): short of the announced length, it fails.
    void End();
    // A read that failed, an abort or a time-out.
    void Fail() { failed_ = true; }

    // The whole body when it ended well; empty otherwise.
    std::string Take();

private:
    uint64_t announced_;
    size_t bound_;
    bool failed_ = false;
    bool ended_ = false;
    std::string bytes_;
};

}  // namespace catalog
