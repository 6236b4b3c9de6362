// The fifteen curve-fit models and the texts made from them: the name and
// formula the fit dialog lists, the formula shown with a fit, and the
// expression (in the formula parser's syntax) that a fitted curve evaluates.
// Window-free.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

// One row of the model table.
struct FitModel {
  int m_nIndex;                   // 0 to 14, the row's position
  double m_dN;                    // default exponent or polynomial degree
  std::string m_strName;          // follows the interface language
  std::string m_strFormula;       // as the dialog lists it, "A+Bx"
  std::string m_strExpression;    // parser syntax, "@N" for the exponent
  int m_nParamCount;              // coefficients A, B, C, ...
};

constexpr int FIT_MODEL_COUNT = 15;

// The models by their index in the table (saved documents and the dialogs
// keep these numbers).
enum FitKind {
  FIT_PROPORTIONAL = 0,     // A x
  FIT_LINE = 1,             // A + B x
  FIT_QUADRATIC = 2,        // A + B x + C x^2
  FIT_POLYNOMIAL = 3,       // degree 3 to 5 (the row's N)
  FIT_POWER = 4,            // A x^B
  FIT_VARIABLE_POWER = 5,   // A x^n
  FIT_INVERSE = 6,          // A / x
  FIT_INVERSE_SQUARE = 7,   // A / x^2
  FIT_INVERSE_NTH = 8,      // A / x^n + B
  FIT_NATURAL_LOG = 9,      // A ln(B x)
  FIT_EXP10 = 10,           // A 10^(B x)
  FIT_LOG10 = 11,           // A log10(B x)
  FIT_EXP_DECAY = 12,       // A exp(-B x) + C
  FIT_EXP_RISE = 13,        // A (1 - exp(-B x)) + C
  FIT_SINE = 14,            // A sin(B x + C) + D
};

// The model table, one of the program's global objects (defined with the
// others in app/GlobalObjects.cpp so its place in the start-up order is
// fixed). Its constructor fills the rows with their Chinese names.
class CFitModelTable {
 public:
  CFitModelTable();
  CFitModelTable(const CFitModelTable&) = delete;
  CFitModelTable& operator=(const CFitModelTable&) = delete;

  FitModel m_models[FIT_MODEL_COUNT];
};

extern CFitModelTable g_fitModels;

// Table access. An index outside 0 to 14 gives the empty text and 0
// coefficients.
int GetFitModelCount();
std::string GetFitModelName(int model);
std::string GetFitModelFormula(int model);
// Model 3: the integer part of dN, plus one; else the row's count.
int GetFitParamCount(int model, double dN);
// TRUE for the proportional and straight-line models (0 and 1).
BOOL IsLinearFitModel(int model);
// The formula shown with a fit: degrees 3 to 5 of the polynomial spelt out,
// the exponent of models 5 and 8 written in place of "n".
std::string GetFitModelDisplay(int model, double dN);
// The parser expression with the exponent or degree applied; empty for a
// polynomial degree other than 3, 4 or 5.
std::string GetFitModelExpression(int model, double dN);
// GetFitModelExpression with each coefficient letter replaced by its value
// ("%e"). coeffs holds GetFitParamCount(model, dN) values.
std::string FormatFitFunction(int model, double dN, const double* coeffs);
// Takes the names from strings 516 to 530 of the current language, where
// the table holds them. Called once at start-up after the language is set.
void LoadFitModelNames();

// The 5-significant-digit number form of the shown formula: "2.", "2.5",
// "0.5", "5.e-002", "1.2346e+005".
std::string FormatFitNumber(double value);
