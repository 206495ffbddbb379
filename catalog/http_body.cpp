#include "catalog/http_body.h"

namespace catalog {

HttpBody::HttpBody(unsigned status, uint64_t announced, size_t bound) : announced_(announced), bound_(bound) {
    failed_ = status < 200 || status > 299 || (announced != kNoLength && announced > bound);
}

void HttpBody::Add(std::string_view piece) {
    if (!Reading()) return;
    uint64_t size = bytes_.size() + (uint64_t)piece.size();
    if (size > bound_ || (announced_ != kNoLength && size > announced_)) {
        Fail();
        return;
    }
    bytes_.append(piece);
}

void HttpBody::End() {
    if (!Reading()) return;
    ended_ = true;
    if (announced_ != kNoLength && bytes_.size() != announced_) Fail();  // cut off on the way
}

std::string HttpBody::Take() {
    if (failed_ || !ended_) return {};
    return std::move(bytes_);
}

}  // namespace catalog
