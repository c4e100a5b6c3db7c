// The fold of a page turn as plain numbers: where the turned corner lands and the outlines of the lifted flap.
#pragma once
#include <windows.h>

#include <vector>

#include "PageOutline.h"

// Everything in page coordinates, the page being (0, 0, width, height).
struct FoldGeometry {
    Outline revealed;  // no longer covered by the page: shows the next page
    Outline flat;      // the part of the page that stays flat
    Outline curl;      // the curled flap
    Outline strip;     // between the flat fold and the curled fold: the fold's shade
    Outline lifted;    // the lifted part with its curls (shadow only)
    Outline tip;       // the triangle O, Z, T (shadow only)
    std::vector<Outline> shadowCuts;  // cut from the shadow where the fold leaves through the bottom

    POINT o{};  // where the turned corner lands
    POINT m{};  // midpoint of the corner and O
    POINT z{};  // flap tip on the top curl
    POINT t{};  // flap tip on the side curl
    bool horizontal = false;    // a purely horizontal drag: straight vertical fold
    bool leavesBottom = false;  // the fold leaves the page through its bottom edge
    int foldWidth = 0;
};

// True for the four corners a turn can take: (width, 0), (width, height) and the mirrored page's
// (-width, 0), (-width, height).
bool IsTurnCorner(SIZE page, POINT corner);

// Where the corner lands when the page is dragged from `start` to `current`, the fold lying at
// most foldWidth from the corner. False when nothing can be drawn: start and current coincide,
// a vertical drag, a corner that is not a page corner, or numbers beyond any pixel.
bool FindFoldPoint(SIZE page, POINT corner, POINT start, POINT current, int foldWidth, POINT* o);

// The whole fold for the same inputs; false (and *fold unspecified) when nothing can be drawn.
bool BuildFold(SIZE page, POINT corner, POINT start, POINT current, int foldWidth, FoldGeometry* fold);
