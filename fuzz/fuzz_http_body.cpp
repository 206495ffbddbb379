// HttpGet's body: a body comes back only from a 2xx answer that ended as announced
// within the bound, and then it is every byte read, in order; otherwise the failure
// is named.
#include "catalog/http_body.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    static const unsigned kStatuses[] = {200, 204, 206, 299, 300, 199, 404, 500, 0};
    unsigned status = in.Bool() ? kStatuses[in.Byte() % 9] : in.Number(1000);
    size_t bound = in.Number(300);
    uint64_t announced = in.Bool()   ? catalog::HttpBody::kNoLength
                         : in.Bool() ? in.Number(400)
                                     : in.Number64();
    catalog::HttpBody body(status, announced, bound);
    std::string read;
    bool failed = false, ended = false;
    while (!in.Empty() && body.Reading()) {
        uint8_t step = in.Byte() % 8;
        if (step == 0) {
            body.End();
            ended = true;
        } else if (step == 1) {
            body.Fail();
            failed = true;
        } else {
            std::string piece = in.Bytes(100);
            body.Add(piece);
            read += piece;
        }
    }
    catalog::FetchFailure why = body.Failure();
    std::string result = body.Take();
    bool good = status >= 200 && status <= 299 && ended && !failed && read.size() <= bound &&
                (announced == catalog::HttpBody::kNoLength || read.size() == announced);
    FUZZ_CHECK(result == (good ? read : std::string()));
    // A failure is said for what it is: the status first, then a body above the bound.
    bool statusBad = status < 200 || status > 299;
    bool noLength = announced == catalog::HttpBody::kNoLength;
    if (good || (!ended && !failed && !statusBad && read.size() <= bound &&
                 (noLength || (announced <= bound && read.size() <= announced))))
        FUZZ_CHECK(why == catalog::FetchFailure::None);
    else if (statusBad)
        FUZZ_CHECK(why == catalog::FetchFailure::Status);
    else
        FUZZ_CHECK(why != catalog::FetchFailure::None);
    return 0;
}
