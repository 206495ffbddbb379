// What is known of a partial download between runs. Beside <File>.part lies a small
// record (<File>.part.origin) of where its bytes came from and what the server said
// of the file then, so a later run continues it only while the server's file is the
// same one, and knows a transfer that completed but was not yet checked or moved.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace download {

// What a server says of a file; a zero or empty value was not said.
struct ServerFacts {
    uint64_t length = 0;
    std::string etag;      // as sent, quotes and all
    int64_t modified = 0;  // Last-Modified, in seconds since 1970
};

// False when the length or a validator that both give differs: the server's file changed.
bool SameFile(const ServerFacts& then, const ServerFacts& now);

// A file of the download folder is what the server has now: the length the server
// gives, and a last-write time within 2 s of its Last-Modified (the downloader gives
// a finished file the server's time; FAT keeps times to 2 s). Without both, unknown.
bool MatchesServer(uint64_t fileBytes, int64_t fileWritten, const ServerFacts& now);

struct PartialRecord {
    std::string source;  // SourceOf the address its bytes came from
    ServerFacts facts;
    int64_t saved = 0;      // when the record was written, in seconds since 1970
    bool complete = false;  // the transfer completed: the file waits only for its check or move
};

// A digest of the address (trimmed): the record keeps no address text.
std::string SourceOf(std::wstring_view address);

// Lines of "key=value", ASCII only.
std::string FormatPartialRecord(const PartialRecord& record);
// False when the text is no record.
bool ParsePartialRecord(std::string_view text, PartialRecord& record);

// The partial file of a job as it lies in the download folder.
struct PartialFile {
    bool exists = false;
    uint64_t bytes = 0;
    int64_t written = 0;       // last write, in seconds since 1970
    bool controlFile = false;  // aria2c's own record of the pieces it holds
    bool recorded = false;     // the record beside it could be read
    PartialRecord record;
};

// What aria2c's control file (version 1, as it writes it for a web or FTP address) says
// it holds of the file: the bytes of its finished pieces and of the finished blocks of
// pieces under way, and the file's length. False when the bytes are no such file or
// contradict themselves.
bool ReadControlFile(std::string_view bytes, uint64_t& heldBytes, uint64_t& totalBytes);

enum class PartialChoice {
    StartAfresh,  // delete it: the download begins at 0
    Continue,     // the downloader goes on from what it holds
    Finished,     // its transfer completed: check and move it, fetch nothing
};

// A partial file untouched for longer than this starts afresh.
const int64_t kPartialShelfLifeSeconds = 7 * 24 * 3600;

// A partial file without the program's record beside it is never continued (nobody can
// say where its bytes came from). now: what the server says at this run, null when it said nothing. source:
// SourceOf the address that said it (or that this run fetches from). anySource: the run's addresses all serve
// one file whose digest is checked, so bytes from any of them may be continued while the length stays.
PartialChoice ChoosePartial(const PartialFile& partial, const ServerFacts* now, const std::string& source,
                            bool anySource, int64_t nowSeconds);

}  // namespace download
