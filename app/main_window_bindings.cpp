// What each input of the main window does: every control bound here, by its designer
// name, to its handler, each key once, and the window's own hooks. Enter and Space
// press the control that has the keyboard (a button's Click, a row's RowClick).
#include <windows.h>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "download/progress_monitor.h"

namespace app {

void BindMainWindow() {
    using form::Click;
    form::Form& f = State().mainForm;

    // The title bar.
    f.On(kMenuButton, [](const Click&) { ShowMenu(); });
    f.On(kMinimizeButton, [](const Click&) { MinimizeMainWindow(); });
    f.On(kCloseButton, [](const Click&) { OnCloseButton(); });
    for (const wchar_t* name : {kTitleLabel, kTabs, kPanel})
        f.On(name, [](const form::MouseDown&) { DragWindow(); });
    f.On(form::kWindowItself, OnMenuCommand);

    // The categories, the search and the lists.
    f.On(kCategoryTree, OnCategorySelected);
    f.On(kCategoryTree, [](const form::FocusLeft&) { OnCategoryTreeLeft(); });
    f.On(kSearchBox, [](const form::TextChange&) { OnSearchTextChanged(); });
    f.On(kItemListBox, OnRowDownloadButton);
    f.List(kItemListView).ServeRows(State().mainView.MultiTaskRows());
    f.OnRowPicture(kItemListView, [](int row) { return State().mainView.RowPicture(row); });
    f.On(kSelectAllCheckBox, [](const Click&) { OnSelectAll(); });
    f.On(kSelectUpdatableCheckBox, [](const Click&) { OnSelectUpdatable(); });
    f.On(kDownloadTickedButton, [](const Click&) { OnDownloadTickedButton(); });
    f.On(kRunAfterDownloadCheckBox, [](const Click&) { OnRunAfterDownloadClicked(); });

    // The loading panel and the download page.
    f.On(kRetryButton, [](const Click&) { StartCatalogLoad(); });
    f.On(kCancelButton, [](const Click&) { OnCancelDownload(); });
    f.On(form::kWindowItself,
         [](const form::Tick&) { download::ProgressTimerTick(State().mainView, State().flows); });

    // The keys of the whole window.
    f.OnKey(VK_ESCAPE, false, OnEscape);
    f.OnKey('F', true, FocusSearch);
    f.OnKey(VK_F5, false, OnRefreshList);

    // The window itself.
    f.OnPaint(PaintTitleBar);
    f.OnDpiChanged(ScaleLists);
    f.OnCloseQuery(OnMainWindowClosing);
    f.OnDestroy(OnMainWindowDestroyed);
}

}  // namespace app
