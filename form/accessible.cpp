/*
 * Serves assistive technology from the program's AccessibleNode trees through IAccessible.
 * AnswerGetObject wraps a window's root node in an AccessibleObject that also holds Windows'
 * standard object for the client area; objects for children are made on demand from Child and hold
 * a reference to their parent instead. Each call checks its out pointers, then Alive (giving
 * RPC_E_DISCONNECTED once the node is gone), then runs its work inside Answer. Assistive
 * technology numbers children from 1, with CHILDID_SELF for the object itself, while nodes count
 * from 0; where the root node has no answer, the standard object gives one.
 */
#include "form/accessible.h"

#include <oleacc.h>

#include <type_traits>

namespace form {

namespace {

// Work done for assistive technology runs inside Windows' calls: nothing may
// throw back into them.
template <typename Work>
HRESULT Answer(Work&& work) noexcept {
    // Any exception, bad_alloc included, becomes E_OUTOFMEMORY, because a C++ exception must not
    // cross the COM boundary into the caller.
    try {
        return work();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Empty text is answered with S_FALSE and a null BSTR. Otherwise the BSTR is allocated with the
// text's length, and the caller owns and frees it.
HRESULT Text(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = SysAllocStringLen(text.data(), (UINT)text.size());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// CHILDID_SELF in a VT_I4 variant names the object itself; anything else is a child number or is
// invalid.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// Windows' own accessible object for the window's client area, with a reference the caller must
// release; null when it cannot be made.
IAccessible* StandardObject(HWND window) {
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))))
        return nullptr;
    return standard;
}

// One node as a COM object. The object of the client area holds Windows' own
// object of the window; the objects of its children hold their parent.
class AccessibleObject final : public IAccessible {
public:
    // standard is adopted without an AddRef and released in the destructor, while parent gets its
    // own reference here, so a child object keeps its parent alive. refs_ starting at 1 is the
    // creator's reference.
    AccessibleObject(std::unique_ptr<AccessibleNode> node, HWND window, IAccessible* standard,
                     IAccessible* parent)
        : node_(std::move(node)), window_(window), standard_(standard), parent_(parent) {
        if (parent_) parent_->AddRef();
    }
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // IAccessible derives from IDispatch, which derives from IUnknown, so the one pointer
        // serves all three identities.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&refs_); }
    // The destructor is private, so only the last Release deletes the object.
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return (ULONG)left;
    }

    // IDispatch: assistive technology calls the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        // No type information is offered, so callers cannot go through Invoke, which answers
        // E_NOTIMPL.
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        // A child's parent is the object that made it. The root asks the standard object, which
        // gives the window's place among Windows' objects.
        if (parent_) return parent_->QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(out));
        return standard_ ? standard_->get_accParent(out) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&] {
            *count = node_->ChildCount();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&]() -> HRESULT {
            // Child numbers run from 1 to ChildCount: with 3 children, lVal 3 becomes Child(2) and
            // 4 is rejected. Each call makes a fresh object and hands it over with its one
            // reference.
            if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > node_->ChildCount()) return E_INVALIDARG;
            *out = ChildObject(child.lVal - 1);
            return *out ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        return Ask(child, out, [&](const AccessibleNode& n) -> HRESULT {
            std::wstring name = n.Name();
            // Only the root itself falls back to the window's name as the standard object gives
            // it; a child with no name answers S_FALSE.
            if (name.empty() && &n == node_.get() && standard_) return standard_->get_accName(child, out);
            return Text(name, out);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        return Ask(child, out, [&](const AccessibleNode& n) { return Text(n.Value(), out); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return Ask(child, out, [&](const AccessibleNode& n) { return Text(n.Description(), out); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return Ask(child, out, [&](const AccessibleNode& n) {
            out->vt = VT_I4;
            out->lVal = n.Role();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        return Ask(child, out, [&](const AccessibleNode& n) {
            out->vt = VT_I4;
            out->lVal = n.State();
            return S_OK;
        });
    }
    // There is no help text, so the answer is S_FALSE and a null BSTR whatever the child.
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return Text({}, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        // Only the root has a standard object, so only the root, asked about itself, can give the
        // window's shortcut.
        if (IsSelf(child) && standard_) return standard_->get_accKeyboardShortcut(child, out);
        return Text({}, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&] {
            // A focused child comes first. Otherwise the root reports itself when its window has
            // the keyboard; child objects have no standard object, so they never report themselves
            // here.
            int focused = node_->FocusedChild();
            if (focused >= 0) return ChildVariant(focused, out);
            if (standard_ && GetFocus() == window_) {
                out->vt = VT_I4;
                out->lVal = CHILDID_SELF;
                return S_OK;
            }
            return S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&] {
            int selected = node_->SelectedChild();
            // With no child selected the answer is S_FALSE and an empty variant.
            return selected >= 0 ? ChildVariant(selected, out) : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return Ask(child, out, [&](const AccessibleNode& n) { return Text(n.DefaultAction(), out); });
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        // Selection is passed on only for the root asked about itself; children cannot be selected
        // through this object.
        if (IsSelf(child) && standard_) return standard_->accSelect(flags, child);
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        // held owns a child node made by Resolve until the call returns, so n stays valid while it
        // is used.
        std::unique_ptr<AccessibleNode> held;
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&]() -> HRESULT {
            AccessibleNode* n = Resolve(child, held);
            if (!n) return E_INVALIDARG;
            RECT r;
            // The node's screen rectangle becomes an origin and a size: {10, 20, 110, 50} gives
            // left 10, top 20, width 100, height 30.
            if (n->Location(r)) {
                *left = r.left, *top = r.top, *width = r.right - r.left, *height = r.bottom - r.top;
                return S_OK;
            }
            // A root with no location of its own is placed by the standard object, which knows the
            // client area.
            if (n == node_.get() && standard_) return standard_->accLocation(left, top, width, height, child);
            return S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&]() -> HRESULT {
            int count = node_->ChildCount();
            // From the object itself only the first and last child are answered here: with 5
            // children FIRSTCHILD gives index 0 and LASTCHILD index 4. Other directions go to the
            // standard object, which knows the sibling windows.
            if (IsSelf(start)) {
                if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
                    if (count == 0) return S_FALSE;
                    return ChildVariant(direction == NAVDIR_FIRSTCHILD ? 0 : count - 1, out);
                }
                return standard_ ? standard_->accNavigate(direction, start, out) : S_FALSE;
            }
            if (start.vt != VT_I4 || start.lVal < 1 || start.lVal > count) return E_INVALIDARG;
            int index = start.lVal - 1;
            // From a child, next and down move one on, previous and up one back, within 0 to count
            // - 1. From child 5 of 5, NEXT gives index 5 and so S_FALSE; left and right are not
            // answered.
            if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)
                ++index;
            else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)
                --index;
            else
                return S_FALSE;
            return index >= 0 && index < count ? ChildVariant(index, out) : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&]() -> HRESULT {
            POINT p = {x, y};
            // Children are tested first. A node with its own location then claims points inside it
            // and refuses those outside, and only a node with no location leaves the test to the
            // standard object.
            int hit = node_->ChildAt(p);
            if (hit >= 0) return ChildVariant(hit, out);
            RECT r;
            if (node_->Location(r)) {
                if (!PtInRect(&r, p)) return S_FALSE;
                out->vt = VT_I4;
                out->lVal = CHILDID_SELF;
                return S_OK;
            }
            return standard_ ? standard_->accHitTest(x, y, out) : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        std::unique_ptr<AccessibleNode> held;
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        return Answer([&]() -> HRESULT {
            AccessibleNode* n = Resolve(child, held);
            if (!n) return E_INVALIDARG;
            // DISP_E_MEMBERNOTFOUND tells the caller that the node has no default action now.
            return n->DoDefaultAction() ? S_OK : DISP_E_MEMBERNOTFOUND;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Releases the standard object this object adopted and the parent reference its constructor
    // took.
    ~AccessibleObject() {
        if (standard_) standard_->Release();
        if (parent_) parent_->Release();
    }

    // This node for CHILDID_SELF, a child (held in held) for its number.
    AccessibleNode* Resolve(const VARIANT& child, std::unique_ptr<AccessibleNode>& held) const {
        // For a child number the node is made afresh by Child and owned by held; the returned
        // pointer lives only as long as held.
        if (IsSelf(child)) return node_.get();
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > node_->ChildCount()) return nullptr;
        held = node_->Child(child.lVal - 1);
        return held.get();
    }

    // Answers a question about this node or one of its children, as Windows asks it.
    template <typename Out, typename Question>
    HRESULT Ask(const VARIANT& child, Out* out, Question&& question) {
        if (!out) return E_POINTER;
        // The out value is cleared before any early return after the pointer check, so a failing
        // call leaves no stale VARIANT or BSTR.
        if constexpr (std::is_same<Out, VARIANT>::value)
            VariantInit(out);
        else
            *out = nullptr;
        if (!node_->Alive()) return RPC_E_DISCONNECTED;
        std::unique_ptr<AccessibleNode> held;
        return Answer([&]() -> HRESULT {
            AccessibleNode* n = Resolve(child, held);
            return n ? question(*n) : E_INVALIDARG;
        });
    }

    // null when the node has no child at index. Otherwise the result is a new object whose one
    // reference goes to the caller and which holds this object as its parent.
    IDispatch* ChildObject(int index) {
        std::unique_ptr<AccessibleNode> child = node_->Child(index);
        if (!child) return nullptr;
        return new AccessibleObject(std::move(child), window_, nullptr, this);
    }

    // A child as a whole object, so that its own children can be reached.
    HRESULT ChildVariant(int index, VARIANT* out) {
        // When no object can be made, the child is given by its number, index + 1, in a VT_I4
        // variant; either way the answer is S_OK.
        IDispatch* object = ChildObject(index);
        if (object) {
            out->vt = VT_DISPATCH;
            out->pdispVal = object;
        } else {
            out->vt = VT_I4;
            out->lVal = index + 1;
        }
        return S_OK;
    }

    // Changed only through Interlocked calls, so AddRef and Release may come from any thread.
    LONG refs_ = 1;
    std::unique_ptr<AccessibleNode> node_;
    HWND window_;
    IAccessible* standard_;
    IAccessible* parent_;
};

}  // namespace

// Each flag comes from one Windows query. A window that is visible and enabled, is no tab stop and
// lacks the keyboard gives 0.
long WindowState(HWND window) {
    long state = 0;
    LONG style = GetWindowLongW(window, GWL_STYLE);
    if (!IsWindowVisible(window)) state |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(window)) state |= STATE_SYSTEM_UNAVAILABLE;
    if (style & WS_TABSTOP) state |= STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == window) state |= STATE_SYSTEM_FOCUSED;
    return state;
}

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, std::unique_ptr<AccessibleNode> node) {
    // lParam carries a signed object id, so it is compared as a LONG. Only the client area is
    // answered here, and 0 lets Windows answer the rest.
    if ((LONG)lParam != OBJID_CLIENT || !node) return 0;
    auto* object = new AccessibleObject(std::move(node), window, StandardObject(window), nullptr);
    LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();  // the answer holds its own reference
    // A negative result is a failed HRESULT and is not passed back as an answer; 0 leaves the
    // question to Windows.
    return answer > 0 ? answer : 0;
}

bool StandardGivesChildren(HWND window, int count, long role) {
    IAccessible* standard = StandardObject(window);
    if (!standard) return false;
    LONG children = 0;
    VARIANT first, given;
    VariantInit(&first);
    VariantInit(&given);
    first.vt = VT_I4;
    first.lVal = 1;
    // True only when the standard object gives at least count children and its first child has the
    // given role. The standard reference and the role variant are released whatever the outcome.
    bool gives = SUCCEEDED(standard->get_accChildCount(&children)) && children >= count &&
                 SUCCEEDED(standard->get_accRole(first, &given)) && given.vt == VT_I4 && given.lVal == role;
    VariantClear(&given);
    standard->Release();
    return gives;
}

void RaiseAccessibleEvent(DWORD event, HWND window, int child) {
    // Child indexes counted from 0 become the 1-based ids that assistive technology uses: child 0
    // is announced as 1, and -1 as the object itself.
    NotifyWinEvent(event, window, OBJID_CLIENT, child < 0 ? CHILDID_SELF : child + 1);
}

}  // namespace form
