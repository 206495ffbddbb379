// What a command found, said once at its end: one line per problem on standard output
// ("<line>: <section>: <key>: <problem>"), or with --json one JSON object a publisher's
// CI can read.
#pragma once
#include <string>
#include <vector>

namespace tool {

struct Finding {
    std::wstring section, key, message;
    unsigned line = 0;  // 1 for the first line of the file; 0 for none
};

// A JSON member: "name": value, the value already JSON.
struct JsonMember {
    std::string name, value;
};

std::string Utf8Of(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

std::string JsonText(const std::wstring& text);  // a quoted JSON string
std::string JsonNumber(unsigned long long n);

class Report {
public:
    explicit Report(bool json) : json_(json) {}
    void Add(Finding finding) { findings_.push_back(std::move(finding)); }
    void Add(const std::wstring& section, const std::wstring& key, const std::wstring& message,
             unsigned line) {
        findings_.push_back({section, key, message, line});
    }
    const std::vector<Finding>& Findings() const { return findings_; }
    bool Json() const { return json_; }
    // Text: the problems, one line each. JSON: {"problems": [...], the members}.
    void Print(const std::vector<JsonMember>& members = {}) const;

private:
    bool json_;
    std::vector<Finding> findings_;
};

// "<line>: <section>: <key>: <problem>", the line left out when there is none.
std::wstring FindingLine(const Finding& finding);

}  // namespace tool
