// Item pictures fetched while their list is on view: a list shows its rows at once
// (the kept picture file, else the default picture), and each item's own picture is
// fetched from its ICONUrl on a few threads, in row order, and shown as it arrives.
// A fetched picture is kept in its file in the work directory with the server's
// validators beside it, so the next time it is asked for only if it changed.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "catalog/loader_view.h"

namespace catalog {

// An item's picture is a small icon: a larger body is no picture of ours, and the row
// shows the default one instead.
const size_t kMaxPictureBytes = 2u * 1024 * 1024;

struct WantedPicture {
    std::wstring title;
    std::wstring url;   // the item's ICONUrl
    std::wstring file;  // its picture file; empty when the title names no file of ours
};

// The window's thread: fetches the pictures of the list just filled, in the order
// given (the rows on screen first), abandoning those of the list before. A picture
// that arrives and differs from its file is kept there and shown through
// view.ShowItemPicture; a 304 keeps the file, a failure changes nothing. A picture
// asked for already since the catalog was loaded is not asked again.
void FetchItemPictures(LoaderView& view, const std::vector<WantedPicture>& wanted);

// Abandons the pictures still wanted (a newer list, the window closing): fetches under
// way return at once and nothing more is shown. Any thread.
void AbandonItemPictures();

// A row is being drawn: its picture, when still waiting its turn, goes first.
void HurryItemPicture(const std::wstring& title);

// A catalog loaded anew: every picture is asked again (conditionally) when next listed.
void ForgetCheckedPictures();

// Waits (up to timeoutMs) until no picture is waiting or being fetched, handling the
// window work the fetches send meanwhile; true when none is. For tests and benchmarks.
bool WaitForPicturesIdle(int timeoutMs);

// Where the validators of a picture file are kept: beside it.
std::wstring PictureValidatorsPath(const std::wstring& pictureFile);

}  // namespace catalog
