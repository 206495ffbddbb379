// The checks of kqcatalog check that need no network: what the program would ignore,
// refuse or misread in a catalog. sign runs them too, so nothing they flag is signed.
#pragma once
#include "catalog/ini_parse.h"
#include "kqcatalog/report.h"

namespace tool {

// keyed: as the program reads a catalog taken under a key, where the address it uses
// must have its digest. The numbers of categories and items go to the counters.
void CheckCatalog(const catalog::IniDoc& doc, bool keyed, Report& report, size_t* categories = nullptr,
                  size_t* items = nullptr);

}  // namespace tool
