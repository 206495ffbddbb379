// The program's main window opened on a catalog of the test's own, for tests that
// drive the whole window as a user would.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "form/form.h"
#include "tests/support/test_support.h"

namespace test {

class CatalogWindowTest : public testing::Test {
protected:
    // catalog: the catalog as text, "{SERVER}" standing for the test server's address
    // ("{SERVER2}" its second port, "{FAR}" the server 50 ms away).
    // Waits until the catalog loader has finished.
    void Open(const std::wstring& catalog, int uiMode = 1);
    // Opens the window on a catalog address as it is (a file or URL).
    void OpenAddress(const std::wstring& address, int uiMode = 1);
    // The same without waiting for the loader.
    void StartOn(const std::wstring& address, int uiMode = 1);
    void WaitForLoader();
    void TearDown() override;

    form::Form& Form();

    ScratchDir scratch_;
    std::wstring catalogFile_;  // where Open wrote the catalog
};

}  // namespace test
