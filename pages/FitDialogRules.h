// The curve-fit dialogs' rules without a window: which degree or exponent
// input a model shows, the checks at OK, the coefficient texts, the
// up-down step of a coefficient, the width of the dialog with its
// coefficient panel closed, and the curve chosen in the curve list.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;

// The input beside the model list.
enum class EFitNInput {
  None,      // no degree or exponent
  Degree,    // the polynomial's degree list "3", "4", "5"
  Exponent,  // the exponent edit (models 5 and 8)
};

struct TFitNInput {
  EFitNInput input;
  UINT labelId;     // caption of the input (398 or 399), 0 for none
  double defaultN;  // N the model starts with when chosen (3 or 2), 0 for none
};

// What choosing `model` shows and sets.
TFitNInput FitNInputFor(int model);

// N from the degree list's position (0 gives 3).
inline double FitDegreeFromPosition(int position) { return position + 3; }

// The coefficient rows shown for a model: GetFitParamCount limited to the
// six rows A to F (0 for an unknown model).
int FitVisibleCoefficientRows(int model, double dN);

// The check at OK: 0 when the dialog may close, else the message's string
// (396 without a chosen model, 397 for a polynomial degree outside 3 to 5).
UINT CheckFitDialog(bool hasModel, int model, double dN);

// A coefficient as its edit shows it: "%1.5E" for a magnitude below 0.01,
// else "%.5f" ("5.10000E-003", "260.00000").
std::string FormatFitCoefficient(double value);

// One up-down click: the value's leading digit moves by one tenth of its
// power of ten (1 gives 1.1, 250 gives 260, 0.005 gives 0.0051, -5 gives
// -4.9, 0 gives 0.1 or -0.1). A step beyond the double range keeps the value.
double StepFitCoefficient(double value, bool up);

// The same on the edit's text: the text read as a number (a non-number
// reads 0), stepped and written back with FormatFitCoefficient.
std::string StepFitCoefficientText(const std::string& text, bool up);

// A coefficient edit's text as a number at OK (a non-number reads 0).
double ReadFitCoefficient(const std::string& text);

// The client width of the dialog with its coefficient panel closed: just
// wide enough to reach the right edge of the border line (its client x
// plus width), never wider than the open dialog.
int ClosedFitDialogWidth(int lineX, int lineWidth, int fullWidth);

// The index of `chosen` among the chart's Y columns (-1 when it is none of
// them, so a cancelled or lost choice never picks a curve).
int FitCurveIndex(const std::vector<CDataItem*>& items, const CDataItem* chosen);
