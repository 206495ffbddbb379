// A real owner window with an owner-drawn list box of the program's size, and an
// item list box attached to both, for the tests of the list and its rows.
#pragma once
#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/item_list_box.h"
#include "form/form.h"
#include "tests/support/gui_driver.h"

namespace fixture {

using controls::ButtonKind;
using controls::HotState;
using controls::ItemListBox;

// The list box's own background, so that a missing white fill shows.
inline HBRUSH RedBrush() {
    static HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    return brush;
}

// The rows whose button or link a list raised clicked, as a form hands them to its
// handlers, their titles, and the list that raised the last.
struct Reports {
    std::vector<int> buttonClicks, linkClicks;
    std::vector<std::wstring> titles;
    HWND from = nullptr;
};
inline Reports reports;

template <typename Event>
bool Take(const form::RaisedEvent& raised, std::vector<int>& rows) {
    const Event* event = form::RaisedAs<Event>(raised);
    if (!event) return false;
    rows.push_back(event->row);
    reports.titles.push_back(event->title);
    return true;
}

// Stands in for a form: hands the list's drawing back to it and takes what it raises.
inline LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CTLCOLORLISTBOX) return reinterpret_cast<LRESULT>(RedBrush());
    if (msg == WM_DRAWITEM) {
        HWND list = reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem;
        return SendMessageW(list, form::Reflected(msg), wp, lp);
    }
    if (msg == form::kMsgRaise) {
        const auto& raised = *reinterpret_cast<const form::RaisedEvent*>(lp);
        if (!Take<form::RowClick>(raised, reports.buttonClicks) &&
            !Take<form::RowLinkClick>(raised, reports.linkClicks))
            return 0;
        reports.from = reinterpret_cast<HWND>(wp);
        return 1;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

inline HWND MakeOwner() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KqItemListOwner";
    wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"owner", WS_POPUP | WS_VISIBLE, 20, 20, 660, 560, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

inline HWND MakeList(HWND owner, bool visible = true) {
    DWORD style = WS_CHILD | LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | (visible ? WS_VISIBLE : 0);
    return CreateWindowExW(0, L"LISTBOX", L"", style, 10, 10, 608, 490, owner, (HMENU)1,
                           GetModuleHandleW(nullptr), nullptr);
}

class ItemListFixture : public testing::Test {
protected:
    // One owner for all: taking a top-level window down costs Wine seconds.
    static void SetUpTestSuite() { owner = MakeOwner(); }
    static void TearDownTestSuite() { DestroyWindow(owner); }

    void SetUp() override {
        list = MakeList(owner);
        ASSERT_TRUE(owner && list);
        originalListProc = GetWindowLongPtrW(list, GWLP_WNDPROC);
        originalOwnerProc = GetWindowLongPtrW(owner, GWLP_WNDPROC);
        box = std::make_unique<ItemListBox>();
        box->Attach(owner, list);
        box->SetFontName(L"simsun");  // as the program asks, though Wine lacks it
        reports = {};
        // The real pointer rests inside the list, so leave tracking sees no leave.
        POINT rest = {5, 485};
        ClientToScreen(list, &rest);
        SetCursorPos(rest.x, rest.y);
        test::Pump(50);
    }
    void TearDown() override {
        box.reset();
        DestroyWindow(list);
        for (HWND extra : extraLists) DestroyWindow(extra);
    }
    HWND ExtraList(bool visible = true) { return extraLists.emplace_back(MakeList(owner, visible)); }

    void AddRows(std::initializer_list<ButtonKind> kinds) {
        for (ButtonKind kind : kinds) {
            int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
            box->AddItem(0, false, "", L"row " + std::to_wstring(n), L"text", kind);
        }
        Redraw();
    }
    // Draws the rows, which places their buttons.
    void Redraw() {
        UpdateWindow(list);
        test::Pump(20);
    }
    // The owner in front and the list with the keyboard, as after a click on it.
    void GiveListTheKeyboard() {
        SetForegroundWindow(owner);
        test::Pump(50);  // the activation first: it would move the keyboard to the owner
        SetFocus(list);
        test::Pump(20);
    }
    int ClientWidth() const {
        RECT r;
        GetClientRect(list, &r);
        return r.right;
    }
    POINT OnButton(int row) const { return {ClientWidth() - 70, row * 60 + 30}; }
    POINT OnLink(int row) const { return {ClientWidth() - 120 - 66 + 25, row * 60 + 30}; }
    POINT OnText(int row) const { return {100, row * 60 + 30}; }
    void Move(POINT p) { test::MouseMove(list, p.x, p.y); }
    void Down(POINT p) { test::LeftDown(list, p.x, p.y); }
    void Up(POINT p) { test::LeftUp(list, p.x, p.y); }
    // The row a screen reader is told the pointer is over, as the list draws it hovered;
    // -1 for none.
    int Hovered() const {
        IAccessible* object = nullptr;
        if (AccessibleObjectFromWindow(list, OBJID_CLIENT, IID_IAccessible,
                                       reinterpret_cast<void**>(&object)) != S_OK)
            return -2;
        int hovered = -1;
        long count = 0;
        object->get_accChildCount(&count);
        for (long n = 1; n <= count; ++n) {
            VARIANT id, state;
            VariantInit(&id);
            VariantInit(&state);
            id.vt = VT_I4;
            id.lVal = n;
            if (object->get_accState(id, &state) == S_OK && state.vt == VT_I4 &&
                (state.lVal & STATE_SYSTEM_HOTTRACKED))
                hovered = hovered == -1 ? n - 1 : -3;  // -3: more than one
        }
        object->Release();
        return hovered;
    }
    HotState ButtonState(int row) const { return box->RowAt(row)->buttonState; }
    HotState LabelState(int row) const { return box->RowAt(row)->labelState; }
    int Selected() const { return (int)SendMessageW(list, LB_GETCURSEL, 0, 0); }

    inline static HWND owner = nullptr;
    HWND list = nullptr;
    std::vector<HWND> extraLists;
    LONG_PTR originalListProc = 0, originalOwnerProc = 0;
    std::unique_ptr<ItemListBox> box;
    std::vector<int>& buttonClicks = reports.buttonClicks;
    std::vector<int>& labelClicks = reports.linkClicks;
};

}  // namespace fixture
