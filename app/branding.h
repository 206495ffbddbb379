// The branding record: carried inside a branded copy of the program (made by
// /brand:), or, for an unbranded copy, "branding.ini" beside it. Its [Branding]
// section gives Caption, CatalogAddress and CatalogKey (GBK text).
#pragma once
#include <string>

#include "app/startup_rules.h"

namespace app {

// The record inside the program when embedded holds one (the program's own record
// resource); else branding.ini in programDirectory; else no record.
BrandingRecord ReadBrandingRecord(const std::wstring& programDirectory, const std::string& embedded);

// Why a record cannot serve (no [Branding] section, a CatalogKey that is no usable
// key); empty when it can.
std::wstring BrandingRecordProblem(const std::string& record);

// Writes a copy of program (this program, or another copy of it) to out with the record
// of the file at recordPath inside it. Empty when done; otherwise what stopped it
// (nothing is left at out).
std::wstring WriteBrandedCopy(const std::wstring& recordPath, const std::wstring& program,
                              const std::wstring& out);

}  // namespace app
