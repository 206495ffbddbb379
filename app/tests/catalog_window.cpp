/*
 * Fixture that writes a test's catalog to a scratch file, writes a config.ini choosing the UI
 * mode, opens the program's main window on that catalog and waits for the catalog loader to
 * finish. Open leads to OpenAddress, which calls StartOn and then WaitForLoader; TearDown undoes
 * the window and the config file.
 */
#include "app/tests/catalog_window.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "sys/program_files.h"
#include "catalog/catalog_loader.h"
#include "sys/gbk.h"
#include "sys/text.h"
#include "tests/support/gui_driver.h"

namespace test {

void CatalogWindowTest::Open(const std::wstring& catalog, int uiMode) {
    std::wstring text = catalog;
    // Each placeholder is replaced by its own length (8, 9, 5 characters); "{SERVER}" never
    // matches inside "{SERVER2}".
    for (size_t at; (at = text.find(L"{SERVER}")) != std::wstring::npos;) text.replace(at, 8, ServerUrl());
    for (size_t at; (at = text.find(L"{SERVER2}")) != std::wstring::npos;)
        text.replace(at, 9, SecondServerUrl());
    for (size_t at; (at = text.find(L"{FAR}")) != std::wstring::npos;) text.replace(at, 5, FarServerUrl());
    catalogFile_ = scratch_ / L"catalog.ini";
    // The catalog is written as GBK bytes.
    ASSERT_TRUE(WriteFileBytes(catalogFile_, sys::ToGbk(text)));
    OpenAddress(catalogFile_, uiMode);
}

void CatalogWindowTest::OpenAddress(const std::wstring& address, int uiMode) {
    StartOn(address, uiMode);
    WaitForLoader();
}

void CatalogWindowTest::StartOn(const std::wstring& address, int uiMode) {
    ASSERT_TRUE(PinDownloadDirectory());
    ASSERT_TRUE(WriteFileBytes(sys::ProgramDirectory() + L"\\config.ini",
                               "[Config]\r\nUIType=" + std::to_string(uiMode) + "\r\n"));
    ASSERT_TRUE(app::OpenMainWindowOn(address));
}

void CatalogWindowTest::WaitForLoader() {
    Pump(50);
    // Waits up to 20 s; the pumps around it let messages queued before and after the loader be
    // handled.
    ASSERT_TRUE(WaitUntil([] { return !catalog::LoaderRunning(); }, 20000));
    Pump(100);
}

void CatalogWindowTest::TearDown() {
    // Tests often destroy the window themselves, so it is destroyed only if it still exists.
    if (IsWindow(Form().Handle())) DestroyWindow(Form().Handle());
    ForgetUserChoices();
    DeleteFileW((sys::ProgramDirectory() + L"\\config.ini").c_str());
}

form::Form& CatalogWindowTest::Form() {
    return app::State().mainForm;
}

}  // namespace test
