// The commands of kqcatalog. Each takes the arguments after its name and answers the
// exit status (console.h).
#pragma once
#include <string>
#include <vector>

namespace tool {

using Arguments = std::vector<std::wstring>;

int Check(const Arguments& args);
int Fill(const Arguments& args);
int Verify(const Arguments& args);
int Sign(const Arguments& args);
int NewKey(const Arguments& args);
int Brand(const Arguments& args);

}  // namespace tool
