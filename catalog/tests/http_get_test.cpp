#include <gtest/gtest.h>

#include <thread>

#include "catalog/http_get.h"
#include "tests/support/test_support.h"

namespace catalog {
namespace {

std::wstring Url(const std::wstring& path) {
    return test::ServerUrl() + path;
}

TEST(HttpGet, ReadsTheWholeBodyHoweverItArrives) {
    ASSERT_FALSE(test::ServerUrl().empty());
    struct Case {
        const wchar_t* path;
        size_t size;
    } cases[] = {
        {L"/gen/100000", 100000},              // with Content-Length, many reads
        {L"/gen/100000?nolength=1", 100000},   // no length: up to the closed connection
        {L"/gen/300000?rate=600000", 300000},  // slowly, in small pieces
        {L"/gen/0", 0},                        // an empty body is a (successful) empty result
    };
    for (const Case& c : cases) {
        std::string body = HttpGet(Url(c.path));
        EXPECT_EQ(body.size(), c.size) << c.path;
        EXPECT_TRUE(body == test::GeneratedBytes(c.size)) << c.path;
    }
}

TEST(HttpGet, FailedFetchesGiveNothing) {
    const wchar_t* paths[] = {
        L"/gen/100?status=404",  // an error page is no catalog
        L"/gen/100?status=500",
        L"/gen/5000?length=9000",    // the body ends before its announced length
        L"/gen/100000?cut=40000",    // the connection drops mid-body
        L"/gen/10?length=70000000",  // far larger than any catalog
        L"/fixtures/missing.ini",
    };
    for (const wchar_t* p : paths) EXPECT_EQ(HttpGet(Url(p)), "") << p;
    EXPECT_EQ(HttpGet(L"http://127.0.0.1:1/none"), "");  // nothing listens there
    EXPECT_EQ(HttpGet(L"C:\\not\\a\\url"), "");
}

TEST(HttpGet, AbortEndsAFetchInProgress) {
    HttpAbort abort;
    std::string body = "untouched";
    DWORD start = GetTickCount();
    std::thread fetch([&] { body = HttpGet(Url(L"/gen/2000000?rate=50000"), &abort); });  // 40 s to send
    Sleep(500);
    abort.Abort();
    fetch.join();
    EXPECT_EQ(body, "");
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ(HttpGet(Url(L"/gen/10"), &abort), "");  // an aborted loader fetches nothing more
}

TEST(HttpGet, BodiesAreBoundInSizeAndTime) {
    EXPECT_EQ(HttpGet(Url(L"/gen/5000"), nullptr, 5000).size(), 5000u);
    EXPECT_EQ(HttpGet(Url(L"/gen/5001"), nullptr, 5000), "");             // announced above the bound
    EXPECT_EQ(HttpGet(Url(L"/gen/5001?nolength=1"), nullptr, 5000), "");  // found above it on the way
    EXPECT_EQ(HttpGet(Url(L"/gen/3?trickle=1"), nullptr, 5000, 6000).size(), 3u);  // slow but in time

    // One byte a second for a minute, a body that stops half-way, an answer that does
    // not come: each given up when the fetch's time is out.
    for (const wchar_t* path : {L"/gen/60?trickle=1", L"/gen/100?stall=30000", L"/gen/10?delay=30000"}) {
        DWORD start = GetTickCount();
        EXPECT_EQ(HttpGet(Url(path), nullptr, kMaxBodyBytes, 2000), "") << path;
        DWORD took = GetTickCount() - start;
        EXPECT_GE(took, 1900u) << path;
        EXPECT_LT(took, 4000u) << path;
    }
    EXPECT_EQ(HttpGet(Url(L"/gen/10")), test::GeneratedBytes(10));  // the time of one fetch only
}

// A server that says nothing for the silence limit is given up, before the answer or
// in the middle of the body; one whose body keeps moving may take longer than that.
TEST(HttpGet, SilenceEndsAFetchAMovingBodyDoesNot) {
    for (const wchar_t* path : {L"/gen/10?delay=30000", L"/gen/100?stall=30000"}) {
        DWORD start = GetTickCount();
        FetchResult got = HttpFetch(Url(path), nullptr, kMaxBodyBytes, 30000, 2000);
        DWORD took = GetTickCount() - start;
        EXPECT_EQ(got.body, "") << path;
        EXPECT_EQ(got.failure, FetchFailure::TimedOut) << path;
        EXPECT_GE(took, 1900u) << path;
        EXPECT_LT(took, 5000u) << path;
    }
    DWORD start = GetTickCount();
    FetchResult slow = HttpFetch(Url(L"/gen/4?trickle=1"), nullptr, kMaxBodyBytes, 30000, 2500);
    EXPECT_EQ(slow.body, test::GeneratedBytes(4));
    EXPECT_EQ(slow.failure, FetchFailure::None);
    EXPECT_GT(GetTickCount() - start, 3000u) << "longer than the silence limit, and still whole";
}

// A read blocked on a server that sends nothing more ends as soon as another thread
// aborts; aborting over and over while fetches come and go closes each handle once.
TEST(HttpGet, AbortEndsABlockedReadAtOnce) {
    HttpAbort abort;
    std::string body = "untouched";
    DWORD aborted = 0;
    std::thread fetch([&] { body = HttpGet(Url(L"/gen/100?stall=30000"), &abort); });
    Sleep(1500);
    aborted = GetTickCount();
    abort.Abort();
    fetch.join();
    EXPECT_LT(GetTickCount() - aborted, 1000u);
    EXPECT_EQ(body, "");

    for (int i = 0; i < 20; ++i) {
        HttpAbort each;
        std::string got = "untouched";
        std::thread t([&] { got = HttpGet(Url(L"/gen/100000?rate=1000000"), &each); });
        Sleep(i * 7 % 50);
        each.Abort();
        each.Abort();
        t.join();
        EXPECT_TRUE(got.empty() || got == test::GeneratedBytes(100000)) << i;
    }
    EXPECT_EQ(HttpGet(Url(L"/gen/10")), test::GeneratedBytes(10));  // WinINet still works
}

}  // namespace
}  // namespace catalog
