#include "app/app_state.h"

namespace app {

AppState& State() {
    // Made once and never destroyed by the run time: the exit routine releases
    // what it holds, and nothing runs after that.
    static AppState* state = new AppState();
    return *state;
}

void ReleaseState() {
    AppState& s = State();
    s.caption.clear();
    s.catalogAddress.clear();
    s.downloadDirectory.clear();
    s.listFontName.clear();
    if (s.menu) DestroyMenu(s.menu);
    s.menu = nullptr;
}

download::FlowContext MainWindowFlow() {
    AppState& s = State();
    return {s.mainView, s.flows, s.downloadDirectory};
}

}  // namespace app
