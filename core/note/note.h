#pragma once
// TSNote: the traced calculation note of a project. For every sizing result it gives the input data with
// their origin, the formula, the numerical application with the project's values, the result, its check
// against the limit and the standard applied. The values are those the recalculation already stored in the
// results object R (needs, sun hours, strings, inverter, battery, cables, earthing), so the note never
// contradicts the screens; the storage balance and the protections list are derived from the same R by
// the sizing's own functions.

#include "commun/json.h"

namespace tessaro::note {

// Voltage-drop verdict shared by the note and its workbook: the drop rounded to the 2 decimals it is
// printed with, against the limit (so the printed sign always agrees with the verdict).
bool chuteConforme(double du, double limite);

// Standard rating of a transfer switch: the first of 16 … 800 A not below i, above that i rounded up.
double calibreInverseur(double i);

// The chapters [{id, titre, etapes}] for project P and its results R, in the note's order; a chapter is
// present only when its data exist. `tsdata` holds the libraries (rejected candidates of the equipment
// choice).
Json chapitres(const Json& projet, const Json& R, const Json& tsdata);

// The workbook of the note as sheets of cells, for the spreadsheet writer:
// {titre, feuilles: [{nom, larg [..], lignes: [[cell…]]}]} where a cell is a text, a
// number, null, or {f: formula without "=", v: cached value}. Row 1 of each sheet is its header.
Json classeur(const Json& projet, const Json& R, const Json& tsdata);

}  // namespace tessaro::note
