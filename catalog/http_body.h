// What a fetch keeps of an HTTP answer, decided apart from the network so that every
// rule can be tried without a server: only a 2xx answer, no body above the bound, and
// a body that ends before its announced length is a failure, not a shorter body.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

// Why a fetch gave no body.
enum class FetchFailure {
    None,
    NotAnAddress,   // no http, https or ftp address
    Status,         // the answer's status is not 2xx
    CannotConnect,  // nothing answers at the address, or its name is unknown
    ProxyRefused,   // the proxy of Windows' settings does not answer
    TimedOut,       // nothing came for too long, or the whole took too long
    Certificate,    // the server's certificate is not trusted
    Downgrade,      // an https:// address sent the fetch on to a plain one
    Broken,         // the connection broke off, or the body is not what was announced
    TooLarge,       // the body is above the bound
    Other,          // another error of the system's
    Aborted,
};

class HttpBody {
public:
    static const uint64_t kNoLength = UINT64_MAX;  // the answer announced no length

    HttpBody(unsigned status, uint64_t announced, size_t bound);

    // Whether reading goes on: not failed, not ended.
    bool Reading() const { return failure_ == FetchFailure::None && !ended_; }
    // A piece read; the body fails once it passes the bound or the announced length.
    void Add(std::string_view piece);
    // The server ended the body (a read of nothing): short of the announced length, it fails.
    void End();
    // A read that failed, an abort or a time-out.
    void Fail(FetchFailure why = FetchFailure::Broken);

    // The whole body when it ended well; empty otherwise.
    std::string Take();
    // What went wrong; None while reading and for a whole body.
    FetchFailure Failure() const { return failure_; }

private:
    uint64_t announced_;
    FetchFailure failure_ = FetchFailure::None;
    size_t bound_;
    bool ended_ = false;
    std::string bytes_;
};

}  // namespace catalog
