// The skins of "COMBOBOX" windows (owner-drawn list items, drop arrow and underline) and of their
// drop-down lists ("ComboLBox"), which only join the skinned chain.
#pragma once
#include "TSub.h"

// Height of every item of a skinned combo's list.
constexpr int kComboItemHeight = 28;
// Colour of disabled parts.
constexpr DWORD kDisabledInk = 0xFFBCBCBC;

class TComboBox : public TSub {
public:
    TComboBox() = default;
    ~TComboBox() override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMouseHover(UINT keys, int x, int y) override;
    void OnMouseLeave() override;
    BOOL OnAttach() override;
    void DrawNonClient(RECT area, TPaintContext* ctx) override;
    void DrawClient(RECT area, TPaintContext* ctx) override;

    // The arrow zone, client coordinates: from the edit part's right edge to the client's right edge;
    // empty for a combo without an edit part.
    RECT ArrowZone() const;

    HWND listWnd = nullptr;
    int textIndent = 7;

private:
    HWND EditPart() const;
    void SetItemHeight();
    void DrawItem(const DRAWITEMSTRUCT* item);
    void FrameList();
};

class TComboLBox : public TSub {
public:
    TComboLBox() = default;
    ~TComboLBox() override = default;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        TSub::PostDispatch(msg, wParam, lParam, result);
    }
};

// The window's combo skin, or null.
TComboBox* FindTComboBox(HWND wnd);
// The combo whose drop-down list this is (learnt when the list first asked for its colours), or null.
HWND ComboOfList(HWND list);
TSub* NewTComboBox();
TSub* NewTComboLBox();
