/*
 * Collects an HTTP body piece by piece and keeps the first failure, so Take yields bytes only
 * after a clean End.
 */
#include "catalog/http_body.h"

namespace catalog {

// A non-2xx status or an announced length above the bound fails the body before any byte arrives.
HttpBody::HttpBody(unsigned status, uint64_t announced, size_t bound) : announced_(announced), bound_(bound) {
    if (status < 200 || status > 299)
        failure_ = FetchFailure::Status;
    else if (announced != kNoLength && announced > bound)
        failure_ = FetchFailure::TooLarge;
}

void HttpBody::Add(std::string_view piece) {
    if (!Reading()) return;
    uint64_t size = bytes_.size() + (uint64_t)piece.size();
    // With 90 bytes held and a 20-byte piece, an announced length of 100 gives Broken, while a
    // bound of 100 gives TooLarge.
    if (size > bound_ || (announced_ != kNoLength && size > announced_)) {
        Fail(size > bound_ ? FetchFailure::TooLarge : FetchFailure::Broken);
        return;
    }
    bytes_.append(piece);
}

void HttpBody::End() {
    if (!Reading()) return;
    ended_ = true;
    if (announced_ != kNoLength && bytes_.size() != announced_) Fail();  // cut off on the way
}

void HttpBody::Fail(FetchFailure why) {
    if (failure_ == FetchFailure::None) failure_ = why;
}

std::string HttpBody::Take() {
    // A body that was never ended yields nothing, even when no failure was recorded.
    if (failure_ != FetchFailure::None || !ended_) return {};
    return std::move(bytes_);
}

}  // namespace catalog
