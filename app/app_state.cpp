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
    s.catalogBytes.clear();
    s.workDirectory.clear();
    s.startupPassword.clear();
    s.listFontName.clear();
    if (s.menu) DestroyMenu(s.menu);
    s.menu = nullptr;
}

}  // namespace app
