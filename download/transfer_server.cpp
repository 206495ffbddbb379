/*
 * Asks the addresses in turn, by HEAD request, what they say of a file. The first successful
 * answer becomes ServerFacts; otherwise the first failure cause met is reported.
 */
#include "download/transfer_server.h"

#include "catalog/http_get.h"
#include "download/downloader_command.h"
#include "form/message_loop.h"

namespace download {

namespace {

// A validator is kept only as printable ASCII, as the record keeps it.
std::string AsciiOrNothing(const std::wstring& text) {
    std::string ascii;
    for (wchar_t c : text) {
        // A single character outside printable ASCII drops the whole value, which ServerFacts then
        // reads as not said.
        if (c < 32 || c > 126) return {};
        ascii += char(c);
    }
    return ascii;
}

}  // namespace

bool AskServer(FlowContext& flow, const std::vector<std::wstring>& addresses, ServerFacts& facts,
               std::wstring* answered, Failure* trouble) {
    Failure met;
    for (const std::wstring& address : addresses) {
        catalog::HttpAbort abort;
        catalog::HttpHeadAnswer answer;
        bool wanted = true;
        // The request runs while the window keeps answering. The second function is polled, and
        // once a stop is asked it aborts the request.
        form::RunKeepingWindowsAlive(
            [&](const volatile LONG&) { answer = catalog::HttpHead(DownloadAddress(address), &abort); },
            [&] {
                wanted = !flow.state.StopRequested();
                if (!wanted) abort.Abort();
                return wanted;
            });
        // A stop returns at once and leaves trouble unset.
        if (!wanted) return false;
        if (answer.status >= 200 && answer.status < 300) {
            facts = {answer.length, AsciiOrNothing(answer.etag), answer.modified};
            if (answered) *answered = address;
            return true;
        }
        // Only the first cause met is kept. A 4xx answer records none, so trouble can come back
        // with Cause::None.
        if (met.cause == Cause::None && answer.status >= 500 && answer.status < 600)
            met = {Cause::ServerError, int(answer.status)};
        if (met.cause == Cause::None && answer.refused) met = {Cause::Unreachable};
    }
    if (trouble) *trouble = met;
    return false;
}

}  // namespace download
