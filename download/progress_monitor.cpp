#include "download/progress_monitor.h"

#include "app/app_state.h"
#include "download/downloader_process.h"
#include "download/readout.h"

namespace download {

namespace {

void SetIfAny(const wchar_t* label, const std::wstring& value) {
    if (!value.empty()) app::State().mainForm.SetText(label, value);
}

}  // namespace

void SetProgressBar(int percent) {
    form::Form& f = app::State().mainForm;
    RECT frame = f.Bounds(L"图片框9");
    int frameWidth = frame.right - frame.left;
    int width = int(static_cast<long long>(percent) * frameWidth / 100);
    if (width < 0) width = 0;
    if (width > frameWidth) width = frameWidth;
    f.SetWidth(L"标签34", width);
}

void ProgressTimerTick() {
    if (!DownloaderRunning()) return;
    app::AppState& s = app::State();
    form::Form& f = s.mainForm;
    ProgressReadout r;
    if (!ReadProgress(f.GetText(L"编辑框1"), r)) return;
    s.checksumPhaseSeen = r.verifying;
    f.SetText(L"透明标签36", L"下载速度:");
    f.SetText(L"透明标签20", r.progressCaption);
    f.SetText(L"透明标签32", r.amountCaption);
    f.SetText(L"透明标签3", r.itemCaption);
    if (r.moveBar) SetProgressBar(r.barPercent);
    SetIfAny(L"透明标签29", r.total);
    SetIfAny(L"透明标签30", r.done);
    SetIfAny(L"透明标签35", r.state);
    if (!r.percent.empty()) f.SetText(L"透明标签21", r.percent + L"%");
}

}  // namespace download
