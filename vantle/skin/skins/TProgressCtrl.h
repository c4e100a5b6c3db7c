// The skin of "msctls_progress32" windows: a thin bar with the limits and the position as labels.
#pragma once
#include "TSub.h"

// Height of the bar band; the labels lie under it.
constexpr int kProgressBand = 7;

class TProgressCtrl : public TSub {
public:
    TProgressCtrl() = default;
    ~TProgressCtrl() override = default;
    void DrawClient(RECT area, TPaintContext* ctx) override;
};

// Where the bar of a progress control of that width ends: (pos - low) / (high - low) of the width,
// clamped to the width; 0 when high <= low.
int ProgressBarEnd(int low, int high, int pos, int width);

TSub* NewTProgressCtrl();
